// One page job of the renderer and its answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pdfdrell::render {

struct PageText;

enum class RenderKind : std::uint8_t { Image = 0, Text = 1 };

// A pixel region of the page image at the request's scale.
struct TileRect {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const TileRect&, const TileRect&) = default;
};

// The engine's print batches set exactly this bit of render_options.
inline constexpr std::uint64_t kPrintRequestBit = std::uint64_t{1} << 60;

struct RenderRequest {
  std::uint64_t page = 0;            // 0-based
  std::uint64_t render_options = 0;  // the caller's word; part of the job's identity
  std::optional<TileRect> tile;      // absent: the whole page
  float scale = 1.0f;                // pixels per PDF point
  RenderKind kind = RenderKind::Image;
  std::uint8_t option_flag = 0;

  bool is_print() const noexcept { return (render_options & kPrintRequestBit) != 0; }

  // Same job: every field equal, the scale by its bit pattern.
  friend bool operator==(const RenderRequest& a, const RenderRequest& b) noexcept;
};

struct RenderRequestHash {
  std::size_t operator()(const RenderRequest& r) const noexcept;
};

struct RenderResult {
  RenderRequest request;
  // width * height pixels, rows from the top; each pixel's bytes in memory
  // are red, green, blue, alpha with the colour premultiplied.
  std::vector<std::uint32_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::shared_ptr<const PageText> text;  // a text job's answer
  std::optional<std::string> error;      // present exactly when the job failed
  std::vector<std::uint8_t> warnings;    // codes, each once, in the order first seen
  std::uint32_t elapsed_ms = 0;
};

}  // namespace pdfdrell::render

template <>
struct std::hash<pdfdrell::render::RenderRequest> : pdfdrell::render::RenderRequestHash {};
