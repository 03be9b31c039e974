// Applying a batch as one undo step, and undo and redo.
#include <utility>

#include "engine/engine/engine.h"
#include "engine/engine/operation_helpers.h"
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

}  // namespace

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

  keep_xfa_removed_notices(session.notices_);
  for (std::string& n : xfa_removed_notices(context.xfa_removed)) session.notices_.push_back(std::move(n));
  for (EditNote& n : context.notes) session.notices_.push_back(std::move(n.text));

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
  return label;
}

}  // namespace pdfdrell::engine
