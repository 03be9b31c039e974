// The picture of a signature that follows the pointer while the user drags
// it on the page: the signature's area is rendered once per scale by a
// render pool of its own, kept as one texture and painted wherever the drag
// puts it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/render/geometry.h"
#include "engine/render/pool.h"
#include "engine/ui/canvas/page_transforms.h"
#include "engine/ui/toolkit/context.h"
#include "engine/ui/toolkit/textures.h"

namespace pdfdrell::engine {
class Session;
}

namespace pdfdrell::ui::canvas {

// The stamp's longer side never exceeds this many pixels.
inline constexpr float kStampMaxPixels = 2048;

// scale × 1000, saturating; 0 for negative or NaN scales.
std::uint64_t stamp_key(float scale);

// The answers of SignatureDragStamp::update.
inline constexpr std::uint8_t kStampReady = 0;      // the texture is at the wanted scale
inline constexpr std::uint8_t kStampRendering = 1;  // a newer texture is on its way
inline constexpr std::uint8_t kStampUnavailable = 2;  // end the stamp

struct SignatureDragStamp {
  SignatureDragStamp(render::RenderPool pool, std::array<float, 4> signature_rect)
      : pool(std::move(pool)), signature_rect(signature_rect) {}

  render::RenderPool pool;
  std::optional<std::uint64_t> submitted;
  std::optional<std::uint64_t> received;
  std::optional<toolkit::Texture> texture;
  std::uint64_t texture_key = 0;
  // The part of the page view (zoom 1, after the page's own rotation) the
  // texture covers: minimum and maximum corners.
  std::array<float, 2> area_min{0, 0};
  std::array<float, 2> area_max{0, 0};
  // The signature in PDF units of its page: x0, y0, x1, y1.
  std::array<float, 4> signature_rect{0, 0, 0, 0};

  // Asks for the stamp at `wanted_scale` pixels per page-view unit and takes
  // a finished render; one of the answers above. Never waits.
  std::uint8_t update(toolkit::Context& context, std::uint64_t page, const render::PageInfo& info,
                      float wanted_scale);
  // Paints the texture into `target`, where the signature is shown now.
  void paint(toolkit::MeshPainter& painter, const PagePlacement& placement,
             std::span<const render::PageInfo> pages, std::uint64_t page, const SurfaceRect& target) const;
};

// A stamp for a signature of the session's document, drawn by one worker of
// its own over the document as shown.
SignatureDragStamp start_signature_drag_stamp(const engine::Session& session, std::array<float, 4> signature_rect);

// The signature's rectangle in page-view units (zoom 1, after the page's
// own rotation), minimum then maximum corner.
std::array<float, 4> signature_view_rect(const render::PageInfo& info, std::array<float, 4> rect);

}  // namespace pdfdrell::ui::canvas
