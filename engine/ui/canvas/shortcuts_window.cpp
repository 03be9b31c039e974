#include "engine/ui/canvas/shortcuts_window.h"

#include <algorithm>

#include "engine/ui/commands/shortcut_text.h"
#include "engine/ui/toolkit/regions.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::canvas {
namespace {

using commands::KeyChord;
using commands::format_shortcut;

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // …
constexpr std::string_view kMinus = "\xE2\x88\x92";     // − (U+2212), not a hyphen

constexpr float kTitleSize = 18;
constexpr float kTitleGap = 8;
constexpr float kMaxTableHeight = 460;
constexpr float kColumnSpacing = 24;
constexpr float kRowSpacing = 6;
constexpr float kKeysSize = 12.5f;
constexpr float kTextSize = 13;

std::string key_name(std::string_view english) { return std::string(i18n::tr_in_context("key", english)); }

std::string either(const KeyChord& a, const KeyChord& b) { return format_shortcut(a) + " / " + format_shortcut(b); }

ShortcutRow row(std::string keys, std::string_view description) {
  return {std::move(keys), i18n::tr_owned(description)};
}

}  // namespace

std::vector<ShortcutRow> command_shortcut_rows(std::span<const commands::CommandInfo> table) {
  std::vector<ShortcutRow> rows;
  for (const commands::CommandInfo& info : table) {
    if (!info.key) continue;
    std::string_view label = i18n::tr(info.label);
    while (label.ends_with(kEllipsis)) label.remove_suffix(kEllipsis.size());
    rows.push_back({format_shortcut(info), std::string(label)});
  }
  return rows;
}

std::vector<ShortcutRow> fixed_shortcut_rows() {
  const KeyChord ctrl_shift_up{"\xE2\x86\x91", true, true};     // ↑
  const KeyChord ctrl_shift_down{"\xE2\x86\x93", true, true};   // ↓
  const std::string left = "\xE2\x86\x90", right = "\xE2\x86\x92";  // ← →
  const std::string alt = key_name("Alt");
  std::vector<ShortcutRow> rows;
  rows.reserve(16);
  rows.push_back(row(either({"G", true}, {"G", true, true}), "Next / previous match"));
  rows.push_back(row(format_shortcut({"C", true}), "Copy selected text"));
  rows.push_back(row(i18n::tr_owned("Double-click"), "Select a word"));
  rows.push_back(row(key_name("Esc"), "Clear selection / close find"));
  rows.push_back(row(format_shortcut({"1", true}), "Actual size"));
  rows.push_back(row(format_shortcut({"0", true}), "Zoom to page level"));
  rows.push_back(row(format_shortcut({"2", true}), "Fit to width"));
  rows.push_back({either({"+", true}, {kMinus, true}),
                  i18n::fill_placeholders(i18n::tr("Zoom in / out (also pinch or {key}-scroll)"),
                                          {{"key", i18n::tr_in_context("key", "Ctrl")}})});
  rows.push_back(row(either({"+", true, true}, {kMinus, true, true}), "Rotate view"));
  rows.push_back(row(key_name("Home") + " / " + key_name("End") + ", " + either(ctrl_shift_up, ctrl_shift_down),
                     "First / last page"));
  rows.push_back(row(left + " / " + right + ", " + either({left, true}, {right, true}), "Previous / next page"));
  rows.push_back({alt + "+" + left + " / " + alt + "+" + right,
                  i18n::tr_owned("Previous view") + " / " + i18n::tr_owned("Next view")});
  rows.push_back(row(i18n::tr_owned("V"), "Select (V)"));
  rows.push_back(row(i18n::tr_owned("H / Space (hold)"), "Hand (H)"));
  rows.push_back(row(key_name("Delete"), "Delete selected pages (Organize)"));
  rows.push_back(row(format_shortcut({"A", true}), "Select all pages (Organize)"));
  return rows;
}

std::vector<ShortcutRow> keyboard_shortcut_rows() {
  std::vector<ShortcutRow> rows = command_shortcut_rows(commands::command_table());
  std::vector<ShortcutRow> fixed = fixed_shortcut_rows();
  rows.insert(rows.end(), std::make_move_iterator(fixed.begin()), std::make_move_iterator(fixed.end()));
  return rows;
}

void show_keyboard_shortcuts(toolkit::PaintRect area, toolkit::Color32 text_colour) {
  const std::vector<ShortcutRow> rows = keyboard_shortcut_rows();
  {
    toolkit::Painter painter;
    painter.text(area.x0, area.y0, i18n::tr("Keyboard shortcuts"), kTitleSize, text_colour);
  }
  float keys_width = 0;
  float row_height = 0;
  for (const ShortcutRow& r : rows) {
    const auto [kw, kh] = toolkit::Painter::text_size(r.keys, kKeysSize);
    const auto [dw, dh] = toolkit::Painter::text_size(r.description, kTextSize);
    keys_width = std::max(keys_width, kw);
    row_height = std::max({row_height, kh, dh});
  }
  const float pitch = row_height + kRowSpacing;
  const float content_height = rows.empty() ? 0 : pitch * static_cast<float>(rows.size()) - kRowSpacing;
  const float top = area.y0 + kTitleSize + kTitleGap;
  const float height = std::clamp(std::min(content_height, kMaxTableHeight), 0.0f, std::max(0.0f, area.y1 - top));
  toolkit::ScrollAreaOptions options;
  options.id = "keyboard-shortcuts-grid";
  options.rect = {area.x0, top, area.x1, top + height};
  options.content_width = area.width();
  options.content_height = content_height;
  toolkit::show_scroll_area(options, [&](const toolkit::ScrollViewport& view) {
    toolkit::Painter painter;
    // Only the rows in view are drawn; the rest only take their place.
    const float first = std::max(0.0f, (view.visible.y0 - view.origin_y) / pitch - 1);
    for (std::size_t i = static_cast<std::size_t>(first); i < rows.size(); ++i) {
      const float y = view.origin_y + pitch * static_cast<float>(i);
      if (y > view.visible.y1) break;
      painter.text(view.origin_x, y, rows[i].keys, kKeysSize, text_colour);
      painter.text(view.origin_x + keys_width + kColumnSpacing, y, rows[i].description, kTextSize, text_colour);
    }
  });
}

}  // namespace pdfdrell::ui::canvas
