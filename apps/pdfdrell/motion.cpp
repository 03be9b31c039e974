#include "apps/pdfdrell/motion.h"

#include <fstream>
#include <string_view>

#include "apps/pdfdrell/text.h"
#include "engine/base/log.h"

namespace pdfdrell::startup {
namespace {

std::string_view trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n";
  const auto first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

Expected<bool, std::string> read_gtk_animation_setting_from(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return make_unexpected("no desktop settings at " + file.string());
  std::string line;
  bool in_settings = false;
  // The file is small; a bound keeps a hostile one from taking time.
  for (int count = 0; count < 4096 && std::getline(in, line); ++count) {
    const std::string_view text = trim(line);
    if (text.starts_with('[')) {
      in_settings = text == "[Settings]";
      continue;
    }
    if (!in_settings) continue;
    const auto equals = text.find('=');
    if (equals == std::string_view::npos || trim(text.substr(0, equals)) != "gtk-enable-animations")
      continue;
    const std::string_view value = trim(text.substr(equals + 1));
    if (value == "true" || value == "1") return true;
    if (value == "false" || value == "0") return false;
    return make_unexpected("gtk-enable-animations has the value " + std::string(value));
  }
  return make_unexpected("gtk-enable-animations is not set in " + file.string());
}

Expected<bool, std::string> read_gtk_animation_setting() {
  std::filesystem::path config;
  if (auto xdg = environment_text("XDG_CONFIG_HOME"); xdg && !xdg->empty() && xdg->front() == '/') {
    config = *xdg;
  } else if (auto home = environment_text("HOME"); home && !home->empty()) {
    config = std::filesystem::path(*home) / ".config";
  } else {
    return make_unexpected(std::string("no home folder"));
  }
  return read_gtk_animation_setting_from(config / "gtk-3.0" / "settings.ini");
}

MotionAnswer MotionProbe::probe_system_motion() {
  Expected<bool, std::string> enabled = make_unexpected(std::string("no setting reader"));
  if (reader_) enabled = reader_();
  if (!enabled) {
    log::debug("QuibRado::motion", "system animation effects: " + enabled.error());
    return MotionAnswer::NoAnswer;
  }
  const bool reduce = !*enabled;
  if (!remembered_ || *remembered_ != reduce) {
    log::info("QuibRado::motion",
              std::string("system animation effects: ") + (*enabled ? "on" : "off"));
  }
  remembered_ = reduce;
  return reduce ? MotionAnswer::ReduceMotion : MotionAnswer::ShowMotion;
}

}  // namespace pdfdrell::startup
