#include "engine/ui/canvas/page_input_results.h"

#include <algorithm>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {

std::optional<TurnDirection> page_turn_request(bool canvas_takes_pointer, std::uint8_t tool, bool full_screen_state,
                                               bool over_pages, const PageTurnClicks& clicks) {
  if (!canvas_takes_pointer || tool != 0 || !full_screen_state || !over_pages) return std::nullopt;
  if (clicks.secondary_click) return TurnDirection::Previous;
  if (clicks.primary_click) return clicks.shift ? TurnDirection::Previous : TurnDirection::Next;
  return std::nullopt;
}

std::optional<double> step_held_page_turn(panes::DocTab& tab, const PageTurnFrame& f) {
  if (f.link_action_pending || (f.request && f.pointer_used)) {
    tab.held_page_turn.reset();
  } else if (f.request && !tab.text_selection && tab.text_pointer.click_count < 2) {
    // Every further click moves the deadline: the turn comes once clicks stop.
    tab.held_page_turn = HeldPageTurn{*f.request, f.now + f.hold_off};
  }
  if (!tab.held_page_turn) return std::nullopt;
  if (tab.text_selection || !tab.saved_view) {
    tab.held_page_turn.reset();
    return std::nullopt;
  }
  if (f.now >= tab.held_page_turn->deadline) {
    const TurnDirection direction = tab.held_page_turn->direction;
    tab.held_page_turn.reset();
    tab.step_page(direction == TurnDirection::Next);
    return std::nullopt;
  }
  return std::max(tab.held_page_turn->deadline - f.now, 0.0);
}

std::uint8_t tool_after_frame(std::uint8_t tool, bool closing_flag, bool added_text_committed,
                              const std::optional<engine::EditOp>& pending_edit) {
  if (closing_flag || (added_text_committed && tool == kAddTextTool)) return 0;
  if (tool == kCropPagesTool && pending_edit) {
    const std::string_view label = pending_edit->label().source_template;
    if (label == "Crop page" || label == "Crop pages" || label == "Set page boxes") return 0;
  }
  return tool;
}

}  // namespace pdfdrell::ui::canvas
