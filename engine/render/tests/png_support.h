// Reading the peers' PNG pages and comparing them with our pixmaps.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/request.h"

namespace pdfdrell::render::testing {

struct RgbImage {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // rows from the top
};

// Any PNG, composited over white.
std::optional<RgbImage> read_png(const std::filesystem::path& path);

// Our premultiplied RGBA pixmap composited over white.
RgbImage over_white(const RenderResult& result);

// The largest difference of one channel; -1 when the sizes differ.
int max_difference(const RgbImage& a, const RgbImage& b);

// Renders page `page` (0-based) of `file` with `mutool draw` at `dpi`.
std::optional<RgbImage> mutool_page(const std::filesystem::path& file, std::size_t page, int dpi);

}  // namespace pdfdrell::render::testing
