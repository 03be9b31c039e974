// XFA button clicks run as one batch and hand back only their own script
// output; the messages one XFA script run collects are capped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/expected.h"
#include "engine/engine/engine.h"
#include "engine/engine/engine_error.h"
#include "engine/engine/script_console.h"

namespace pdfdrell::engine {

// Runs the click event of the XFA field at `som_path` through apply_batch.
// The session's console keeps exactly what it held before when the click
// succeeds; the click's own output is the answer. When the batch fails, the
// click's output joins the console (nothing the scripts printed is lost) and
// the batch's error is the answer.
Expected<ScriptConsoleOutput, EngineError> run_xfa_click(Engine& engine, std::uint64_t id,
                                                         std::string som_path);

// Messages of one XFA script run beyond this are dropped and counted.
inline constexpr std::size_t kMaxXfaRunMessages = 1000;

// Takes the messages of one script call, in order, into the run's list; an
// absent entry ends them.
void take_xfa_messages(std::vector<std::string>& run_messages, std::uint64_t& dropped,
                       std::vector<std::optional<std::string>> messages);

// "The form's scripts produced too much output; {} more messages were left out"
std::string xfa_messages_dropped_notice(std::uint64_t dropped);

}  // namespace pdfdrell::engine
