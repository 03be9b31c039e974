// Full screen: a reading surface with every tab one page at a time, and
// everything put back as it was on leaving.
#include <charconv>
#include <cmath>

#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {

namespace {

// Unicode white space as it appears in UTF-8 at either end of a typed text.
std::size_t white_space_at_end(std::string_view text, bool front) {
  static constexpr std::string_view kMultiByte[] = {
      "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
      "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
      "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
      "\xE3\x80\x80"};
  if (text.empty()) return 0;
  const char c = front ? text.front() : text.back();
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  for (std::string_view space : kMultiByte) {
    if (front ? text.starts_with(space) : text.ends_with(space)) return space.size();
  }
  return 0;
}

std::string_view trim_unicode(std::string_view text) {
  while (const std::size_t n = white_space_at_end(text, true)) text.remove_prefix(n);
  while (const std::size_t n = white_space_at_end(text, false)) text.remove_suffix(n);
  return text;
}

}  // namespace

std::optional<float> parse_zoom_percent(std::string_view text) {
  text = trim_unicode(text);
  while (text.ends_with('%')) text.remove_suffix(1);
  text = trim_unicode(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  float value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value) || !(value > 0)) return std::nullopt;
  return value / 100.0f;
}

void AppState::set_full_screen_layout(bool on) {
  if (on) {
    if (!full_screen_) {
      tool_before_full_screen_ = canvas_tool_;
      canvas_tool_ = canvas_tools::kSelect;
    }
  } else if (tool_before_full_screen_) {
    canvas_tool_ = *std::exchange(tool_before_full_screen_, std::nullopt);
  }
  full_screen_ = on;
  for (DocTab& tab : tabs_) {
    if (on) {
      tab.save_view_and_reset();
    } else {
      tab.restore_view();
    }
  }
}

void AppState::set_full_screen(toolkit::Context& context, bool on) {
  set_full_screen_layout(on);
  context.send({toolkit::ViewportCommand::Kind::Fullscreen, {}, 0, 0, on, {}});
}

void AppState::toggle_full_screen() {
  if (ui_context_ != nullptr) {
    set_full_screen(*ui_context_, !full_screen_);
  } else {
    set_full_screen_layout(!full_screen_);
  }
}

}  // namespace pdfdrell::ui::app
