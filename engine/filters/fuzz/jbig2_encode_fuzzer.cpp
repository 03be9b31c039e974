// Encodes arbitrary bilevel images with every JBIG2 entry and checks that
// jbig2dec decodes each result back to the same pixels. Input: width and
// height as two big-endian 16-bit numbers (kept small so that runs stay
// fast), then the samples.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/filters/jbig2/encoder.h"
#include "engine/filters/tests/jbig2_test_support.h"

using namespace pdfdrell;
using namespace pdfdrell::filters;

namespace {

void check(const ByteVector& encoded, const BilevelImage& image, ByteSpan globals = {}) {
  auto decoded = testing::decode_with_jbig2dec(encoded, globals);
  if (!decoded || decoded->width != image.width || decoded->height != image.height ||
      decoded->pixels != testing::expected_pixels(image)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::uint32_t width = ((std::uint32_t{data[0]} << 8) | data[1]) % 600;
  const std::uint32_t height = ((std::uint32_t{data[2]} << 8) | data[3]) % 600;
  const BilevelImage image{ByteSpan(data + 4, size - 4), width, height};

  auto single = encode_jbig2_generic(image);
  if (!single) return 0;
  check(*single, image);

  // The same image twice shares every symbol; a second image drawn from the
  // first with its rows reversed shares most of them.
  const std::size_t row_bytes = (width + 7) / 8;
  ByteVector flipped(row_bytes * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* src = data + 4 + row_bytes * (height - 1 - y);
    std::copy(src, src + row_bytes, flipped.begin() + static_cast<std::ptrdiff_t>(row_bytes * y));
  }
  const std::vector<BilevelImage> images = {image, image, {flipped, width, height}};
  auto shared = encode_jbig2_with_globals(images);
  if (!shared) std::abort();  // the images passed the check above
  if (*shared) {
    for (std::size_t i = 0; i < images.size(); ++i) {
      if ((**shared).pages[i]) check(*(**shared).pages[i], images[i], (**shared).globals);
    }
  }
  return 0;
}
