#include "engine/filters/jbig2/page_symbols.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/base/keyed_hash.h"

namespace pdfdrell::filters {

bool operator==(const SymbolBitmap& a, const SymbolBitmap& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// Keyed, as the bitmaps may come from a document's images: a file cannot be
// made of symbols that all land in one bucket.
std::uint64_t symbol_bitmap_hash(const SymbolBitmap& symbol) {
  return keyed_hash(keyed_hash(symbol.pixels),
                    (std::uint64_t{symbol.width} << 32) | std::uint64_t{symbol.height});
}

void SymbolTable::grow() {
  const std::size_t new_size = buckets_.empty() ? 1024 : buckets_.size() * 2;
  std::vector<std::vector<std::uint32_t>> next(new_size);
  for (auto& bucket : buckets_) {
    for (std::uint32_t index : bucket) next[hashes_[index] & (new_size - 1)].push_back(index);
  }
  buckets_ = std::move(next);
}

std::optional<std::uint32_t> SymbolTable::find(const SymbolBitmap& symbol,
                                               const std::vector<SymbolBitmap>& symbols) const {
  if (buckets_.empty()) return std::nullopt;
  const std::uint64_t h = symbol_bitmap_hash(symbol);
  for (std::uint32_t index : buckets_[h & (buckets_.size() - 1)]) {
    if (hashes_[index] == h && symbols[index] == symbol) return index;
  }
  return std::nullopt;
}

void SymbolTable::add(const SymbolBitmap& symbol, std::uint32_t index) {
  if (hashes_.size() <= index) hashes_.resize(static_cast<std::size_t>(index) + 1, 0);
  hashes_[index] = symbol_bitmap_hash(symbol);
  if (size_ + 1 > buckets_.size() / 2) grow();
  buckets_[hashes_[index] & (buckets_.size() - 1)].push_back(index);
  ++size_;
}

namespace {

// Runs of black (0) samples in one packed row; false when the run limit is
// hit. Scans a byte at a time: white bytes are skipped whole and the edges of
// runs are found by counting leading bits.
bool collect_row_runs(const std::uint8_t* row, std::uint32_t width, std::uint32_t y,
                      std::vector<PageRun>& runs) {
  // The first column at or after x whose sample is black (want_black) or
  // white, or width when there is none.
  auto next_edge = [row, width](std::uint32_t x, bool want_black) {
    while (x < width) {
      const unsigned byte = row[x / 8];
      const unsigned shift = x % 8;
      const unsigned wanted = (want_black ? ~byte : byte) & (0xFFu >> shift) & 0xFFu;
      if (wanted != 0) {
        x = (x & ~7u) + static_cast<std::uint32_t>(std::countl_zero(static_cast<std::uint8_t>(wanted)));
        return std::min(x, width);
      }
      x = (x & ~7u) + 8;
    }
    return width;
  };
  std::uint32_t x = 0;
  while (x < width) {
    const std::uint32_t start = next_edge(x, true);
    if (start >= width) break;
    x = next_edge(start, false);
    if (runs.size() >= kMaxPageRuns) return false;
    runs.push_back({y, start, x});
  }
  return true;
}

std::uint32_t find_root(std::vector<std::uint32_t>& parent, std::uint32_t i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

}  // namespace

std::optional<PageSymbols> find_page_symbols(ByteSpan samples, std::uint32_t width) {
  if (width == 0) return std::nullopt;
  const std::size_t row_bytes = (static_cast<std::size_t>(width) + 7) / 8;
  const std::size_t rows = samples.size() / row_bytes;
  if (rows > 0xFFFFFFFFu) return std::nullopt;

  PageSymbols page;
  // row_start[r] is the index of the first run of row r, row_start[rows] the count.
  std::vector<std::uint32_t> row_start(rows + 1, 0);
  for (std::size_t y = 0; y < rows; ++y) {
    row_start[y] = static_cast<std::uint32_t>(page.runs.size());
    if (!collect_row_runs(samples.data() + y * row_bytes, width, static_cast<std::uint32_t>(y),
                          page.runs)) {
      return std::nullopt;
    }
  }
  row_start[rows] = static_cast<std::uint32_t>(page.runs.size());
  const auto& runs = page.runs;
  const auto run_count = static_cast<std::uint32_t>(runs.size());

  // Union-find over runs; the smaller index becomes the root, so each set's
  // root is its first run in raster order.
  std::vector<std::uint32_t> parent(run_count);
  for (std::uint32_t i = 0; i < run_count; ++i) parent[i] = i;
  for (std::size_t r = 0; r + 1 < rows; ++r) {
    std::uint32_t cursor = row_start[r];
    const std::uint32_t above_end = row_start[r + 1];
    for (std::uint32_t k = row_start[r + 1]; k < row_start[r + 2]; ++k) {
      const PageRun& cur = runs[k];
      while (cursor < above_end && runs[cursor].x1 < cur.x0) ++cursor;
      // Runs that reach one column either side touch, at least at a corner.
      for (std::uint32_t i = cursor; i < above_end && runs[i].x0 <= cur.x1; ++i) {
        const std::uint32_t a = find_root(parent, i);
        const std::uint32_t b = find_root(parent, k);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
      }
    }
  }

  std::vector<std::uint32_t> component_of(run_count);
  for (std::uint32_t i = 0; i < run_count; ++i) {
    const PageRun& run = runs[i];
    const std::uint32_t root = find_root(parent, i);
    if (root == i) {
      component_of[i] = static_cast<std::uint32_t>(page.components.size());
      page.components.push_back({0, 0, run.x0, run.x1, run.row, run.row + 1});
    } else {
      component_of[i] = component_of[root];
      PageComponent& c = page.components[component_of[i]];
      c.x0 = std::min(c.x0, run.x0);
      c.x1 = std::max(c.x1, run.x1);
      c.y1 = std::max(c.y1, run.row + 1);
    }
    ++page.components[component_of[i]].end;  // counts for now
  }
  std::uint64_t next = 0;
  for (PageComponent& c : page.components) {
    const std::uint64_t count = c.end;
    c.begin = next;
    c.end = next;  // advanced while filling
    next += count;
  }
  page.component_runs.resize(run_count);
  for (std::uint32_t i = 0; i < run_count; ++i) {
    PageComponent& c = page.components[component_of[i]];
    page.component_runs[c.end++] = i;
  }

  SymbolTable table;
  std::uint64_t total_pixels = 0;
  for (std::uint32_t ci = 0; ci < page.components.size(); ++ci) {
    const PageComponent& c = page.components[ci];
    const std::uint32_t w = c.x1 - c.x0;
    const std::uint32_t h = c.y1 - c.y0;
    if (w > kMaxSymbolSide || h > kMaxSymbolSide) {
      page.large_components.push_back(ci);
      continue;
    }
    SymbolBitmap symbol;
    symbol.width = w;
    symbol.height = h;
    symbol.pixels.assign(static_cast<std::size_t>(w) * h, 0);
    for (std::uint64_t j = c.begin; j < c.end; ++j) {
      const PageRun& run = runs[page.component_runs[j]];
      std::uint8_t* row = symbol.pixels.data() + static_cast<std::size_t>(run.row - c.y0) * w;
      std::fill(row + (run.x0 - c.x0), row + (run.x1 - c.x0), std::uint8_t{1});
    }
    std::uint32_t index;
    if (auto found = table.find(symbol, page.symbols)) {
      index = *found;
      SymbolBitmap& known = page.symbols[index];
      if (known.count != 0xFFFFFFFFu) ++known.count;
    } else {
      if (page.symbols.size() >= kMaxPageSymbols ||
          total_pixels + symbol.pixels.size() > kMaxSymbolPixels) {
        return std::nullopt;
      }
      total_pixels += symbol.pixels.size();
      index = static_cast<std::uint32_t>(page.symbols.size());
      symbol.count = 1;
      table.add(symbol, index);
      page.symbols.push_back(std::move(symbol));
    }
    page.instances.push_back({index, ci});
  }
  return page;
}

}  // namespace pdfdrell::filters
