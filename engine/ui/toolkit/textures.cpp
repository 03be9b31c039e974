#include "engine/ui/toolkit/textures.h"

#include <limits>
#include <utility>

namespace pdfdrell::ui::toolkit {

Texture::Texture(std::shared_ptr<TextureUploader> owner, TextureId id, std::uint32_t width,
                 std::uint32_t height, std::string name)
    : owner_(std::move(owner)), id_(id), width_(width), height_(height), name_(std::move(name)) {}

Texture::Texture(Texture&& other) noexcept
    : owner_(std::move(other.owner_)),
      id_(std::exchange(other.id_, 0)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      name_(std::move(other.name_)) {}

Texture& Texture::operator=(Texture&& other) noexcept {
  if (this != &other) {
    reset();
    owner_ = std::move(other.owner_);
    id_ = std::exchange(other.id_, 0);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    name_ = std::move(other.name_);
  }
  return *this;
}

std::uint64_t Texture::bytes() const noexcept {
  // Each side is below 2^32, so the pixel count fits; only the factor 4 can
  // overflow.
  const std::uint64_t pixels = std::uint64_t{width_} * height_;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  return pixels > kMax / 4 ? kMax : pixels * 4;
}

void Texture::reset() noexcept {
  if (owner_) owner_->release(id_);
  owner_.reset();
  id_ = 0;
  width_ = 0;
  height_ = 0;
  name_.clear();
}

std::optional<Texture> load_texture(const std::shared_ptr<TextureUploader>& uploader,
                                    std::string name, std::uint32_t width, std::uint32_t height,
                                    std::span<const std::uint32_t> pixels) {
  if (!uploader) return std::nullopt;
  if (pixels.size() != std::uint64_t{width} * height) return std::nullopt;
  auto id = uploader->upload(name, width, height, pixels);
  if (!id) return std::nullopt;
  return Texture(uploader, *id, width, height, std::move(name));
}

}  // namespace pdfdrell::ui::toolkit
