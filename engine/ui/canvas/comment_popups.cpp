#include "engine/ui/canvas/comment_popups.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/ui/canvas/detail/editors.h"
#include "engine/ui/panes/doc_tab.h"
#include "engine/ui/toolkit/overlays.h"
#include "engine/ui/toolkit/regions.h"

namespace pdfdrell::ui::canvas {
namespace {

using render::RecordKey;
using render::RecordKeyHash;

std::uint8_t channel(double c) {
  if (!std::isfinite(c)) return 0;
  return static_cast<std::uint8_t>(std::clamp(255.0 * c, 0.0, 255.0));
}

std::uint8_t mix_with_white(std::uint8_t c, double f) {
  return static_cast<std::uint8_t>(std::clamp(std::round(255 + (c - 255.0) * f), 0.0, 255.0));
}

toolkit::Color32 mixed(toolkit::Color32 c, double f) {
  return toolkit::Color32::rgb(mix_with_white(c.r, f), mix_with_white(c.g, f), mix_with_white(c.b, f));
}

// The deepest level a reply is shown at.
constexpr std::size_t kMaxPopupLevel = 7;
constexpr float kMinPopupChange = 2;

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

PopupColours popup_colours(const std::optional<render::Color>& colour) {
  PopupColours set;
  set.comment = colour ? toolkit::Color32::rgb(channel((*colour)[0]), channel((*colour)[1]), channel((*colour)[2]))
                       : toolkit::Color32::rgb(255, 214, 92);
  set.title = mixed(set.comment, 0.8);
  const double light = 0.299 * set.title.r + 0.587 * set.title.g + 0.114 * set.title.b;
  set.title_text = light > 150 ? toolkit::Color32::rgb(20, 20, 20) : toolkit::Color32::rgb(255, 255, 255);
  set.body = mixed(set.comment, 0.35);
  set.border = mixed(set.comment, 0.70);
  set.text = toolkit::Color32::rgb(20, 20, 20);
  set.secondary = toolkit::Color32::rgb(80, 80, 80);
  return set;
}

std::array<float, 2> popup_default_size(const render::Rect& r) {
  return {finite_or_zero(std::fabs(r[2] - r[0])), finite_or_zero(std::fabs(r[3] - r[1]))};
}

std::array<float, 2> clamp_popup_size(std::array<float, 2> size) {
  const float w = std::isfinite(size[0]) ? size[0] : 0;
  const float h = std::isfinite(size[1]) ? size[1] : 0;
  return {std::clamp(w, kPopupMinWidth, kPopupMaxWidth), std::clamp(h, kPopupMinHeight, kPopupMaxHeight)};
}

bool popup_window_shown(const render::CommentRecord& comment) {
  return comment.subtype != "FreeText" && !comment.in_reply_to && comment.popup && comment.popup->open;
}

PopupThread build_popup_thread(std::span<const render::CommentRecord> comments, const render::ReplyRoots& roots,
                               const render::CommentRecord& comment) {
  PopupThread thread;
  const RecordKey thread_key = comment.key();

  // Members, in list order.
  std::vector<const render::CommentRecord*> members;
  std::unordered_set<RecordKey, RecordKeyHash> member_keys;
  for (const render::CommentRecord& record : comments) {
    if (!record.in_reply_to || record.state || record.group_member) continue;
    const auto root = roots.find(record.key());
    const RecordKey top = root != roots.end() ? root->second : *record.in_reply_to;
    if (!(top == thread_key)) continue;
    members.push_back(&record);
    member_keys.insert(record.key());
  }

  // The displayed record: the group member that carries the text of a
  // comment without one.
  thread.displayed = comment;
  if (!comment.contents || comment.contents->empty()) {
    for (const render::CommentRecord& record : comments) {
      if (record.group_member && record.in_reply_to && *record.in_reply_to == thread_key && record.contents &&
          !record.contents->empty()) {
        thread.displayed = record;
        break;
      }
    }
  }
  thread.displayed.locked = thread.displayed.locked || comment.locked;

  // Children by parent, in list order.
  std::unordered_map<RecordKey, std::vector<const render::CommentRecord*>, RecordKeyHash> children;
  for (const render::CommentRecord* member : members) {
    RecordKey parent = thread_key;
    const RecordKey answered = *member->in_reply_to;
    if (member_keys.contains(answered) && !(answered == member->key())) parent = answered;
    children[parent].push_back(member);
  }

  // Depth first from the thread key; members the walk doesn't reach start
  // walks of their own. The stack is explicit, so a long chain can't
  // exhaust the call stack, and a visited set stops loops.
  std::vector<std::pair<const render::CommentRecord*, std::size_t>> visited;
  std::unordered_set<RecordKey, RecordKeyHash> seen;
  const auto walk = [&](const std::vector<const render::CommentRecord*>& starts) {
    std::vector<std::pair<const render::CommentRecord*, std::size_t>> stack;
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) stack.emplace_back(*it, 1);
    while (!stack.empty()) {
      const auto [record, depth] = stack.back();
      stack.pop_back();
      if (!seen.insert(record->key()).second) continue;
      visited.emplace_back(record, depth);
      const auto found = children.find(record->key());
      if (found == children.end()) continue;
      const std::size_t next = depth == SIZE_MAX ? depth : depth + 1;
      for (auto it = found->second.rbegin(); it != found->second.rend(); ++it) stack.emplace_back(*it, next);
    }
  };
  if (const auto top = children.find(thread_key); top != children.end()) walk(top->second);
  for (const render::CommentRecord* member : members) {
    if (!seen.contains(member->key())) walk({member});
  }

  std::vector<std::size_t> levels;
  for (const auto& [record, depth] : visited) {
    const std::size_t level = std::min(depth - 1, kMaxPopupLevel);
    const std::size_t index = thread.rows.size();
    thread.rows.push_back({record, level, {}});
    if (levels.size() > level) levels.resize(level);
    if (levels.empty()) {
      thread.top_level.push_back(index);
    } else {
      thread.rows[levels.back()].children.push_back(index);
    }
    levels.push_back(index);
  }
  return thread;
}

std::optional<engine::EditOp> popup_resize_op(const PlacedPage& placed, std::span<const render::PageInfo> pages,
                                              std::uint64_t comment, std::array<float, 2> position,
                                              std::array<float, 2> size, std::array<float, 2> default_size,
                                              bool may_annotate) {
  if (!may_annotate) return std::nullopt;
  const auto now = clamp_popup_size(size);
  const auto before = clamp_popup_size(default_size);
  if (std::hypot(now[0] - before[0], now[1] - before[1]) < kMinPopupChange) return std::nullopt;
  const float ratio = placed.placement.rect.width() / std::max(placed.placement.view_width, 1.0f);
  if (!(ratio > 0) || !std::isfinite(ratio)) return std::nullopt;
  // The size in points, shown at this page's scale, back through the page's geometry.
  const SurfaceRect shown{position[0], position[1], position[0] + now[0] * ratio, position[1] + now[1] * ratio};
  const auto rect = screen_rect_to_page_rect(placed, pages, shown);
  if (!rect) return std::nullopt;
  return engine::EditOp(engine::ops::CommentPopup{*rect, {placed.page, comment}, true});
}

std::optional<engine::EditOp> popup_move_op(const PlacedPage& placed, std::span<const render::PageInfo> pages,
                                            std::uint64_t comment, std::array<float, 2> position,
                                            std::array<float, 2> stored_corner, std::array<float, 2> size,
                                            bool may_annotate) {
  if (!may_annotate) return std::nullopt;
  if (std::hypot(position[0] - stored_corner[0], position[1] - stored_corner[1]) < kMinPopupChange) {
    return std::nullopt;
  }
  const SurfaceRect shown{position[0], position[1], position[0] + size[0], position[1] + size[1]};
  const auto rect = screen_rect_to_page_rect(placed, pages, shown);
  if (!rect) return std::nullopt;
  return engine::EditOp(engine::ops::CommentPopup{*rect, {placed.page, comment}, true});
}

void queue_popup_ops(panes::DocTab& tab, std::vector<engine::EditOp> ops) {
  if (ops.empty()) return;
  engine::EditOp op = ops.size() == 1 ? std::move(ops.front()) : engine::make_batch("Edit comment", std::move(ops));
  if (tab.pending_edit) {
    std::vector<engine::EditOp> joined;
    joined.push_back(std::move(*tab.pending_edit));
    joined.push_back(std::move(op));
    tab.pending_edit = engine::make_batch("Edit comment", std::move(joined));
  } else {
    tab.pending_edit = std::move(op);
  }
}

namespace detail {
namespace {

// The window's content: a title bar that moves the window, the displayed
// text and the thread's rows.
void draw_comment_popup(panes::DocTab& tab, const PlacedPage& placed, const PageInputContext& page_context,
                        const render::CommentRecord& comment, const PopupColours& colours,
                        const PopupThread& thread, std::array<float, 2> position, std::array<float, 2> size,
                        std::array<float, 2> stored_corner, std::vector<engine::EditOp>& ops) {
  const std::string handle_id = "comment-popup-title-" + std::to_string(tab.uid) + "-" +
                                std::to_string(comment.page) + "-" + std::to_string(comment.index);
  toolkit::Painter painter;
  const float title_height = 22;
  painter.fill_rect({position[0], position[1], position[0] + size[0], position[1] + title_height}, colours.title);
  painter.text(position[0] + 6, position[1] + 4, comment.author.value_or(""), 13, colours.title_text);
  const toolkit::SurfaceResponse handle =
      toolkit::sense_surface(handle_id, {position[0], position[1], position[0] + std::max(size[0] - 24, 1.0f),
                                         position[1] + title_height});
  PopupDrag& move = tab.popups.move;
  if (handle.hovered || handle.dragged) toolkit::set_pointer_shape(toolkit::PointerShape::Grab);
  if (handle.drag_started) move = {true, comment.page, comment.index, position[0], position[1]};
  if (handle.dragged && move.active && move.page == comment.page && move.comment == comment.index) {
    const toolkit::PointerState pointer = toolkit::pointer_state();
    move.x += pointer.delta[0];
    move.y += pointer.delta[1];
  }
  if (handle.drag_stopped) {
    const PopupDrag ended = std::exchange(move, PopupDrag{});
    if (ended.active && ended.page == comment.page && ended.comment == comment.index) {
      if (auto op = popup_move_op(placed, page_context.pages, comment.index, {ended.x, ended.y}, stored_corner,
                                  size, page_context.may_annotate)) {
        ops.push_back(std::move(*op));
      }
    }
  }
  toolkit::label("", std::nullopt);
  toolkit::label(thread.displayed.contents.value_or(""), colours.text, 0, std::max(size[0] - 8, 1.0f));
  for (const PopupThreadRow& row : thread.rows) {
    const std::string line = std::string(row.level * 2, ' ') + row.record->author.value_or("") + ": " +
                             row.record->contents.value_or("");
    toolkit::label(line, colours.secondary, 0, std::max(size[0] - 8, 1.0f));
  }
}

}  // namespace

void show_comment_popups(toolkit::Context&, panes::DocTab& tab, const PageInputContext& page_context) {
  std::vector<PopupRect> rects;
  std::vector<engine::EditOp> ops;
  bool pointer_over = false;
  std::uint64_t pointer_page = 0, pointer_comment = 0;
  if (!page_context.comments.empty() && !page_context.comments_hidden) {
    std::vector<render::CommentRecord> list(page_context.comments.begin(), page_context.comments.end());
    const render::ReplyRoots roots = render::index_annotation_replies(list);
    const toolkit::PointerState pointer = toolkit::pointer_state();
    for (const PlacedPage& placed : tab.page_placements) {
      if (placed.page >= page_context.pages.size()) continue;
      for (const render::CommentRecord& comment : page_context.comments) {
        if (comment.page != placed.page || !popup_window_shown(comment)) continue;
        const render::Rect& popup = comment.popup->rect;
        const std::array<float, 2> default_size = popup_default_size(popup);
        const float left = std::min(popup[0], popup[2]), top = std::max(popup[1], popup[3]);
        const SurfaceRect corner = map_page_rect(placed.placement, page_context.pages, placed.page, left, top, left, top);
        const std::array<float, 2> stored{corner.x0, corner.y0};
        std::array<float, 2> size = default_size;
        PopupDrag& resize = tab.popups.resize;
        if (resize.active && resize.page == placed.page && resize.comment == comment.index) size = {resize.x, resize.y};
        size = clamp_popup_size(size);
        std::array<float, 2> position = stored;
        const PopupDrag& move = tab.popups.move;
        if (move.active && move.page == placed.page && move.comment == comment.index) position = {move.x, move.y};

        const PopupColours colours = popup_colours(comment.color);
        const PopupThread thread = build_popup_thread(page_context.comments, roots, comment);
        toolkit::FloatingAreaOptions options;
        const std::string id = "comment-popup-" + std::to_string(tab.uid) + "-" + std::to_string(placed.page) +
                               "-" + std::to_string(comment.index);
        options.id = id;
        options.x = position[0];
        options.y = position[1];
        options.width = size[0];
        options.height = size[1];
        options.frame.fill = colours.body;
        options.frame.stroke = colours.comment;
        options.frame.radius = 3;
        options.frame.shadow = page_context.palette.popup_shadow;
        options.frame.shadow_y = 4;
        options.frame.shadow_blur = 12;
        toolkit::show_floating_area(options, [&] {
          draw_comment_popup(tab, placed, page_context, comment, colours, thread, position, size, stored, ops);
          // The resize grip in the lower-right corner.
          const float x = position[0] + size[0], y = position[1] + size[1];
          const toolkit::SurfaceResponse grip =
              toolkit::sense_surface(id + "-grip", {x - 10, y - 10, x, y});
          if (grip.hovered || grip.dragged) toolkit::set_pointer_shape(toolkit::PointerShape::ResizeSouthEast);
          toolkit::Painter painter;
          for (float v : {3.0f, 7.0f}) {
            painter.line({x - 3, y - v}, {x - v, y - 3}, 1, colours.secondary);
          }
          if (grip.drag_started) resize = {true, placed.page, comment.index, size[0], size[1]};
          if (grip.dragged && resize.active && resize.page == placed.page && resize.comment == comment.index) {
            resize.x += pointer.delta[0];
            resize.y += pointer.delta[1];
          }
          if (grip.drag_stopped) {
            const PopupDrag ended = std::exchange(resize, PopupDrag{});
            if (ended.active && ended.page == placed.page && ended.comment == comment.index) {
              if (auto op = popup_resize_op(placed, page_context.pages, comment.index, position,
                                            {ended.x, ended.y}, default_size, page_context.may_annotate)) {
                ops.push_back(std::move(*op));
              }
            }
          }
        });
        const SurfaceRect rect{position[0], position[1], position[0] + size[0], position[1] + size[1]};
        rects.push_back({placed.page, comment.index, rect});
        if (pointer.position && (*pointer.position)[0] >= rect.x0 && (*pointer.position)[0] <= rect.x1 &&
            (*pointer.position)[1] >= rect.y0 && (*pointer.position)[1] <= rect.y1) {
          pointer_over = true;
          pointer_page = placed.page;
          pointer_comment = comment.index;
        }
      }
    }
  }
  tab.popups.rects = std::move(rects);
  tab.popups.pointer_over = pointer_over;
  tab.popups.pointer_page = pointer_page;
  tab.popups.pointer_comment = pointer_comment;
  queue_popup_ops(tab, std::move(ops));
}

}  // namespace detail
}  // namespace pdfdrell::ui::canvas
