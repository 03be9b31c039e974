#include "engine/filters/jbig2/generic_region.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace pdfdrell::filters {

Expected<std::size_t, FilterError> check_jbig2_image(const BilevelImage& image) {
  const std::uint64_t w = image.width;
  const std::uint64_t h = image.height;
  if (w == 0 || h == 0 || w > 65535 || h > 65535 || w * h > kJbig2MaxPixels) {
    return make_unexpected(FilterError::unsupported(
        "JBIG2 encoding of " + std::to_string(w) + " \u00D7 " + std::to_string(h) + " samples"));
  }
  const std::uint64_t needed = h * ((w + 7) / 8);
  if (image.data.size() < needed) {
    return make_unexpected(FilterError::corrupt(
        "JBIG2Decode", std::to_string(image.data.size()) + " bytes for " + std::to_string(h) +
                           " rows of " + std::to_string(w) + " samples"));
  }
  return static_cast<std::size_t>(needed);
}

void unpack_bilevel_row(const std::uint8_t* bits, std::span<std::uint8_t> row, bool invert) {
  const std::size_t width = row.size();
  const std::uint8_t flip = invert ? 1 : 0;
  std::size_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const unsigned byte = bits[x / 8];
    for (unsigned i = 0; i < 8; ++i) {
      row[x + i] = static_cast<std::uint8_t>(((byte >> (7 - i)) & 1) ^ flip);
    }
  }
  for (; x < width; ++x) {
    row[x] = static_cast<std::uint8_t>(((bits[x / 8] >> (7 - x % 8)) & 1) ^ flip);
  }
}

void encode_generic_bitmap(MqEncoder& e, std::span<MqContext> contexts, std::uint32_t width,
                           std::uint32_t height, const GenericRowSource& rows,
                           bool typical_prediction) {
  // Pixel x of a row sits at index x + 4; the four bytes on either side stay
  // 0 so that the template never needs a bounds test.
  const std::size_t stride = static_cast<std::size_t>(width) + 8;
  std::vector<std::uint8_t> buffers(stride * 3, 0);
  std::uint8_t* two_above = buffers.data();
  std::uint8_t* above = two_above + stride;
  std::uint8_t* current = above + stride;
  int previous_ltp = 0;
  MqContext* states = contexts.data();

  for (std::uint32_t y = 0; y < height; ++y) {
    rows(y, std::span<std::uint8_t>(current + 4, width));
    bool skip = false;
    if (typical_prediction) {
      const int ltp = std::memcmp(current, above, stride) == 0 ? 1 : 0;
      mq_encode(e, states[kGenericTypicalContext], ltp ^ previous_ltp);
      previous_ltp = ltp;
      skip = ltp != 0;
    }
    if (!skip) {
      // Context bits: 0..3 the current row at x-1..x-4; 4..10 the row above at
      // x+3..x-3; 11..15 the row two above at x+2..x-2. Bits 4, 10, 11 and 15
      // are the adaptive pixels at their nominal places.
      const std::uint8_t* r1 = above + 4;
      const std::uint8_t* r2 = two_above + 4;
      const std::uint8_t* r0 = current + 4;
      std::uint32_t w1 = (r1[-3] << 6) | (r1[-2] << 5) | (r1[-1] << 4) | (r1[0] << 3) |
                         (r1[1] << 2) | (r1[2] << 1) | r1[3];
      std::uint32_t w2 = (r2[-2] << 4) | (r2[-1] << 3) | (r2[0] << 2) | (r2[1] << 1) | r2[2];
      std::uint32_t c0 = 0;
      for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint32_t pixel = r0[x];
        mq_encode(e, states[(w2 << 11) | (w1 << 4) | c0], static_cast<int>(pixel));
        c0 = ((c0 << 1) | pixel) & 0xF;
        w1 = ((w1 << 1) | r1[x + 4]) & 0x7F;
        w2 = ((w2 << 1) | r2[x + 3]) & 0x1F;
      }
    }
    std::uint8_t* recycled = two_above;
    two_above = above;
    above = current;
    current = recycled;
  }
}

void append_u32_be(ByteVector& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void write_jbig2_segment(ByteVector& out, std::uint8_t page, std::uint32_t number,
                         std::uint8_t type, std::span<const Jbig2Reference> references,
                         bool retain, ByteSpan data) {
  const std::size_t count = std::min<std::size_t>(references.size(), 4);
  append_u32_be(out, number);
  out.push_back(static_cast<std::uint8_t>(type & 0x3F));
  std::uint8_t flags = static_cast<std::uint8_t>((count << 5) | (retain ? 1 : 0));
  for (std::size_t i = 0; i < count; ++i) {
    if (references[i].retain) flags = static_cast<std::uint8_t>(flags | (1u << (i + 1)));
  }
  out.push_back(flags);
  for (std::size_t i = 0; i < count; ++i) out.push_back(references[i].segment);
  out.push_back(page);
  append_u32_be(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

void write_region_segment_info(ByteVector& out, std::uint32_t width, std::uint32_t height,
                               std::uint32_t x, std::uint32_t y) {
  append_u32_be(out, width);
  append_u32_be(out, height);
  append_u32_be(out, x);
  append_u32_be(out, y);
  out.push_back(0);  // external combination operator OR
}

void write_nominal_at_pixels(ByteVector& out) {
  static constexpr std::uint8_t kAt[] = {0x03, 0xFF, 0xFD, 0xFF, 0x02, 0xFE, 0xFE, 0xFE};
  out.insert(out.end(), std::begin(kAt), std::end(kAt));
}

ByteVector generic_region_segment_data(std::uint32_t width, std::uint32_t height,
                                       std::uint32_t x, std::uint32_t y, ByteSpan codestream) {
  ByteVector data;
  data.reserve(26 + codestream.size());
  write_region_segment_info(data, width, height, x, y);
  data.push_back(0x08);  // arithmetic coding, template 0, typical prediction on
  write_nominal_at_pixels(data);
  data.insert(data.end(), codestream.begin(), codestream.end());
  return data;
}

ByteVector page_information_data(std::uint32_t width, std::uint32_t height) {
  ByteVector data;
  data.reserve(19);
  append_u32_be(data, width);
  append_u32_be(data, height);
  append_u32_be(data, 0);  // resolutions unknown
  append_u32_be(data, 0);
  data.push_back(0x01);  // eventually lossless, default pixel 0, operator OR
  data.push_back(0);     // not striped
  data.push_back(0);
  return data;
}

Expected<ByteVector, FilterError> encode_jbig2_generic_page(const BilevelImage& image) {
  auto checked = check_jbig2_image(image);
  if (!checked) return make_unexpected(checked.error());

  const std::size_t row_bytes = (static_cast<std::size_t>(image.width) + 7) / 8;
  MqEncoder coder;
  std::vector<MqContext> contexts(kGenericContextCount, 0);
  const std::uint8_t* samples = image.data.data();
  encode_generic_bitmap(
      coder, contexts, image.width, image.height,
      [&](std::uint32_t y, std::span<std::uint8_t> row) {
        unpack_bilevel_row(samples + row_bytes * y, row, /*invert=*/true);
      },
      /*typical_prediction=*/true);
  const ByteVector codestream = mq_flush(std::move(coder));

  ByteVector out;
  out.reserve(11 + 19 + 11 + 26 + codestream.size());
  const ByteVector page_info = page_information_data(image.width, image.height);
  write_jbig2_segment(out, 1, 0, kJbig2PageInformation, {}, false, page_info);
  const ByteVector region =
      generic_region_segment_data(image.width, image.height, 0, 0, codestream);
  write_jbig2_segment(out, 1, 1, kJbig2ImmediateLosslessGenericRegion, {}, false, region);
  return out;
}

}  // namespace pdfdrell::filters
