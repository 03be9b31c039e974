// Symbol dictionary and text region segment data: arithmetic coding only, no
// refinement and no aggregation.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/filters/jbig2/page_symbols.h"

namespace pdfdrell::filters {

// One placed symbol. (x, y) is the page position of its bottom-left pixel.
struct TextInstance {
  std::uint32_t id = 0;  // among all symbols of the referred-to dictionaries
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Data of a symbol dictionary segment exporting every symbol, in the order
// given (by height, then width, so that height classes are contiguous). Reads
// only pixels, width and height. Nothing when a coded value does not fit.
std::optional<ByteVector> encode_jbig2_symbol_dictionary(std::span<const SymbolBitmap> symbols);
// The same for symbols held elsewhere, so that callers need not copy pixels.
std::optional<ByteVector> encode_jbig2_symbol_dictionary(
    std::span<const SymbolBitmap* const> symbols);

// The number of bits of a symbol identifier among `symbol_count` symbols.
unsigned symbol_code_length(std::uint64_t symbol_count);

// Data of a text region segment at (0, top) of the given size, placing the
// instances in strips of 2^log_strips rows. Sorts `instances` in place, stably,
// by strip and column. Nothing when a limit or a coded value does not fit.
std::optional<ByteVector> encode_jbig2_text_region(std::vector<TextInstance>& instances,
                                                   std::uint64_t symbol_count,
                                                   std::uint32_t width, std::uint32_t top,
                                                   std::uint32_t height, unsigned log_strips);

}  // namespace pdfdrell::filters
