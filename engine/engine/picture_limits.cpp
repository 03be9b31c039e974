#include "engine/engine/picture_limits.h"

#include <algorithm>
#include <cmath>

namespace pdfdrell::engine {

std::string SignatureImageError::text() const {
  switch (kind_) {
    case Kind::NotPngOrJpeg: return "Choose a PNG or JPEG image.";
    case Kind::TooLarge:
      return "Choose an image smaller than 4 MiB and 32 megapixels (at most 8192 pixels per side).";
    case Kind::TooLargeToPreview:
      return "This signature image is larger than 4 megapixels (or 4096 pixels per side), so it "
             "can't be previewed.";
    case Kind::ReadFailed: return "Couldn't read the signature image: " + detail_;
    case Kind::DecodeFailed: return "Couldn't decode the signature image: " + detail_;
  }
  return detail_;
}

PhotoError PhotoError::from_signature_image(SignatureImageError e) {
  switch (e.kind()) {
    case SignatureImageError::Kind::NotPngOrJpeg: return not_png_or_jpeg();
    case SignatureImageError::Kind::TooLarge: return too_large();
    default: return {Kind::SignatureImage, {}, std::move(e)};
  }
}

std::string PhotoError::text() const {
  switch (kind_) {
    case Kind::NotPngOrJpeg: return "Choose a PNG or JPEG photo.";
    case Kind::TooLarge:
      return "Choose a photo smaller than 4 MiB and 32 megapixels (at most 8192 pixels per side).";
    case Kind::NoSignatureFound:
      return "No signature was found in the frame. Move the frame over the signature or raise the "
             "ink sensitivity.";
    case Kind::ReadFailed: return "Couldn't read the photo: " + detail_;
    case Kind::DecodeFailed: return "Couldn't decode the photo: " + detail_;
    case Kind::SignatureImage: return inner_ ? inner_->text() : std::string();
  }
  return detail_;
}

Expected<PictureFormat, SignatureImageError> check_picture_bytes(ByteSpan bytes) {
  if (bytes.size() > kMaxPictureBytes) return make_unexpected(SignatureImageError::too_large());
  static constexpr std::uint8_t kPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a};
  if (bytes.size() >= sizeof kPng && std::equal(std::begin(kPng), std::end(kPng), bytes.begin()))
    return PictureFormat::Png;
  if (bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff)
    return PictureFormat::Jpeg;
  return make_unexpected(SignatureImageError::not_png_or_jpeg());
}

Expected<void, SignatureImageError> check_decoded_size(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0 || width > kMaxDecodedSide || height > kMaxDecodedSide ||
      std::uint64_t{width} * height > kMaxDecodedPixels)
    return make_unexpected(SignatureImageError::too_large());
  return {};
}

Expected<void, SignatureImageError> check_preview_size(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0 || width > kMaxKeptSide || height > kMaxKeptSide ||
      width * height > kMaxKeptPixels)
    return make_unexpected(SignatureImageError::too_large_to_preview());
  return {};
}

std::pair<std::uint32_t, std::uint32_t> kept_signature_size(std::uint32_t width,
                                                           std::uint32_t height) {
  if (width == 0 || height == 0) return {width, height};
  const double w = width, h = height;
  const double factor = std::min(kMaxKeptSide / std::max(w, h),
                                 std::sqrt(static_cast<double>(kMaxKeptPixels) / (w * h)));
  if (factor >= 1) return {width, height};
  const double box_w = std::max(1.0, std::trunc(w * factor));
  const double box_h = std::max(1.0, std::trunc(h * factor));
  const double ratio = std::min(box_w / w, box_h / h);
  const auto side = [](double v) {
    return static_cast<std::uint32_t>(std::max(1.0, std::round(v)));  // halves away from zero
  };
  return {side(w * ratio), side(h * ratio)};
}

}  // namespace pdfdrell::engine
