// What the document view does with the results of a frame's page input:
// the page turn a click asks for in full screen, held back for a moment so
// that a double click that selects text turns no page; and which canvas tool
// stays active after the frame.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/engine/edit_op.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

enum class TurnDirection : std::uint8_t { Next, Previous };

struct HeldPageTurn {
  TurnDirection direction = TurnDirection::Next;
  double deadline = 0;  // seconds of the input clock
  friend bool operator==(const HeldPageTurn&, const HeldPageTurn&) = default;
};

// The frame's clicks as the page turn reads them.
struct PageTurnClicks {
  bool secondary_click = false;
  bool primary_click = false;
  bool shift = false;  // held now, or in the primary release
};

// A click on the pages with the Select tool in full screen asks for a turn:
// a secondary click or Shift-click back, a plain click forward.
std::optional<TurnDirection> page_turn_request(bool canvas_takes_pointer, std::uint8_t tool, bool full_screen_state,
                                               bool over_pages, const PageTurnClicks& clicks);

struct PageTurnFrame {
  std::optional<TurnDirection> request;
  bool link_action_pending = false;
  bool pointer_used = false;  // something on the page took the frame's pointer action
  double now = 0;
  double hold_off = 0.3;  // the toolkit's double-click interval
};

// Holds, moves, drops or makes the turn; the seconds after which the view
// wants to be drawn again while a turn is held.
std::optional<double> step_held_page_turn(panes::DocTab& tab, const PageTurnFrame& frame);

inline constexpr std::uint8_t kCropPagesTool = 4;
inline constexpr std::uint8_t kAddTextTool = 9;

// The tool that stays after the frame: Select when the frame ended the
// tool's use (a closing flag, a committed added text with the Add text
// tool, a page-box edit left by the Crop pages tool).
std::uint8_t tool_after_frame(std::uint8_t tool, bool closing_flag, bool added_text_committed,
                              const std::optional<engine::EditOp>& pending_edit);

}  // namespace pdfdrell::ui::canvas
