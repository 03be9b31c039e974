#include "engine/render/tests/png_support.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/testing/peer.h"

namespace pdfdrell::render::testing {

std::optional<RgbImage> read_png(const std::filesystem::path& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  RgbImage out;
  out.width = image.width;
  out.height = image.height;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  png_color white{255, 255, 255};
  if (!png_image_finish_read(&image, &white, out.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

RgbImage over_white(const RenderResult& result) {
  RgbImage out;
  out.width = result.width;
  out.height = result.height;
  out.rgb.reserve(std::size_t{result.width} * result.height * 3);
  const auto* p = reinterpret_cast<const std::uint8_t*>(result.pixels.data());
  for (std::size_t i = 0; i < result.pixels.size(); ++i, p += 4) {
    const int a = p[3];
    for (int c = 0; c < 3; ++c) out.rgb.push_back(static_cast<std::uint8_t>(std::min(255, p[c] + 255 - a)));
  }
  return out;
}

int max_difference(const RgbImage& a, const RgbImage& b) {
  if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) return -1;
  int worst = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) worst = std::max(worst, std::abs(a.rgb[i] - b.rgb[i]));
  return worst;
}

std::optional<RgbImage> mutool_page(const std::filesystem::path& file, std::size_t page, int dpi) {
  pdfdrell::testing::TempDir dir;
  const auto out = dir / "page.png";
  const auto r = pdfdrell::testing::run_peer({"mutool", "draw", "-q", "-r", std::to_string(dpi),
                                              "-o", out.string(), file.string(),
                                              std::to_string(page + 1)});
  if (r.exit_code != 0) {
    std::fprintf(stderr, "mutool failed (%d): %s\n", r.exit_code, r.err.c_str());
    return std::nullopt;
  }
  return read_png(out);
}

}  // namespace pdfdrell::render::testing
