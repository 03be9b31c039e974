// The JBIG2 encoders the rest of the engine calls: the shortest coding of one
// bilevel image, and several images sharing one global symbol dictionary.
// Both give data for JBIG2Decode streams in the embedded organisation.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/filters/jbig2/bilevel_image.h"
#include "engine/filters/filter_error.h"
#include "engine/filters/jbig2/page_symbols.h"

namespace pdfdrell::filters {

inline constexpr std::uint32_t kMaxPageSymbolRefs = 32767;
inline constexpr std::size_t kMaxTextRegionInstances = 10000;
inline constexpr std::size_t kMaxGlobalSymbols = 16383;

// What a page coder knows of a global dictionary, by the page's symbol index.
struct GlobalSymbolEntry {
  bool present = false;
  std::uint32_t id = 0;  // number in the global dictionary
};
struct GlobalSymbolMap {
  std::vector<GlobalSymbolEntry> entries;  // a symbol beyond the list is absent
  std::uint32_t global_count = 0;
};

// The shortest of the generic page and the symbol-coded pages of the image;
// the result needs no JBIG2Globals. Fails only for an unfit image.
Expected<ByteVector, FilterError> encode_jbig2_generic(const BilevelImage& image);

// One symbol-coded page: symbols occurring at least `threshold` times become
// local symbols, the rest of the page goes into a generic region. With
// `globals`, the page refers to the global dictionary as segment 0. Nothing
// when the page cannot be coded with symbols this way.
std::optional<ByteVector> encode_jbig2_symbol_page(const PageSymbols& page, std::uint32_t width,
                                                   std::uint32_t height, std::uint32_t threshold,
                                                   const GlobalSymbolMap* globals);

struct Jbig2SharedEncoding {
  ByteVector globals;                       // data of the JBIG2Globals stream
  std::vector<std::optional<ByteVector>> pages;  // one per image, in order
};

// Codes the images against one dictionary of the symbols that occur on at
// least two of them. Nothing when no such dictionary is worth building; an
// image without a page is left to the caller's other coding.
Expected<std::optional<Jbig2SharedEncoding>, FilterError> encode_jbig2_with_globals(
    std::span<const BilevelImage> images);

}  // namespace pdfdrell::filters
