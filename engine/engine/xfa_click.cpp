#include "engine/engine/xfa_click.h"

#include <utility>

namespace pdfdrell::engine {

Expected<ScriptConsoleOutput, EngineError> run_xfa_click(Engine& engine, std::uint64_t id,
                                                         std::string som_path) {
  std::optional<ScriptConsoleOutput> set_aside;
  if (Session* s = engine.find(id)) set_aside = s->script_console().take_output();

  auto outcome = engine.apply_batch(id, EditOp(ops::RunFormScript{std::move(som_path), "click"}));

  ScriptConsoleOutput run_output;
  Session* s = engine.find(id);
  if (s && set_aside) {
    run_output = s->script_console().take_output();
    s->script_console().restore(std::move(*set_aside));
  }
  if (outcome) return run_output;
  if (s) s->script_console().append(std::move(run_output));
  return make_unexpected(outcome.error());
}

void take_xfa_messages(std::vector<std::string>& run_messages, std::uint64_t& dropped,
                       std::vector<std::optional<std::string>> messages) {
  for (auto& m : messages) {
    if (!m) break;
    if (run_messages.size() >= kMaxXfaRunMessages) {
      ++dropped;
      continue;
    }
    run_messages.push_back(std::move(*m));
  }
}

std::string xfa_messages_dropped_notice(std::uint64_t dropped) {
  return "The form's scripts produced too much output; " + std::to_string(dropped) +
         " more messages were left out";
}

}  // namespace pdfdrell::engine
