#include "tools/pdfdrell-inspect/render_command.h"

#include <png.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <thread>

#include "engine/render/geometry.h"
#include "engine/render/pool.h"

namespace pdfdrell::inspect {
namespace {

std::optional<std::uint64_t> parse_page(const std::string& text) {
  std::uint64_t page = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), page);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || page == 0) return std::nullopt;
  return page;
}

std::optional<float> parse_scale(const std::string& text) {
  try {
    std::size_t used = 0;
    const float scale = std::stof(text, &used);
    if (used != text.size() || !std::isfinite(scale) || scale <= 0) return std::nullopt;
    return scale;
  } catch (...) {
    return std::nullopt;
  }
}

bool write_png(const std::string& path, const render::RenderResult& result) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(std::size_t{result.width} * result.height * 3);
  const auto* p = reinterpret_cast<const std::uint8_t*>(result.pixels.data());
  for (std::size_t i = 0; i < result.pixels.size(); ++i, p += 4) {
    // Premultiplied colour over white.
    for (int c = 0; c < 3; ++c) rgb.push_back(static_cast<std::uint8_t>(std::min(255, p[c] + 255 - p[3])));
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = result.width;
  image.height = result.height;
  image.format = PNG_FORMAT_RGB;
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
  png_image_free(&image);
  return ok != 0;
}

}  // namespace

int run_render(const CommonOptions& options, const RenderCommand& command, std::ostream& err) {
  const auto page = parse_page(command.page);
  if (!page) {
    err << "pdfdrell-inspect: PAGE must be a page number from 1\n";
    return 1;
  }
  const auto scale = parse_scale(command.scale);
  if (!scale) {
    err << "pdfdrell-inspect: --scale must be a positive number\n";
    return 1;
  }
  auto bytes = read_document_bytes(options, err);
  if (!bytes) return 1;
  std::optional<std::string_view> password;
  if (options.password) password = *options.password;
  // Opening failures in the engine's words before any page is drawn.
  auto parsed = render::guarded_parse(bytes, password);
  if (!parsed) {
    err << parsed.error().message() << "\n";
    return 1;
  }

  render::RenderOptions render_options;
  if (options.password) render_options.password = std::make_shared<const std::string>(*options.password);
  render::RenderPool pool(bytes, 1, render_options, false);
  render::RenderRequest request;
  request.page = *page - 1;
  request.scale = *scale;
  pool.submit({request});
  std::optional<render::RenderResult> result;
  while (!(result = pool.poll())) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (result->error) {
    err << *result->error << "\n";
    return 1;
  }
  if (!write_png(command.out, *result)) {
    err << "cannot write " << command.out << "\n";
    return 1;
  }
  return 0;
}

}  // namespace pdfdrell::inspect
