// Comment pop-up windows on the canvas: a small window per comment whose
// pop-up is open, with a title bar tinted from the comment's colour, its
// text and its thread of replies; moved by its title bar and resized by a
// grip, each finished move or resize becoming a "Move comment pop-up" edit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/engine/edit_op.h"
#include "engine/render/inspect/reply_threads.h"
#include "engine/ui/canvas/page_input.h"

namespace pdfdrell::ui::canvas {

// The colours of one window, from the comment's colour C.
struct PopupColours {
  toolkit::Color32 comment;     // C
  toolkit::Color32 title;       // C mixed with white, f = 0.8
  toolkit::Color32 title_text;  // dark on a light title, else white
  toolkit::Color32 body;        // f = 0.35
  toolkit::Color32 border;      // f = 0.70
  toolkit::Color32 text;
  toolkit::Color32 secondary;   // secondary text and the grip
};
PopupColours popup_colours(const std::optional<render::Color>& colour);

inline constexpr float kPopupMinWidth = 200, kPopupMaxWidth = 800;
inline constexpr float kPopupMinHeight = 120, kPopupMaxHeight = 800;

// The pop-up rectangle's size in points, used as pixels at every zoom.
std::array<float, 2> popup_default_size(const render::Rect& popup_rect);
std::array<float, 2> clamp_popup_size(std::array<float, 2> size);

// Whether the comment gets a window: its pop-up is open, it is no FreeText
// and no reply.
bool popup_window_shown(const render::CommentRecord& comment);

// The rows of a pop-up's thread in display order, each with its level
// (0..7) and its child rows, and the record whose text the window shows.
struct PopupThreadRow {
  const render::CommentRecord* record = nullptr;
  std::size_t level = 0;
  std::vector<std::size_t> children;
};
struct PopupThread {
  std::vector<PopupThreadRow> rows;
  std::vector<std::size_t> top_level;
  render::CommentRecord displayed;
};
PopupThread build_popup_thread(std::span<const render::CommentRecord> comments, const render::ReplyRoots& roots,
                               const render::CommentRecord& comment);

// The "Move comment pop-up" of a resize that ended with `size` for a window
// at `position` whose default size is `default_size`: none without the
// right to annotate, for a change under 2 pixels, or on a page whose scale
// can't be used.
std::optional<engine::EditOp> popup_resize_op(const PlacedPage& placed, std::span<const render::PageInfo> pages,
                                              std::uint64_t comment, std::array<float, 2> position,
                                              std::array<float, 2> size, std::array<float, 2> default_size,
                                              bool may_annotate);
// The same for a move of the window's title bar from its stored corner.
std::optional<engine::EditOp> popup_move_op(const PlacedPage& placed, std::span<const render::PageInfo> pages,
                                            std::uint64_t comment, std::array<float, 2> position,
                                            std::array<float, 2> stored_corner, std::array<float, 2> size,
                                            bool may_annotate);

// Joins the frame's pop-up operations (several: one batch "Edit comment")
// with the tab's pending edit (both: one batch "Edit comment", the earlier
// edit first).
void queue_popup_ops(panes::DocTab& tab, std::vector<engine::EditOp> ops);

}  // namespace pdfdrell::ui::canvas
