#include "engine/ui/canvas/selection_actions.h"

#include <algorithm>

#include "engine/ui/canvas/page_text_input.h"
#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {

std::array<SelectionBarButton, 6> selection_bar_buttons(bool may_comment, bool may_copy) {
  return {{{"Add comment", kActionAddComment, may_comment},
           {"Highlight", kActionHighlight, may_comment},
           {"Underline", kActionUnderline, may_comment},
           {"Strikethrough", kActionStrikethrough, may_comment},
           {"Replace text", kActionReplaceText, may_comment},
           {"Copy", kActionCopy, may_copy}}};
}

bool decidedly_dragging(const BarPointer& p) {
  return (p.any_down || p.any_released) && !p.any_pressed && !p.could_still_click && !p.release_is_click;
}

std::optional<SurfaceRect> selection_bar_line(panes::DocTab& tab, std::uint8_t tool, bool blocked,
                                              const BarPointer& pointer, const SurfaceRect& canvas) {
  if (tool != kSelectTextTool && tool != kColumnSelectTool) return std::nullopt;
  if (blocked || decidedly_dragging(pointer)) return std::nullopt;
  if (!tab.text_selection) {
    tab.handled_selection.reset();
    return std::nullopt;
  }
  const TextSelection& selection = *tab.text_selection;
  if (tab.handled_selection && *tab.handled_selection == selection) return std::nullopt;
  const auto text = tab.image_cache.page_texts.find(selection.page);
  if (text == tab.image_cache.page_texts.end() || !text->second) return std::nullopt;
  const auto placed = std::find_if(tab.page_placements.begin(), tab.page_placements.end(),
                                   [&](const PlacedPage& p) { return p.page == selection.page; });
  if (placed == tab.page_placements.end()) return std::nullopt;
  const std::vector<render::TextRect> rects = selection.rects(*text->second);
  if (rects.empty() || selection.text(*text->second).empty()) return std::nullopt;
  const SurfaceRect line = page_text_to_screen(placed->placement, rects.back());
  if (!(canvas.y1 >= line.y0 && canvas.x0 <= line.x1 && canvas.y0 <= line.y1 && canvas.x1 >= line.x0)) {
    return std::nullopt;
  }
  return line;
}

std::array<float, 2> selection_bar_position(const SurfaceRect& line, const SurfaceRect& canvas,
                                            std::optional<float> width) {
  const float w = width.value_or(kSelectionBarDefaultWidth);
  const float low = canvas.x0 + 8;
  const float x = std::clamp(line.x0, low, std::max(canvas.x1 - w - 8, low));
  const float y = canvas.y1 > line.y1 + 48 ? line.y1 + 6 : std::max(line.y0 - 44, canvas.y0 + 6);
  return {x, y};
}

std::array<double, 2> composer_anchor(std::span<const std::array<double, 8>> quads) {
  if (quads.empty()) return {0, 0};
  const auto& q = quads.back();
  return {std::max(q[2], q[6]), std::max(q[1], q[3])};
}

void apply_selection_action(panes::DocTab& tab, std::uint8_t code, std::span<const render::PageInfo> pages,
                            SelectionActionHost& host, bool& copy_requested) {
  if (code == kActionCopy) {
    tab.handled_selection = tab.text_selection;
    copy_requested = true;
    return;
  }
  if (code != kActionHighlight && code != kActionUnderline && code != kActionStrikethrough &&
      code != kActionAddComment && code != kActionReplaceText) {
    return;
  }
  const std::optional<SelectionQuads> quads = tab.selection_quads_on_page(pages);
  if (!quads) return;
  tab.set_text_selection(std::nullopt);
  tab.handled_selection.reset();
  if (code == kActionAddComment || code == kActionReplaceText) {
    host.open_composer(tab, code == kActionReplaceText, *quads, composer_anchor(quads->quads));
  } else {
    host.add_text_markup(tab, code, *quads);
  }
}

}  // namespace pdfdrell::ui::canvas
