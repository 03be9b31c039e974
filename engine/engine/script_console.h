// What the scripts of one session have printed, asked and reported, kept
// until the UI or an automation call takes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pdfdrell::engine {

// A script's alert box: message, optional title, icon 0-3, buttons 0-3.
struct ScriptAlert {
  std::string message;
  std::optional<std::string> title;
  std::uint8_t icon = 0;
  std::uint8_t buttons = 0;
  friend bool operator==(const ScriptAlert&, const ScriptAlert&) = default;
};

// A request a script made of the program (print, save as, open an
// attachment ...); the JavaScript host completes the record.
struct ScriptRequest {
  std::uint8_t kind = 0;
  std::string argument;
  friend bool operator==(const ScriptRequest&, const ScriptRequest&) = default;
};

inline constexpr std::size_t kMaxScriptAlerts = 1000;
inline constexpr std::size_t kMaxConsoleLines = 10000;
inline constexpr std::uint64_t kMaxConsoleBytes = 1048576;

// The line that stands for console output left out.
std::string console_overflow_line();

// What one script run adds to a console: its four lists and the texts it
// reported once.
struct ScriptConsoleOutput {
  std::vector<std::string> lines;
  std::vector<ScriptAlert> alerts;
  std::vector<ScriptRequest> requests;
  std::vector<std::string> errors;
  std::vector<std::string> reported_once;
};

struct ScriptConsole {
  std::vector<std::string> lines;
  std::vector<ScriptAlert> alerts;
  std::vector<ScriptRequest> requests;
  std::vector<std::string> errors;
  std::vector<std::string> reported_once;

  // Merges `output` within the console's bounds: alerts up to 1000; lines up
  // to 10000 and 1 MiB, then one overflow line once; every request; errors
  // except one marked reported-once that this console already reported.
  void append(ScriptConsoleOutput output);

  // Takes the first four lists out, leaving them empty.
  ScriptConsoleOutput take_output();
  // Puts four lists back in place of the current ones.
  void restore(ScriptConsoleOutput output);
};

}  // namespace pdfdrell::engine
