// Pictures given for signatures and stamps: PNG or JPEG recognised by their
// bytes, decoded under the picture limits, turned upright, reduced to at most
// 4 megapixels and 4096 pixels a side, and kept both as RGBA pixels and as a
// PNG to embed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/engine/picture_limits.h"

namespace pdfdrell::engine {

struct DecodedPicture {
  std::shared_ptr<const ByteVector> png;
  // width x height pixels, rows from the top, 8-bit red, green, blue, alpha
  // (not premultiplied).
  std::shared_ptr<const ByteVector> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

Expected<DecodedPicture, SignatureImageError> decode_picture(ByteSpan bytes);

// The paper of a scanned signature turned transparent: each pixel keeps
// alpha times the coverage (white level - lightness) / fade width, clamped to
// 0..1 (a fade width below 1 counts as 1), lightness being the mean of the
// brightest and darkest channel. The UI passes 245 and 35.
Expected<DecodedPicture, SignatureImageError> prepare_signature_image(const DecodedPicture& picture,
                                                                      double white_level,
                                                                      double fade_width);

// alpha' = round(alpha x clamp((white - min(R, G, B)) / s, 0, 1)), s the
// softness or 1 below 2; colours unchanged. TooLarge when the pixels don't
// cover width x height.
Expected<DecodedPicture, SignatureImageError> knock_out_white(const DecodedPicture& picture,
                                                              std::uint8_t white, double softness);

class Session;

// A picture of the document's own (an image a tool shows) as RGBA pixels,
// its format told by its first bytes; the error is a text to show.
struct RgbaBitmap {
  std::shared_ptr<const ByteVector> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
Expected<RgbaBitmap, std::string> decode_image_to_rgba(const Session& session, ByteSpan bytes);

// The PNG of RGBA pixels (for tests and for pictures made here).
Expected<ByteVector, SignatureImageError> encode_png(const ByteVector& rgba, std::uint32_t width,
                                                     std::uint32_t height);

}  // namespace pdfdrell::engine
