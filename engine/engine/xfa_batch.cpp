#include "engine/engine/xfa_batch.h"

#include <algorithm>

#include "engine/engine/redaction_verify.h"

namespace pdfdrell::engine {

namespace {

std::string join_values(const std::optional<std::vector<std::string>>& values) {
  std::string joined;
  if (!values) return joined;
  for (std::size_t i = 0; i < values->size(); ++i) {
    if (i) joined += '\n';
    joined += (*values)[i];
  }
  return joined;
}

}  // namespace

std::optional<std::string> run_xfa_change_events(XfaScriptRun& run,
                                                 const std::vector<std::string>& changed_names,
                                                 EditContext& context,
                                                 std::vector<std::string>& exit_paths) {
  for (const std::string& name : changed_names) {
    std::vector<std::string> nodes;
    for (const auto& [path, bound] : run.field_bindings()) {
      if (bound == name) nodes.push_back(path);
    }
    if (nodes.empty()) continue;
    const std::string value = join_values(run.field_values(name));
    for (const std::string& node : nodes) {
      for (const XfaEventScript& s : run.scripts_for(node, "change")) {
        const XfaScriptResult r = run.run_script(s, value);
        if (r.kind == XfaScriptResult::Kind::Fatal) return r.fatal_message;
      }
      bool exit_ran = false;
      for (const XfaEventScript& s : run.scripts_for(node, "exit")) {
        const XfaScriptResult r = run.run_script(s, value);
        if (r.kind == XfaScriptResult::Kind::Fatal) return r.fatal_message;
        if (r.kind == XfaScriptResult::Kind::Outcome) exit_ran = true;
      }
      if (exit_ran) exit_paths.push_back(node);
      for (const XfaEventScript& s : run.scripts_for(node, "validate")) {
        const XfaScriptResult r = run.run_script(s, value);
        if (r.kind == XfaScriptResult::Kind::Fatal) return r.fatal_message;
        if (r.rejects() && !is_blank_text(value)) {
          context.add_note(EditNote{
              s.validation_message.value_or(name + ": the value is not valid"), std::nullopt});
        }
      }
    }
  }
  if (auto calculated = run.run_calculations(); !calculated) return calculated.error();
  return run.run_events();
}

Expected<std::optional<std::vector<std::string>>, std::string> relayout_xfa_after_batch(
    cos::Document& document, const std::vector<FormFieldRecord>& fields,
    XfaLayoutServices& services) {
  using Outcome = std::optional<std::vector<std::string>>;
  if (!services.layout_warnings(document)) return Outcome{};
  bool loaded = false;
  bool needed = false;
  for (const FormFieldRecord& field : fields) {
    if (field.kind == FormFieldKind::Radio || field.kind == FormFieldKind::PushButton ||
        field.kind == FormFieldKind::Signature)
      continue;
    const auto path = services.changed_field_som_path(document, field);
    if (!path) continue;
    if (!loaded) {
      if (auto form = services.load_form(document); !form) return make_unexpected(form.error());
      loaded = true;
    }
    if (services.grows_with_value(*path) || services.layout_depends_on(*path)) {
      needed = true;
      break;
    }
  }
  if (!needed) return Outcome{};
  auto report = services.relayout(document);
  if (!report) return make_unexpected(report.error());
  if (auto refreshed = services.refresh_field_appearances(document); !refreshed)
    return make_unexpected(refreshed.error());
  return Outcome{std::move(*report)};
}

}  // namespace pdfdrell::engine
