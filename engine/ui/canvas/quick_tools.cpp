#include "engine/ui/canvas/quick_tools.h"

#include <string_view>

#include "engine/ui/panes/doc_tab.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::canvas {
namespace {

struct QuickButton {
  std::uint8_t code;
  std::string_view icon;
  std::string_view text;
};

constexpr QuickButton kButtons[] = {
    {kQuickRotateViewCounterclockwise, "rotate-ccw", "Rotate view counterclockwise"},
    {kQuickPrint, "printer", "Print"},
    {kQuickSelectTool, "mouse-pointer-2", "Select Tool"},
    {kQuickHandTool, "hand", "Hand Tool"},
    {kQuickMarqueeZoom, "zoom-in", "Marquee Zoom"},
};

constexpr float kSpacing = 4;
constexpr float kButtonSize = 24;

}  // namespace

void draw_quick_tool_row(RowWidgets& ui, std::optional<std::uint8_t>& quick_action, bool printing_allowed) {
  ui.set_item_spacing_x(kSpacing);
  for (const QuickButton& button : kButtons) {
    const bool enabled = button.code != kQuickPrint || printing_allowed;
    const std::string_view text = i18n::tr(button.text);
    // A disabled button reports nothing, whatever the widget set says.
    if (ui.icon_button(button.icon, kButtonSize, false, text, text, enabled) && enabled) {
      quick_action = button.code;
      ui.close_menu();
    }
  }
}

std::optional<std::uint8_t> carry_out_quick_action(panes::DocTab& tab, std::uint8_t code) {
  switch (code) {
    case kQuickRotateViewCounterclockwise:
      tab.rotation = static_cast<std::uint16_t>((tab.rotation + 270) % 360);
      // The current page stays in view once the pages are laid out turned.
      tab.pending_page_reveal = PageReveal{tab.current_page, 0, PageReveal::Horizontal::None};
      tab.layout_dirty = true;
      return std::nullopt;
    case kQuickPrint:
      // Code 13 of a tab action runs its command id.
      tab.pending_tab_action = panes::TabAction{13, 0, "print.dialog", 0};
      return std::nullopt;
    default:
      return code;
  }
}

}  // namespace pdfdrell::ui::canvas
