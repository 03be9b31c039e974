// The 64-bit render key that tells what kind of image a render request asks
// for and at which scale, and the request equality the canvas looks requests
// up by.
#pragma once

#include <cstdint>

#include "engine/render/request.h"

namespace pdfdrell::ui::canvas {

inline constexpr std::uint64_t kThumbnailKeyBit = std::uint64_t{1} << 63;
inline constexpr std::uint64_t kTextKey = std::uint64_t{1} << 62;
inline constexpr std::uint64_t kGridKey = std::uint64_t{1} << 61;
inline constexpr std::uint64_t kPrintKeyBit = std::uint64_t{1} << 60;
inline constexpr std::uint64_t kPrintGrayBit = std::uint64_t{1} << 59;
// Stored with a cached page or print preview: still drawn, but a fresh image
// is wanted.
inline constexpr std::uint64_t kStaleKey = ~std::uint64_t{0};

// scale * 65536 rounded to the nearest integer (16.16 fixed point); 0 for a
// scale that is not finite or not positive, saturating at the bits below 59.
std::uint64_t fixed_scale(float scale) noexcept;
// A whole page or a tile: the scale in 16.16 fixed point.
inline std::uint64_t page_render_key(float scale) noexcept { return fixed_scale(scale); }
std::uint64_t thumbnail_render_key(float scale) noexcept;
std::uint64_t print_render_key(float scale, bool gray) noexcept;

inline bool is_thumbnail_key(std::uint64_t key) noexcept { return (key & kThumbnailKeyBit) != 0; }
inline bool is_grid_key(std::uint64_t key) noexcept { return (key & kGridKey) != 0; }
inline bool is_print_key(std::uint64_t key) noexcept { return (key & kPrintKeyBit) != 0; }
// Print previews and grid images: stored without a budget.
inline bool is_unbudgeted_key(std::uint64_t key) noexcept {
  return (key & (kPrintKeyBit | kGridKey)) != 0;
}
// Bits 60 to 63 clear: a whole page image or a tile.
inline bool is_page_key(std::uint64_t key) noexcept { return (key >> 60) == 0; }

// The canvas's view of a request's fields.
inline std::uint64_t render_key(const render::RenderRequest& r) noexcept { return r.render_options; }
inline bool is_text_request(const render::RenderRequest& r) noexcept {
  return r.kind == render::RenderKind::Text;
}
// The off-scale flag (1 for thumbnails, grid images and images wanted at a
// scale other than the frame's), passed through to the renderer.
inline bool is_off_scale(const render::RenderRequest& r) noexcept { return r.option_flag != 0; }

// Page, key, text flag, off-scale flag and tile equal, and the scales equal
// as floats (so a NaN scale never matches).
bool same_request(const render::RenderRequest& a, const render::RenderRequest& b) noexcept;

// width * height * 4, saturating at 2^64 - 1.
std::uint64_t image_bytes(std::uint64_t width, std::uint64_t height) noexcept;
inline std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) noexcept {
  return a > ~std::uint64_t{0} - b ? ~std::uint64_t{0} : a + b;
}

}  // namespace pdfdrell::ui::canvas
