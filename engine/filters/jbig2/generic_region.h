// JBIG2 segments in the embedded organisation of PDF streams (no file header,
// no end-of-page, end-of-stripe or end-of-file segments) and generic-region
// coding with template 0 and the nominal adaptive pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/filters/jbig2/bilevel_image.h"
#include "engine/filters/filter_error.h"
#include "engine/filters/jbig2/mq_encoder.h"

namespace pdfdrell::filters {

// Segment types we write.
inline constexpr std::uint8_t kJbig2SymbolDictionary = 0;
inline constexpr std::uint8_t kJbig2ImmediateLosslessTextRegion = 7;
inline constexpr std::uint8_t kJbig2ImmediateLosslessGenericRegion = 39;
inline constexpr std::uint8_t kJbig2PageInformation = 48;

// Generic coding keeps one state per 16-bit context.
inline constexpr std::size_t kGenericContextCount = 65536;

// The neighbourhood that codes the typical-prediction bit of template 0, in
// the context numbering of encode_generic_bitmap.
inline constexpr std::uint32_t kGenericTypicalContext = 0x9B25;

// Largest image the encoders take, in pixels.
inline constexpr std::uint64_t kJbig2MaxPixels = 268'435'456;

// Bytes the image uses, or the error that makes it unfit for encoding.
Expected<std::size_t, FilterError> check_jbig2_image(const BilevelImage& image);

// Fills `row` (the bitmap's width) with the JBIG2 pixel values, 1 for black,
// of bitmap row `y`. Called once per row, top to bottom.
using GenericRowSource = std::function<void(std::uint32_t y, std::span<std::uint8_t> row)>;

// Codes the rows of a bitmap into `e` with the given 65,536 context states;
// neither starts nor flushes the coder.
void encode_generic_bitmap(MqEncoder& e, std::span<MqContext> contexts, std::uint32_t width,
                           std::uint32_t height, const GenericRowSource& rows,
                           bool typical_prediction);

// Fills `row` with the pixel values of one packed row (most significant bit
// first); with `invert`, a 0 bit is a black pixel as in PDF image samples.
void unpack_bilevel_row(const std::uint8_t* bits, std::span<std::uint8_t> row, bool invert);

// The whole image as one generic region: page information and an immediate
// lossless generic region.
Expected<ByteVector, FilterError> encode_jbig2_generic_page(const BilevelImage& image);

struct Jbig2Reference {
  std::uint8_t segment = 0;
  bool retain = false;
};

// Appends one segment; at most the first four references are written, as one
// byte each, so referred-to segment numbers stay below 256.
void write_jbig2_segment(ByteVector& out, std::uint8_t page, std::uint32_t number,
                         std::uint8_t type, std::span<const Jbig2Reference> references,
                         bool retain, ByteSpan data);

void write_region_segment_info(ByteVector& out, std::uint32_t width, std::uint32_t height,
                               std::uint32_t x, std::uint32_t y);

ByteVector generic_region_segment_data(std::uint32_t width, std::uint32_t height,
                                       std::uint32_t x, std::uint32_t y, ByteSpan codestream);

// The adaptive pixels (3, -1), (-3, -1), (2, -2), (-2, -2) as signed bytes.
void write_nominal_at_pixels(ByteVector& out);

// The 19 bytes of a page information segment for an unstriped page.
ByteVector page_information_data(std::uint32_t width, std::uint32_t height);

void append_u32_be(ByteVector& out, std::uint32_t v);

}  // namespace pdfdrell::filters
