#include "engine/ui/canvas/crop.h"

#include <algorithm>
#include <cmath>

namespace pdfdrell::ui::canvas {
namespace {

bool finite(const SurfaceRect& r) {
  return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}
bool usable(const SurfaceRect& r) { return finite(r) && !r.empty(); }

}  // namespace

std::uint8_t handle_compass(std::uint8_t handle) {
  constexpr std::uint8_t kCompass[8] = {0, 2, 6, 4, 1, 3, 5, 7};
  return handle < 8 ? kCompass[handle] : 0;
}

std::optional<CropFrame> crop_frame_geometry(const CropImage& image, const engine::OpRect& crop,
                                             const CropMapping& mapping) {
  if (mapping.to_screen == nullptr) return std::nullopt;
  SurfaceRect shown = mapping.to_screen(mapping.user, image.bounds);
  if (!usable(shown) && image.clip) shown = mapping.to_screen(mapping.user, *image.clip);
  const SurfaceRect mapped = mapping.to_screen(mapping.user, crop);
  if (!usable(shown) || !finite(mapped)) return std::nullopt;
  const SurfaceRect frame{std::max(mapped.x0, shown.x0), std::max(mapped.y0, shown.y0),
                          std::min(mapped.x1, shown.x1), std::min(mapped.y1, shown.y1)};
  if (!usable(frame)) return std::nullopt;
  return CropFrame{shown, frame};
}

SurfaceRect clamp_crop_to_image(const SurfaceRect& image, const SurfaceRect& p) {
  if (!usable(image) || !usable(p)) return p;
  const float mx = std::min(image.width(), 6.0f), my = std::min(image.height(), 6.0f);
  return {std::clamp(p.x0, image.x0, image.x1 - mx), std::clamp(p.y0, image.y0, image.y1 - my),
          std::clamp(p.x1, image.x0 + mx, image.x1), std::clamp(p.y1, image.y0 + my, image.y1)};
}

SurfaceRect drag_rect_edges(const SurfaceRect& start, std::uint8_t compass, std::array<float, 2> d) {
  SurfaceRect r = start;
  const bool north = compass == 0 || compass == 1 || compass == 2;
  const bool south = compass == 4 || compass == 5 || compass == 6;
  const bool west = compass == 0 || compass == 6 || compass == 7;
  const bool east = compass == 2 || compass == 3 || compass == 4;
  if (north) r.y0 += d[1];
  if (south) r.y1 += d[1];
  if (west) r.x0 += d[0];
  if (east) r.x1 += d[0];
  // A handle dragged past the opposite edge stops 6 points short of it.
  constexpr float kMin = 6;
  if (west) r.x0 = std::min(r.x0, r.x1 - kMin);
  if (east) r.x1 = std::max(r.x1, r.x0 + kMin);
  if (north) r.y0 = std::min(r.y0, r.y1 - kMin);
  if (south) r.y1 = std::max(r.y1, r.y0 + kMin);
  return r;
}

SurfaceRect crop_drag_step(const SurfaceRect& image, const SurfaceRect& start, std::uint8_t handle,
                           std::array<float, 2> d) {
  if (handle == kMoveFrame) {
    const float dx = std::clamp(d[0], image.x0 - start.x0, std::max(image.x0 - start.x0, image.x1 - start.x1));
    const float dy = std::clamp(d[1], image.y0 - start.y0, std::max(image.y0 - start.y0, image.y1 - start.y1));
    return {start.x0 + dx, start.y0 + dy, start.x1 + dx, start.y1 + dy};
  }
  return clamp_crop_to_image(image, drag_rect_edges(start, handle_compass(handle), d));
}

std::array<std::array<float, 2>, 8> handle_centres(const SurfaceRect& f) {
  const float cx = (f.x0 + f.x1) / 2, cy = (f.y0 + f.y1) / 2;
  return {{{f.x0, f.y0}, {f.x1, f.y0}, {f.x0, f.y1}, {f.x1, f.y1},
           {cx, f.y0}, {f.x1, cy}, {cx, f.y1}, {f.x0, cy}}};
}

float handle_radius(std::uint8_t, const std::array<float, 2>& centre, bool dragging_this,
                    const std::optional<std::array<float, 2>>& pointer) {
  if (dragging_this) return 8.5f;
  if (pointer) {
    const float dx = (*pointer)[0] - centre[0], dy = (*pointer)[1] - centre[1];
    if (dx * dx + dy * dy < 100.0f) return 7.7f;
  }
  return 6.5f;
}

PillRow layout_crop_pills(const SurfaceRect& frame, const SurfaceRect& page, bool offer_remove,
                          std::span<const float> label_widths) {
  PillRow row;
  row.labels = {"Done", "Cancel"};
  if (offer_remove) row.labels.push_back("Remove Crop");
  std::vector<float> widths;
  float total = 0;
  for (std::size_t i = 0; i < row.labels.size(); ++i) {
    const float label = i < label_widths.size() && std::isfinite(label_widths[i]) ? label_widths[i] : 0;
    widths.push_back(label + 22);
    total += widths.back();
  }
  total += 6 * static_cast<float>(row.labels.size() - 1);
  float right = std::min(frame.x1, page.x1 - 8);
  if (right - total < page.x0 + 8) right = std::min(page.x0 + 8 + total, page.x1 - 8);
  float top;
  if (page.y1 - frame.y1 > 32) {
    top = frame.y1 + 6;
  } else if (frame.y0 - 28 >= page.y0) {
    top = frame.y0 - 28;
  } else {
    top = frame.y1 + 6;
  }
  float x = right;
  for (const float w : widths) {
    row.rects.push_back({x - w, top, x, top + 22});
    x -= w + 6;
  }
  return row;
}

bool offers_remove_crop(const CropImage& image, const engine::OpRect& crop) {
  if (image.cropped) return true;
  const engine::OpRect& base = image.clip.value_or(image.bounds);
  return std::fabs(crop.x0 - base.x0) >= 0.001 || std::fabs(crop.y0 - base.y0) >= 0.001 ||
         std::fabs(crop.x1 - base.x1) >= 0.001 || std::fabs(crop.y1 - base.y1) >= 0.001;
}

namespace {

bool same_rect(const engine::OpRect& a, const engine::OpRect& b) {
  return std::fabs(a.x0 - b.x0) < 0.001 && std::fabs(a.y0 - b.y0) < 0.001 &&
         std::fabs(a.x1 - b.x1) < 0.001 && std::fabs(a.y1 - b.y1) < 0.001;
}

}  // namespace

CropCommit commit_kind(const CropImage& image, const engine::OpRect& crop) {
  if (same_rect(crop, image.bounds)) return image.cropped ? CropCommit::RemoveCrop : CropCommit::Nothing;
  if (image.clip && same_rect(crop, *image.clip)) return CropCommit::Nothing;
  return CropCommit::CropTo;
}

}  // namespace pdfdrell::ui::canvas
