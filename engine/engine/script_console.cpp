#include "engine/engine/script_console.h"

#include <algorithm>
#include <utility>

namespace pdfdrell::engine {

std::string console_overflow_line() {
  return "more console lines were left out: the scripts printed more than " +
         std::to_string(kMaxConsoleLines) + " lines or " + std::to_string(kMaxConsoleBytes) +
         " bytes";
}

namespace {
bool contains(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}
}  // namespace

void ScriptConsole::append(ScriptConsoleOutput output) {
  for (ScriptAlert& a : output.alerts) {
    if (alerts.size() >= kMaxScriptAlerts) break;
    alerts.push_back(std::move(a));
  }

  const std::string overflow = console_overflow_line();
  if (lines.empty() || lines.back() != overflow) {
    const std::size_t line_limit = std::max(kMaxConsoleLines, lines.size());
    std::uint64_t bytes = 0;
    for (const std::string& l : lines) bytes += l.size();
    for (std::string& l : output.lines) {
      if (lines.size() + 1 > line_limit || bytes + l.size() > kMaxConsoleBytes) {
        if (!contains(lines, overflow)) lines.push_back(overflow);
        break;
      }
      bytes += l.size();
      lines.push_back(std::move(l));
    }
  }

  for (ScriptRequest& r : output.requests) requests.push_back(std::move(r));

  for (std::string& e : output.errors) {
    if (contains(output.reported_once, e) && contains(reported_once, e)) continue;
    errors.push_back(std::move(e));
  }
  for (std::string& once : output.reported_once) {
    if (!contains(reported_once, once)) reported_once.push_back(std::move(once));
  }
}

ScriptConsoleOutput ScriptConsole::take_output() {
  ScriptConsoleOutput out;
  out.lines = std::exchange(lines, {});
  out.alerts = std::exchange(alerts, {});
  out.requests = std::exchange(requests, {});
  out.errors = std::exchange(errors, {});
  return out;
}

void ScriptConsole::restore(ScriptConsoleOutput output) {
  lines = std::move(output.lines);
  alerts = std::move(output.alerts);
  requests = std::move(output.requests);
  errors = std::move(output.errors);
}

}  // namespace pdfdrell::engine
