// Splits the black pixels of a bilevel page into 8-connected components and
// collects the distinct small ones as symbols, for symbol-coded JBIG2 pages.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/bytes.h"

namespace pdfdrell::filters {

// Limits beyond which a page is left to generic coding.
inline constexpr std::size_t kMaxPageRuns = 1u << 20;
inline constexpr std::size_t kMaxPageSymbols = 65536;
inline constexpr std::uint64_t kMaxSymbolPixels = 16'777'216;
inline constexpr std::uint32_t kMaxSymbolSide = 256;

// A horizontal run of black pixels: columns [x0, x1) of one row.
struct PageRun {
  std::uint32_t row = 0;
  std::uint32_t x0 = 0;
  std::uint32_t x1 = 0;
};

// An 8-connected component: its runs are component_runs[begin, end), its box
// x0 <= x < x1, y0 <= y < y1.
struct PageComponent {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::uint32_t x0 = 0;
  std::uint32_t x1 = 0;
  std::uint32_t y0 = 0;
  std::uint32_t y1 = 0;
};

// A distinct symbol: one byte per pixel, 1 for black, rows of `width` bytes.
struct SymbolBitmap {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t count = 0;  // occurrences, saturating
};

bool operator==(const SymbolBitmap& a, const SymbolBitmap& b);

struct SymbolInstance {
  std::uint32_t symbol = 0;
  std::uint32_t component = 0;
};

struct PageSymbols {
  std::vector<PageRun> runs;                 // raster order
  std::vector<PageComponent> components;     // by first run
  std::vector<std::uint32_t> component_runs; // run indices grouped by component
  std::vector<SymbolBitmap> symbols;         // by first occurrence
  std::vector<SymbolInstance> instances;     // one per small component, in order
  std::vector<std::uint32_t> large_components;
};

// `samples` holds whole rows of ceil(width / 8) bytes with 0 bits black, as
// in BilevelImage. No result when the page is too complex for symbol coding.
std::optional<PageSymbols> find_page_symbols(ByteSpan samples, std::uint32_t width);

// Hash of size and pixels for symbol lookup tables; equal symbols hash equal.
std::uint64_t symbol_bitmap_hash(const SymbolBitmap& symbol);

// Finds identical symbols among those added so far, by their hash.
class SymbolTable {
 public:
  // The index of an identical symbol added earlier, if any.
  std::optional<std::uint32_t> find(const SymbolBitmap& symbol,
                                    const std::vector<SymbolBitmap>& symbols) const;
  // Records that symbols[index] is `symbol`.
  void add(const SymbolBitmap& symbol, std::uint32_t index);

 private:
  std::vector<std::vector<std::uint32_t>> buckets_;
  std::vector<std::uint64_t> hashes_;
  std::size_t size_ = 0;
  void grow();
};

}  // namespace pdfdrell::filters
