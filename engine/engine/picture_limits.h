// The refusals of camera photos and signature images, and the limits the
// decoding routines apply before they raise them. These texts are shown
// under a picture chooser, so they are whole sentences. "MiB" is 1,048,576
// bytes and a megapixel 1,048,576 pixels.
#pragma once

#include <cstdint>
#include <string>
#include <optional>
#include <utility>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"

namespace pdfdrell::engine {

inline constexpr std::uint64_t kMaxPictureBytes = 4194304;           // 4 MiB
inline constexpr std::uint32_t kMaxDecodedSide = 8192;
inline constexpr std::uint64_t kMaxDecoderMemory = 134217728;        // 128 MiB
inline constexpr std::uint64_t kMaxDecodedPixels = 33554432;         // 32 megapixels
inline constexpr std::uint32_t kMaxKeptSide = 4096;
inline constexpr std::uint64_t kMaxKeptPixels = 4194304;             // 4 megapixels

class SignatureImageError {
 public:
  enum class Kind : std::uint8_t { NotPngOrJpeg, TooLarge, TooLargeToPreview, ReadFailed, DecodeFailed };

  static SignatureImageError not_png_or_jpeg() { return {Kind::NotPngOrJpeg, {}}; }
  static SignatureImageError too_large() { return {Kind::TooLarge, {}}; }
  static SignatureImageError too_large_to_preview() { return {Kind::TooLargeToPreview, {}}; }
  // The operating system's I/O error text.
  static SignatureImageError read_failed(std::string io_error) {
    return {Kind::ReadFailed, std::move(io_error)};
  }
  // The image decoder's error text.
  static SignatureImageError decode_failed(std::string decoder_error) {
    return {Kind::DecodeFailed, std::move(decoder_error)};
  }

  Kind kind() const noexcept { return kind_; }
  const std::string& detail() const noexcept { return detail_; }
  std::string text() const;

  friend bool operator==(const SignatureImageError&, const SignatureImageError&) = default;

 private:
  SignatureImageError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
  Kind kind_;
  std::string detail_;
};

inline std::string message(const SignatureImageError& e) { return e.text(); }

class PhotoError {
 public:
  enum class Kind : std::uint8_t { NotPngOrJpeg, TooLarge, NoSignatureFound, ReadFailed, DecodeFailed, SignatureImage };

  static PhotoError not_png_or_jpeg() { return {Kind::NotPngOrJpeg, {}, std::nullopt}; }
  static PhotoError too_large() { return {Kind::TooLarge, {}, std::nullopt}; }
  static PhotoError no_signature_found() { return {Kind::NoSignatureFound, {}, std::nullopt}; }
  static PhotoError read_failed(std::string io_error) {
    return {Kind::ReadFailed, std::move(io_error), std::nullopt};
  }
  static PhotoError decode_failed(std::string decoder_error) {
    return {Kind::DecodeFailed, std::move(decoder_error), std::nullopt};
  }
  // A photo decoded as a signature image: its two refusals of size and
  // format become the photo's own, every other stays whole.
  static PhotoError from_signature_image(SignatureImageError e);

  Kind kind() const noexcept { return kind_; }
  const std::optional<SignatureImageError>& signature_image() const noexcept { return inner_; }
  std::string text() const;

 private:
  PhotoError(Kind kind, std::string detail, std::optional<SignatureImageError> inner)
      : kind_(kind), detail_(std::move(detail)), inner_(std::move(inner)) {}
  Kind kind_;
  std::string detail_;
  std::optional<SignatureImageError> inner_;
};

inline std::string message(const PhotoError& e) { return e.text(); }

enum class PictureFormat : std::uint8_t { Png, Jpeg };

// The checks before decoding: at most 4 MiB (exactly 4 MiB passes), then
// the PNG signature or the JPEG start FF D8 FF; the file name plays no part.
Expected<PictureFormat, SignatureImageError> check_picture_bytes(ByteSpan bytes);

// The decoded size: a side of 0, or 33,554,433 pixels or more, is refused.
Expected<void, SignatureImageError> check_decoded_size(std::uint32_t width, std::uint32_t height);

// Whether a signature image of this size inside a document can be previewed.
Expected<void, SignatureImageError> check_preview_size(std::uint64_t width, std::uint64_t height);

// The size a decoded signature image is reduced to (by area averaging) so
// that it holds at most 4 megapixels and 4096 pixels a side, aspect kept;
// the same size when it already fits.
std::pair<std::uint32_t, std::uint32_t> kept_signature_size(std::uint32_t width,
                                                           std::uint32_t height);

}  // namespace pdfdrell::engine
