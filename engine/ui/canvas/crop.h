// The crop frame over a selected picture of a page: the part outside it
// dimmed, a thirds grid, eight round handles and the Done, Cancel and
// Remove Crop pills. The overlay follows the pointer and leaves its result
// in the tab: the frame being edited, or a crop to commit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/engine/edit_op.h"
#include "engine/ui/canvas/page_transforms.h"
#include "engine/ui/toolkit/painter.h"
#include "engine/ui/toolkit/regions.h"

namespace pdfdrell::ui::canvas {

enum class CropMode : std::uint8_t { None, Idle, Dragging, Ended };

// Handles 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, 4 top
// middle, 5 right middle, 6 bottom middle, 7 left middle; 8 moves the frame.
inline constexpr std::uint8_t kMoveFrame = 8;
// Compass of a handle: 0 north-west, 1 north ... 7 west, clockwise.
std::uint8_t handle_compass(std::uint8_t handle);

// The picture as the page's image list gives it (page space).
struct CropImage {
  engine::OpRect bounds;                 // its visible bounds
  std::optional<engine::OpRect> clip;    // its current clip rectangle
  bool cropped = false;                  // one of its clip items says so
};

// A crop the overlay asks for, turned into the image edit by the image
// tools (which own the image edit records).
struct CropRequest {
  std::uint64_t page = 0;
  std::uint64_t image = 0;
  bool remove = false;     // remove the image's crop
  engine::OpRect rect;     // else: crop to this rectangle
  friend bool operator==(const CropRequest&, const CropRequest&) = default;
};

enum class CropCursor : std::uint8_t { None, Grabbing, ResizeNwSe, ResizeNeSw, ResizeVertical, ResizeHorizontal };

// The crop state kept with the tab's selected image.
struct CropState {
  std::uint64_t page = 0;
  std::uint64_t image = 0;
  CropMode mode = CropMode::None;
  std::uint8_t handle = 0;
  std::array<float, 2> press{0, 0};
  engine::OpRect start;
  engine::OpRect crop;
  std::vector<SurfaceRect> pills;
  CropCursor cursor = CropCursor::None;
  std::optional<CropRequest> commit;
  // A press elsewhere ended cropping and the selection with it.
  bool selection_cleared = false;
};

// Maps between page space (PDF points) and the screen for one page.
struct CropMapping {
  // page rect -> screen rect
  SurfaceRect (*to_screen)(const void* user, const engine::OpRect& r) = nullptr;
  // screen rect -> page rect
  engine::OpRect (*to_page)(const void* user, const SurfaceRect& r) = nullptr;
  const void* user = nullptr;
};

// The image and the frame on screen, or none when either is empty, not
// finite or they do not overlap.
struct CropFrame {
  SurfaceRect image;
  SurfaceRect frame;
};
std::optional<CropFrame> crop_frame_geometry(const CropImage& image, const engine::OpRect& crop,
                                             const CropMapping& mapping);

// The proposed frame kept inside the image and at least 6 points (or the
// image's size) on each side.
SurfaceRect clamp_crop_to_image(const SurfaceRect& image, const SurfaceRect& proposed);

// The handle resize rule: the start frame with the edges the handle holds
// moved by the offset, never closer than 6 points to the opposite edge.
SurfaceRect drag_rect_edges(const SurfaceRect& start, std::uint8_t compass, std::array<float, 2> offset);

// The frame after a drag of `handle` by `offset` from `start` (screen).
SurfaceRect crop_drag_step(const SurfaceRect& image, const SurfaceRect& start, std::uint8_t handle,
                           std::array<float, 2> offset);

// Handle centres in handle order.
std::array<std::array<float, 2>, 8> handle_centres(const SurfaceRect& frame);
// Drawn radius of a handle.
float handle_radius(std::uint8_t handle, const std::array<float, 2>& centre, bool dragging_this,
                    const std::optional<std::array<float, 2>>& pointer);

// The pills' row: right to left "Done", "Cancel" and, when offered, "Remove
// Crop", each (label width + 22) by 22, 6 apart.
struct PillRow {
  std::vector<std::string> labels;       // in drawing order, right to left
  std::vector<SurfaceRect> rects;
};
PillRow layout_crop_pills(const SurfaceRect& frame, const SurfaceRect& page, bool offer_remove,
                          std::span<const float> label_widths);
// "Remove Crop" is offered for a cropped picture, or when the frame differs
// from its clip rectangle (its visible bounds without one) by 0.001 or more.
bool offers_remove_crop(const CropImage& image, const engine::OpRect& crop);

// What committing the frame does.
enum class CropCommit : std::uint8_t { Nothing, RemoveCrop, CropTo };
CropCommit commit_kind(const CropImage& image, const engine::OpRect& crop);
// Ends cropping and leaves the crop request, if any.
void commit_image_crop(CropState& state, const CropImage& image);

// The pointer over the page this frame.
struct CropPointer {
  std::optional<std::array<float, 2>> position;
  bool drag_started = false;  // the primary button began a drag this frame
  bool pressed = false;       // the primary button went down this frame
  bool released = false;
  bool gesture_allowed = true;
  bool on_page = true;        // the press was on this page
};

// Draws the crop frame of the tab's selected image and follows the
// pointer. False when the image is not being cropped (idle or dragging).
bool show_image_crop_overlay(const CropMapping& mapping, const SurfaceRect& page_rect,
                             const CropPointer& pointer, CropState& state, const CropImage& image,
                             std::uint64_t page_id);

}  // namespace pdfdrell::ui::canvas
