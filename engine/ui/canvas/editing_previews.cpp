#include "engine/ui/canvas/editing_previews.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

FractionRect normalised(FractionRect r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

}  // namespace

bool text_overlay_applies(float overlay_width, std::uint16_t overlay_rotation, float page_width,
                          std::uint16_t view_rotation) {
  return overlay_rotation == view_rotation && std::fabs(overlay_width - page_width) < 0.5f;
}

FractionRect move_target_rect(FractionRect start, std::optional<FractionRect> held, bool whole,
                              std::uint8_t horizontal, std::uint8_t vertical, float dx, float dy, bool image) {
  FractionRect r = held ? *held : start;
  if (whole) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return normalised(r);
  }
  const bool left = (horizontal & 1) != 0;
  const bool top = (vertical & 1) != 0;
  if (!image) {
    if (horizontal != 0) (left ? r.left : r.right) += dx;
    if (vertical != 0) (top ? r.top : r.bottom) += dy;
    return normalised(r);
  }
  // A picture keeps its proportions: the larger relative growth wins.
  const float w = r.right - r.left, h = r.bottom - r.top;
  const float gw = horizontal != 0 && w != 0 ? (left ? -dx : dx) / w : 0;
  const float gh = vertical != 0 && h != 0 ? (top ? -dy : dy) / h : 0;
  const float f = std::fabs(gw) >= std::fabs(gh) ? gw : gh;
  const float factor = std::max(1 + f, 0.05f);
  const float grow_w = w * factor - w, grow_h = h * factor - h;
  if (left) r.left -= grow_w; else r.right += grow_w;
  if (top) r.top -= grow_h; else r.bottom += grow_h;
  return normalised(r);
}

FractionRect pdf_rect_to_fractions(const engine::OpRect& rect, const std::array<float, 4>& crop_box) {
  const double w = std::max(crop_box[2] - crop_box[0], 1.0f);
  const double h = std::max(crop_box[3] - crop_box[1], 1.0f);
  const auto fx = [&](double x) { return static_cast<float>((x - crop_box[0]) / w); };
  const auto fy = [&](double y) { return static_cast<float>((crop_box[3] - y) / h); };
  return normalised({fx(rect.x0), fy(rect.y1), fx(rect.x1), fy(rect.y0)});
}

double stamp_aspect_ratio(std::uint32_t width, std::uint32_t height, int page_rotation, int stamp_rotation) {
  if (width == 0 || height == 0) return 1;
  double ratio = static_cast<double>(width) / height;
  const int difference = (((page_rotation - stamp_rotation) % 360) + 360) % 360;
  if (difference == 90 || difference == 270) ratio = 1 / ratio;
  return ratio;
}

void paint_editing_previews(toolkit::MeshPainter& painter, panes::DocTab& tab, const PlacedPage& placed,
                            const std::array<float, 4>& crop_box, float,
                            std::optional<std::array<float, 2>> pointer) {
  EditorBackground& background = tab.editor_background;
  const auto& target = background.target;
  const bool line_editor = tab.text_line_editor && target && target->kind == EditTargetKind::Paragraph &&
                           target->page == placed.page && target->index == tab.text_line_editor->paragraph;
  const bool added_editor = tab.added_text_editor && target && target->kind == EditTargetKind::AddedText &&
                            target->page == placed.page && target->index == tab.added_text_editor->item;
  const bool overlay = background.overlay && background.overlay->page == placed.page &&
                       text_overlay_applies(background.overlay->page_width, background.overlay->rotation,
                                            placed.placement.rect.width(), placed.placement.rotation);
  if ((line_editor || added_editor || overlay) && background.texture) {
    paint_page_texture(painter, background.texture->id(), placed.placement, FractionRect{});
    if (line_editor) background.reserved_slot = placed.placement.rect;
  }

  const MovePreview& preview = tab.move_preview;
  if (!preview.active || preview.page != placed.page || !preview.background || !preview.item_texture ||
      !preview.rect) {
    return;
  }
  const FractionRect start = pdf_rect_to_fractions(*preview.rect, crop_box);
  std::optional<FractionRect> held;
  if (preview.hold) held = pdf_rect_to_fractions(*preview.hold, crop_box);
  std::optional<FractionRect> target_rect;
  const float width = std::max(placed.placement.rect.width(), 1.0f);
  const float height = std::max(placed.placement.rect.height(), 1.0f);
  if (tab.item_drag && pointer) {
    const float dx = ((*pointer)[0] - tab.item_drag->start[0]) / width;
    const float dy = ((*pointer)[1] - tab.item_drag->start[1]) / height;
    target_rect = move_target_rect(start, held, tab.item_drag->whole, tab.item_drag->horizontal,
                                   tab.item_drag->vertical, dx, dy, preview.image_item);
  } else if (held) {
    if (preview.image_item) {
      target_rect = held;
    } else {
      target_rect = FractionRect{held->left, held->top, held->left + (start.right - start.left),
                                 held->top + (start.bottom - start.top)};
    }
  }
  if (!target_rect) return;
  paint_page_texture(painter, preview.background->id(), placed.placement, FractionRect{});
  if (target_rect->right > target_rect->left && target_rect->bottom > target_rect->top) {
    // The item's own part of its texture, stretched over where it goes now.
    paint_page_texture_part(painter, preview.item_texture->id(), placed.placement, *target_rect, start);
  }
}

}  // namespace pdfdrell::ui::canvas
