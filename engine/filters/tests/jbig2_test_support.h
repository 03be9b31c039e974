// Test helpers for the JBIG2 encoders: the platform decoder as the oracle, a
// plain MQ decoder written from the decoding side of the standard, and
// generated bilevel images.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/filters/jbig2/bilevel_image.h"
#include "engine/filters/jbig2/mq_encoder.h"

namespace pdfdrell::filters::testing {

// A decoded JBIG2 page: one byte per pixel, 1 for black.
struct DecodedPage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
  std::vector<std::string> messages;  // warnings and errors of the decoder
};

// Decodes embedded-organisation data (and optional globals) with jbig2dec.
std::optional<DecodedPage> decode_with_jbig2dec(ByteSpan data, ByteSpan globals = {});

// The pixels of a bilevel image in the decoder's sense (1 = black sample 0).
std::vector<std::uint8_t> expected_pixels(const BilevelImage& image);

// MQ decoder of the inverse procedures, for checking what the encoder wrote.
class MqTestDecoder {
 public:
  explicit MqTestDecoder(ByteSpan data);
  int decode(MqContext& state);
  // The IAx procedure; nullopt for OOB.
  std::optional<std::int32_t> decode_integer(IntegerContexts& contexts);
  std::uint32_t decode_symbol_id(std::span<MqContext> contexts, unsigned code_length);
  // Raw bits in the IAx context progression, for checking coded bit strings.
  std::vector<int> decode_integer_bits(IntegerContexts& contexts, std::size_t count);

 private:
  std::uint8_t byte_at(std::size_t i) const { return i < data_.size() ? data_[i] : 0xFF; }
  void byte_in();
  ByteSpan data_;
  std::size_t bp_ = 0;
  std::uint32_t a_ = 0;
  std::uint32_t c_ = 0;
  int ct_ = 0;
};

// One segment of embedded-organisation data, as written by our encoders
// (one-byte referred-to numbers, one-byte page association).
struct ParsedSegment {
  std::uint32_t number = 0;
  std::uint8_t type = 0;
  bool retain = false;
  std::vector<std::pair<std::uint8_t, bool>> references;  // number, retain flag
  std::uint8_t page = 0;
  ByteVector data;
};
std::optional<std::vector<ParsedSegment>> parse_segments(ByteSpan bytes);
std::uint32_t read_u32_be(ByteSpan bytes, std::size_t at);

// Owned sample bytes with the image that borrows them.
struct TestImage {
  ByteVector bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  BilevelImage image() const { return {bytes, width, height}; }
  void set_black(std::uint32_t x, std::uint32_t y);
};

TestImage white_image(std::uint32_t width, std::uint32_t height);
// Every sample black with the given probability; the padding bits random too.
TestImage random_image(std::uint32_t width, std::uint32_t height, double black,
                       std::uint32_t seed);
// Draws a small glyph bitmap (rows of '#' and '.') with its top-left corner at (x, y).
void draw_glyph(TestImage& image, const std::vector<std::string>& glyph, std::uint32_t x,
                std::uint32_t y);
// A page of text-like glyphs drawn from a small alphabet of random shapes.
TestImage text_page(std::uint32_t width, std::uint32_t height, unsigned alphabet,
                    std::uint32_t seed);

}  // namespace pdfdrell::filters::testing
