#include "engine/ui/canvas/quick_tools.h"

#include <string_view>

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

}  // namespace pdfdrell::ui::canvas
