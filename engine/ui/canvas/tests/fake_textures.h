// A texture uploader without a window: it hands out ids and keeps the live
// textures, so tests see what the cache really holds on the GPU side.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/ui/toolkit/context.h"
#include "engine/ui/toolkit/textures.h"

namespace pdfdrell::ui::canvas::testing {

class FakeUploader final : public toolkit::TextureUploader {
 public:
  struct Live {
    std::string name;
    std::uint32_t width = 0, height = 0;
    std::uint32_t first_pixel = 0;
  };

  std::optional<toolkit::TextureId> upload(std::string_view name, std::uint32_t width,
                                           std::uint32_t height,
                                           std::span<const std::uint32_t> pixels) override {
    if (width == 0 || height == 0 || width > max_side || height > max_side) return std::nullopt;
    const toolkit::TextureId id = ++next_id;
    live[id] = {std::string(name), width, height, pixels.empty() ? 0 : pixels[0]};
    ++uploads;
    return id;
  }
  void release(toolkit::TextureId id) override {
    if (live.erase(id) == 0) ++bad_releases;
  }
  std::uint32_t max_texture_side() const override { return max_side; }

  std::uint64_t live_bytes() const {
    std::uint64_t sum = 0;
    for (const auto& [id, t] : live) sum += std::uint64_t{t.width} * t.height * 4;
    return sum;
  }

  std::uint32_t max_side = 16384;
  toolkit::TextureId next_id = 0;
  std::map<toolkit::TextureId, Live> live;
  std::uint64_t uploads = 0;
  std::uint64_t bad_releases = 0;
};

// A context whose textures go to a fake uploader.
struct FakeWindow {
  FakeWindow() : uploader(std::make_shared<FakeUploader>()) { context.set_textures(uploader); }
  std::shared_ptr<FakeUploader> uploader;
  toolkit::Context context;
};

}  // namespace pdfdrell::ui::canvas::testing
