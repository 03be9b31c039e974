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

namespace pdfdrell::ui::canvas {

void commit_image_crop(CropState& state, const CropImage& image) {
  state.mode = CropMode::Ended;
  switch (commit_kind(image, state.crop)) {
    case CropCommit::Nothing: break;
    case CropCommit::RemoveCrop: state.commit = CropRequest{state.page, state.image, true, {}}; break;
    case CropCommit::CropTo: state.commit = CropRequest{state.page, state.image, false, state.crop}; break;
  }
}

namespace {

bool inside(const SurfaceRect& r, const std::array<float, 2>& p) {
  return p[0] >= r.x0 && p[0] <= r.x1 && p[1] >= r.y0 && p[1] <= r.y1;
}

std::optional<std::uint8_t> handle_under(const SurfaceRect& frame, const std::array<float, 2>& p) {
  const auto centres = handle_centres(frame);
  for (std::uint8_t i = 0; i < 8; ++i) {
    const float dx = p[0] - centres[i][0], dy = p[1] - centres[i][1];
    if (dx * dx + dy * dy <= 100.0f) return i;
  }
  return std::nullopt;
}

CropCursor cursor_of(std::uint8_t handle) {
  if (handle == kMoveFrame) return CropCursor::Grabbing;
  switch (handle_compass(handle)) {
    case 0: case 4: return CropCursor::ResizeNwSe;
    case 2: case 6: return CropCursor::ResizeNeSw;
    case 1: case 5: return CropCursor::ResizeVertical;
    default: return CropCursor::ResizeHorizontal;
  }
}

}  // namespace

bool show_image_crop_overlay(const CropMapping& mapping, const SurfaceRect& page_rect,
                             const CropPointer& pointer, CropState& state, const CropImage& image,
                             std::uint64_t page_id) {
  using toolkit::Color32;
  if (state.mode != CropMode::Idle && state.mode != CropMode::Dragging) return false;
  state.cursor = CropCursor::None;
  const auto geometry = crop_frame_geometry(image, state.crop, mapping);
  if (!geometry) {
    state.mode = CropMode::Idle;
    return true;
  }
  const SurfaceRect img = geometry->image;
  SurfaceRect frame = geometry->frame;

  // 2. Starting a drag.
  if (pointer.drag_started && pointer.position && state.mode == CropMode::Idle) {
    const bool on_pill = std::any_of(state.pills.begin(), state.pills.end(),
                                     [&](const SurfaceRect& r) { return inside(r, *pointer.position); });
    const auto handle = handle_under(frame, *pointer.position);
    if (!on_pill && (handle || inside(frame, *pointer.position))) {
      state.handle = handle.value_or(kMoveFrame);
      state.mode = CropMode::Dragging;
      state.press = *pointer.position;
      state.start = state.crop;
    }
  }
  // 3. Dragging.
  if (state.mode == CropMode::Dragging) {
    if (pointer.position) {
      const std::array<float, 2> d{(*pointer.position)[0] - state.press[0], (*pointer.position)[1] - state.press[1]};
      const SurfaceRect start = mapping.to_screen(mapping.user, state.start);
      if (!std::isfinite(d[0]) || !std::isfinite(d[1]) || !usable(start)) {
        state.mode = CropMode::Idle;
      } else {
        const SurfaceRect moved = crop_drag_step(img, start, state.handle, d);
        if (usable(moved)) {
          state.crop = mapping.to_page(mapping.user, moved);
          frame = SurfaceRect{std::max(moved.x0, img.x0), std::max(moved.y0, img.y0), std::min(moved.x1, img.x1),
                              std::min(moved.y1, img.y1)};
        } else {
          state.mode = CropMode::Idle;
        }
      }
    }
    if (state.mode == CropMode::Dragging) state.cursor = cursor_of(state.handle);
    if (pointer.released || !pointer.gesture_allowed) state.mode = CropMode::Idle;
  }

  // 5. Drawing.
  toolkit::Painter painter;
  const toolkit::PaintRect img_r{img.x0, img.y0, img.x1, img.y1};
  painter.stroke_rect(img_r, 1, Color32{63, 63, 63, 80});
  const Color32 dim{0, 0, 0, 96};
  if (frame.y0 > img.y0) painter.fill_rect({img.x0, img.y0, img.x1, frame.y0}, dim);
  if (img.y1 > frame.y1) painter.fill_rect({img.x0, frame.y1, img.x1, img.y1}, dim);
  if (frame.x0 > img.x0) painter.fill_rect({img.x0, frame.y0, frame.x0, frame.y1}, dim);
  if (img.x1 > frame.x1) painter.fill_rect({frame.x1, frame.y0, img.x1, frame.y1}, dim);
  const Color32 orange = Color32::rgb(0xE6, 0x7E, 0x22);
  painter.stroke_rect({frame.x0, frame.y0, frame.x1, frame.y1}, 1.5f, orange);
  if (frame.width() > 0 && frame.height() > 0) {
    const Color32 grid{104, 57, 15, 115};
    for (int i = 1; i <= 2; ++i) {
      const float x = frame.x0 + frame.width() * static_cast<float>(i) / 3;
      const float y = frame.y0 + frame.height() * static_cast<float>(i) / 3;
      painter.line({x, frame.y0}, {x, frame.y1}, 1, grid);
      painter.line({frame.x0, y}, {frame.x1, y}, 1, grid);
    }
  }
  const auto centres = handle_centres(frame);
  for (std::uint8_t i = 0; i < 8; ++i) {
    const bool dragging_this = state.mode == CropMode::Dragging && state.handle == i;
    const float r = handle_radius(i, centres[i], dragging_this, pointer.position);
    const bool lit = dragging_this || r > 6.5f;
    painter.fill_circle(centres[i], r + 1.5f, Color32{0, 0, 0, 80});
    painter.fill_circle(centres[i], r, lit ? Color32::rgb(0xFF, 0xE6, 0x96) : Color32::rgb(255, 255, 255));
    painter.stroke_circle(centres[i], r, 1.8f, orange);
  }

  // 6. Pills.
  const bool offer_remove = offers_remove_crop(image, state.crop);
  std::vector<float> widths;
  for (const char* label : {"Done", "Cancel", "Remove Crop"}) widths.push_back(toolkit::Painter::text_size(label, 12.5f).first);
  const PillRow row = layout_crop_pills(frame, page_rect, offer_remove, widths);
  state.pills = row.rects;
  bool clicked[3] = {false, false, false};
  const char* ids[3] = {"crop_pill_done", "crop_pill_cancel", "crop_pill_reset"};
  for (std::size_t i = 0; i < row.rects.size(); ++i) {
    const SurfaceRect& r = row.rects[i];
    const toolkit::SurfaceResponse response =
        toolkit::sense_surface(std::string(ids[i]) + "-" + std::to_string(page_id), {r.x0, r.y0, r.x1, r.y1});
    clicked[i] = (response.drag_stopped && response.hovered) ||
                 (pointer.pressed && pointer.position && inside(r, *pointer.position));
    const toolkit::PaintRect pr{r.x0, r.y0, r.x1, r.y1};
    const Color32 blue = Color32::rgb(0x14, 0x73, 0xE6);
    if (i == 0) {
      const Color32 fill = response.dragged ? blue.scaled(0.8f) : (response.hovered ? Color32::rgb(0x28, 0x91, 0xFF) : blue);
      painter.fill_rounded_rect(pr, 11, fill);
      painter.text((r.x0 + r.x1) / 2, r.y0 + 4, row.labels[i], 12.5f, Color32::rgb(255, 255, 255), 0,
                   toolkit::TextAlign::Centre);
    } else {
      painter.fill_rounded_rect(pr, 11, Color32::rgb(240, 240, 242));
      const Color32 ink = response.hovered ? blue : Color32::rgb(60, 60, 66);
      painter.stroke_rounded_rect(pr, 11, 1, response.hovered ? blue : Color32::rgb(200, 200, 206));
      painter.text((r.x0 + r.x1) / 2, r.y0 + 4, row.labels[i], 12.5f, ink, 0, toolkit::TextAlign::Centre);
    }
  }

  // 7. The outcome, most important first.
  const bool any_pill = clicked[0] || clicked[1] || clicked[2];
  if (clicked[2]) {
    state.crop = image.cropped ? image.bounds : image.clip.value_or(image.bounds);
    state.mode = CropMode::Idle;
  } else if (clicked[0]) {
    commit_image_crop(state, image);
  } else if (pointer.pressed && !any_pill &&
             (!pointer.on_page || (pointer.position && !handle_under(frame, *pointer.position) &&
                                   !inside(frame, *pointer.position) && !inside(img, *pointer.position)))) {
    commit_image_crop(state, image);
    state.mode = CropMode::None;
    state.selection_cleared = true;
  } else if (clicked[1]) {
    state.mode = CropMode::Ended;
  }
  return true;
}

}  // namespace pdfdrell::ui::canvas
