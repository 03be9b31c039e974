// Applying a batch as one undo step, and undo and redo.
#include <utility>

#include "engine/engine/engine.h"
#include "engine/engine/operation_helpers.h"
#include "engine/engine/paragraph_colours.h"
#include "engine/engine/redaction_verify.h"
#include "engine/engine/step_guard.h"

namespace pdfdrell::engine {

namespace {

constexpr std::string_view kUnreadable = "the document can't be read";
constexpr std::string_view kNoDispatcher = "document changes are not available in this program";
constexpr std::string_view kMarkedPageDeleted =
    "a batch that deletes a page with a redaction mark and adds pages can't be verified; the "
    "document was not changed";

std::optional<std::string_view> password_view(const Session& s) {
  if (!s.password()) return std::nullopt;
  return s.password()->view();
}

// The names of the "Fill in {name}" operations in order, also inside
// batches, and whether any operation clears the form.
void collect_field_changes(const EditOp& op, std::vector<std::string>& names, bool& cleared) {
  if (const auto* fill = op.as<ops::FillField>()) names.push_back(fill->name);
  if (op.kind() == EditOpKind::ClearForm) cleared = true;
  if (const auto* batch = op.as<ops::Batch>()) {
    for (const EditOp& inner : batch->ops) collect_field_changes(inner, names, cleared);
  }
}

}  // namespace

void Engine::refresh_fields(Session& session) {
  if (!field_reader_ || !session.document_) return;
  session.fields_ = field_reader_(*session.document_);
  std::vector<cos::ObjectId> ids;
  ids.reserve(session.fields_.size());
  for (const FormFieldRecord& f : session.fields_) ids.push_back(f.id);
  if (session.script_state_) {
    session.script_state_->with_state([&](ScriptState& state) { state.field_serials.refresh(ids); });
  }
}

Expected<std::reference_wrapper<Session>, EngineError> Engine::changeable(std::uint64_t id) {
  Session* s = find(id);
  if (!s) return make_unexpected(EngineError::no_such_document());
  if (s->read_only_reason()) return make_unexpected(EngineError::read_only(*s->read_only_reason()));
  if (!s->document()) return make_unexpected(EngineError::message(std::string(kUnreadable)));
  return std::ref(*s);
}

Expected<BatchOutcome, EngineError> Engine::apply_batch(std::uint64_t id, const EditOp& op) {
  auto target = changeable(id);
  if (!target) return make_unexpected(target.error());
  Session& session = *target;
  if (!dispatcher_) return make_unexpected(EngineError::message(std::string(kNoDispatcher)));

  if (auto permitted = dispatcher_->check_edit_permission(*session.document(), op); !permitted)
    return make_unexpected(permitted.error());

  const UndoLabel label = op.label();
  // Everything below works on the copy; the session's document is touched
  // only by the commit at the end, so every refusal leaves it as it was.
  cos::Document working = session.document()->clone();
  EditContext context;
  // The colours an "Edit text" takes from the page are read from the page
  // as drawn before the change; a rendering that fails leaves the defaults.
  if (const std::vector<PageColourRequest> requests =
          dispatcher_->page_colour_requests(*session.document(), op);
      !requests.empty()) {
    auto sampled = run_guarded([&] { return paragraph_colours(session, requests); });
    if (sampled.ok())
      context.page_colours = std::move(sampled.value());
    else
      context.page_colours.assign(requests.size(), choose_paragraph_colours({}, {}));
  }
  {
    auto applied = run_guarded([&] { return dispatcher_->apply_edit_ops(working, op, context); });
    if (!applied.ok())
      return make_unexpected(EngineError::message(batch_step_failed_text(label.text, applied.message())));
    if (!applied.value()) return make_unexpected(applied.value().error());
  }

  if (!context.applied_redactions.empty()) {
    if (context.deleted_marked_page && context.added_pages)
      return make_unexpected(EngineError::message(std::string(kMarkedPageDeleted)));
    auto verified = run_guarded([&] {
      return verify_batch_redactions(working, context.added_streams, context.applied_redactions,
                                     password_view(session));
    });
    if (!verified.ok())
      return make_unexpected(EngineError::message(batch_step_failed_text(label.text, verified.message())));
    if (!verified.value()) return make_unexpected(verified.value().error());
  }

  std::vector<std::string> exit_paths;
  std::vector<std::string> step_notices;
  std::vector<std::string> changed_names;
  bool cleared = false;
  collect_field_changes(op, changed_names, cleared);
  if ((!changed_names.empty() || cleared) && xfa_steps_ && xfa_steps_->has_xfa_form(working)) {
    if (!javascript_off_) {
      auto events = run_guarded([&] {
        std::unique_ptr<XfaScriptRun> run =
            xfa_steps_->start_run(working, context, script_time_factor_.value_or(1));
        return run ? run_xfa_change_events(*run, changed_names, context, exit_paths)
                   : std::optional<std::string>();
      });
      if (!events.ok())
        step_notices.push_back(form_scripts_failed_text(events.message()));
      else if (events.value())
        step_notices.push_back(std::move(*events.value()));
    }
    auto written = run_guarded([&] { return xfa_steps_->write_field_values(working); });
    if (!written.ok())
      return make_unexpected(EngineError::write_failed(xfa_write_failed_text(written.message())));
    if (!written.value()) return make_unexpected(EngineError::write_failed(written.value().error()));
    for (std::string& n : *written.value()) step_notices.push_back(std::move(n));

    auto laid_out = run_guarded(
        [&] { return relayout_xfa_after_batch(working, session.fields_, xfa_steps_->layout()); });
    if (!laid_out.ok())
      return make_unexpected(EngineError::write_failed(xfa_layout_failed_text(laid_out.message())));
    if (!laid_out.value()) return make_unexpected(EngineError::write_failed(laid_out.value().error()));
    if (*laid_out.value()) {
      for (std::string& n : **laid_out.value()) step_notices.push_back(std::move(n));
    }
  }

  // The display copy and page geometry of the changed document are made
  // before the commit, so that a document that can't be written or read
  // back is refused rather than half taken.
  auto rebuilt = run_guarded([&] { return session.derive(working); });
  if (!rebuilt.ok()) return make_unexpected(EngineError::reopen_failed(rebuilt.message()));
  if (!rebuilt.value()) return make_unexpected(rebuilt.value().error());

  // Commit.
  session.undo_.push_back(UndoEntry{label, std::move(*session.document_)});
  while (session.undo_.size() > kMaxUndoSteps) session.undo_.pop_front();
  session.redo_.clear();
  session.document_.emplace(std::move(working));
  ++session.revision_;
  ++session.generation_;
  session.dirty_ = true;
  session.adopt(std::move(*rebuilt.value()));

  session.skipped_exit_paths_ = std::move(exit_paths);

  keep_xfa_removed_notices(session.notices_);
  for (std::string& n : xfa_removed_notices(context.xfa_removed)) session.notices_.push_back(std::move(n));
  for (EditNote& n : context.notes) session.notices_.push_back(std::move(n.text));
  for (std::string& n : step_notices) session.notices_.push_back(std::move(n));
  refresh_fields(session);

  return BatchOutcome{std::move(context.refusals)};
}

Expected<BatchOutcome, EngineError> Engine::apply_batch(std::uint64_t id, std::vector<EditOp> ops,
                                                        std::string label) {
  return apply_batch(id, make_batch(std::move(label), std::move(ops)));
}

Expected<void, EngineError> Engine::try_apply_batch(std::uint64_t id, const EditOp& op) {
  auto outcome = apply_batch(id, op);
  if (!outcome) return make_unexpected(outcome.error());
  return {};
}

Expected<void, EngineError> Engine::try_apply_batch(std::uint64_t id, std::vector<EditOp> ops,
                                                    std::string label) {
  auto outcome = apply_batch(id, std::move(ops), std::move(label));
  if (!outcome) return make_unexpected(outcome.error());
  return {};
}

namespace {

// Moves the session one step along: the top of `from` becomes the session's
// document, the current one goes on `to` under the same label.
Expected<UndoLabel, EngineError> step(Session& session, std::deque<UndoEntry>& from,
                                      std::deque<UndoEntry>& to,
                                      std::optional<cos::Document>& document, EngineError empty) {
  if (from.empty() || !document) return make_unexpected(std::move(empty));
  UndoEntry entry = std::move(from.back());
  from.pop_back();
  UndoLabel label = entry.label;
  to.push_back(UndoEntry{entry.label, std::move(*document)});
  document.emplace(std::move(entry.document));
  (void)session;
  return label;
}

}  // namespace

Expected<UndoLabel, EngineError> Engine::undo(std::uint64_t id) {
  Session* s = find(id);
  if (!s) return make_unexpected(EngineError::no_such_document());
  auto label = step(*s, s->undo_, s->redo_, s->document_, EngineError::nothing_to_undo());
  if (!label) return label;
  ++s->revision_;
  ++s->generation_;
  s->dirty_ = true;
  if (!s->reload_derived_state()) s->restart_render_pool();
  refresh_fields(*s);
  return label;
}

Expected<UndoLabel, EngineError> Engine::redo(std::uint64_t id) {
  Session* s = find(id);
  if (!s) return make_unexpected(EngineError::no_such_document());
  auto label = step(*s, s->redo_, s->undo_, s->document_, EngineError::nothing_to_redo());
  if (!label) return label;
  ++s->revision_;
  ++s->generation_;
  s->dirty_ = true;
  if (!s->reload_derived_state()) s->restart_render_pool();
  refresh_fields(*s);
  return label;
}

}  // namespace pdfdrell::engine
