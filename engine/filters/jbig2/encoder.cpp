#include "engine/filters/jbig2/encoder.h"

#include <algorithm>
#include <limits>

#include "engine/filters/jbig2/generic_region.h"
#include "engine/filters/jbig2/mq_encoder.h"
#include "engine/filters/jbig2/symbol_coding.h"

namespace pdfdrell::filters {

namespace {

constexpr std::uint32_t kNoNumber = std::numeric_limits<std::uint32_t>::max();

bool by_height_then_width(const SymbolBitmap* a, const SymbolBitmap* b) {
  return a->height != b->height ? a->height < b->height : a->width < b->width;
}

const GlobalSymbolEntry* global_entry(const GlobalSymbolMap* globals, std::size_t symbol) {
  if (!globals || symbol >= globals->entries.size() || !globals->entries[symbol].present) {
    return nullptr;
  }
  return &globals->entries[symbol];
}

// The components no text region draws, as one generic region at their box.
ByteVector left_over_region(const PageSymbols& page, const std::vector<std::uint32_t>& left) {
  std::uint32_t bx0 = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t by0 = bx0;
  std::uint32_t bx1 = 0;
  std::uint32_t by1 = 0;
  for (std::uint32_t ci : left) {
    const PageComponent& c = page.components[ci];
    bx0 = std::min(bx0, c.x0);
    by0 = std::min(by0, c.y0);
    bx1 = std::max(bx1, c.x1);
    by1 = std::max(by1, c.y1);
  }
  const std::uint32_t w = bx1 - bx0;
  const std::uint32_t h = by1 - by0;
  const std::size_t row_bytes = (static_cast<std::size_t>(w) + 7) / 8;
  ByteVector bits(row_bytes * h, 0);
  for (std::uint32_t ci : left) {
    const PageComponent& c = page.components[ci];
    for (std::uint64_t j = c.begin; j < c.end; ++j) {
      const PageRun& run = page.runs[page.component_runs[j]];
      std::uint8_t* row = bits.data() + static_cast<std::size_t>(run.row - by0) * row_bytes;
      for (std::uint32_t x = run.x0 - bx0; x < run.x1 - bx0; ++x) {
        row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (0x80u >> (x % 8)));
      }
    }
  }
  MqEncoder coder;
  std::vector<MqContext> contexts(kGenericContextCount, 0);
  encode_generic_bitmap(
      coder, contexts, w, h,
      [&](std::uint32_t y, std::span<std::uint8_t> row) {
        unpack_bilevel_row(bits.data() + row_bytes * y, row, /*invert=*/false);
      },
      /*typical_prediction=*/true);
  const ByteVector codestream = mq_flush(std::move(coder));
  return generic_region_segment_data(w, h, bx0, by0, codestream);
}

// The shortest text region of the group over the strip settings.
std::optional<ByteVector> best_text_region(std::vector<TextInstance>& group,
                                           std::uint64_t symbol_count, std::uint32_t width) {
  std::uint32_t top = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t bottom = 0;
  for (const TextInstance& i : group) {
    top = std::min(top, i.y + 1 - i.height);
    bottom = std::max(bottom, i.y);
  }
  const std::uint32_t height = bottom - top + 1;
  std::optional<ByteVector> best;
  for (unsigned log_strips = 0; log_strips <= 3; ++log_strips) {
    auto region = encode_jbig2_text_region(group, symbol_count, width, top, height, log_strips);
    if (region && (!best || region->size() < best->size())) best = std::move(region);
  }
  return best;
}

// Whether threshold 2 can give a page different from threshold 1: only when
// some symbol that threshold 1 makes local occurs once.
bool has_single_local(const PageSymbols& page, const GlobalSymbolMap* globals) {
  for (std::size_t s = 0; s < page.symbols.size(); ++s) {
    if (!global_entry(globals, s) && page.symbols[s].count < 2) return true;
  }
  return false;
}

std::optional<ByteVector> shortest_symbol_page(const PageSymbols& page, std::uint32_t width,
                                               std::uint32_t height,
                                               const GlobalSymbolMap* globals) {
  std::optional<ByteVector> best = encode_jbig2_symbol_page(page, width, height, 1, globals);
  // Threshold 2 repeats threshold 1 exactly when no local symbol occurs once.
  if (has_single_local(page, globals)) {
    auto second = encode_jbig2_symbol_page(page, width, height, 2, globals);
    if (second && (!best || second->size() < best->size())) best = std::move(second);
  }
  return best;
}

}  // namespace

std::optional<ByteVector> encode_jbig2_symbol_page(const PageSymbols& page, std::uint32_t width,
                                                   std::uint32_t height, std::uint32_t threshold,
                                                   const GlobalSymbolMap* globals) {
  const std::uint64_t global_count = globals ? globals->global_count : 0;

  std::vector<const SymbolBitmap*> local;
  std::vector<std::uint32_t> local_index;  // page symbol of each local symbol
  for (std::size_t s = 0; s < page.symbols.size(); ++s) {
    if (!global_entry(globals, s) && page.symbols[s].count >= threshold) {
      local.push_back(&page.symbols[s]);
      local_index.push_back(static_cast<std::uint32_t>(s));
    }
  }
  const std::uint64_t total = global_count + local.size();
  if (total < 2 || total > kMaxPageSymbolRefs) return std::nullopt;

  std::vector<std::size_t> order(local.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return by_height_then_width(local[a], local[b]);
  });
  std::vector<std::uint32_t> number(page.symbols.size(), kNoNumber);
  for (std::size_t k = 0; k < order.size(); ++k) {
    number[local_index[order[k]]] = static_cast<std::uint32_t>(global_count + k);
  }
  for (std::size_t s = 0; s < page.symbols.size(); ++s) {
    if (const GlobalSymbolEntry* g = global_entry(globals, s)) number[s] = g->id;
  }

  std::vector<TextInstance> instances;
  std::vector<std::uint32_t> left = page.large_components;
  bool uses_global = false;
  for (const SymbolInstance& inst : page.instances) {
    const PageComponent& c = page.components[inst.component];
    const std::uint32_t id = number[inst.symbol];
    if (id == kNoNumber) {
      left.push_back(inst.component);
      continue;
    }
    if (id < global_count) uses_global = true;
    instances.push_back({id, c.x0, c.y1 - 1, c.x1 - c.x0, c.y1 - c.y0});
  }
  if (globals && !uses_global) return std::nullopt;

  std::optional<ByteVector> dictionary;
  if (!local.empty()) {
    std::vector<const SymbolBitmap*> sorted;
    sorted.reserve(order.size());
    for (std::size_t k : order) sorted.push_back(local[k]);
    dictionary = encode_jbig2_symbol_dictionary(std::span<const SymbolBitmap* const>(sorted));
    if (!dictionary) return std::nullopt;
  }

  std::stable_sort(instances.begin(), instances.end(),
                   [](const TextInstance& a, const TextInstance& b) {
                     return a.y != b.y ? a.y < b.y : a.x < b.x;
                   });
  std::vector<ByteVector> regions;
  for (std::size_t start = 0; start < instances.size(); start += kMaxTextRegionInstances) {
    const std::size_t end = std::min(instances.size(), start + kMaxTextRegionInstances);
    std::vector<TextInstance> group(instances.begin() + static_cast<std::ptrdiff_t>(start),
                                    instances.begin() + static_cast<std::ptrdiff_t>(end));
    auto region = best_text_region(group, total, width);
    if (!region) return std::nullopt;
    regions.push_back(std::move(*region));
  }

  ByteVector out;
  std::uint32_t next = globals ? 1 : 0;
  write_jbig2_segment(out, 1, next++, kJbig2PageInformation, {}, false,
                      page_information_data(width, height));
  std::uint32_t dictionary_number = 0;
  if (dictionary) {
    dictionary_number = next++;
    write_jbig2_segment(out, 1, dictionary_number, kJbig2SymbolDictionary, {}, true, *dictionary);
  }
  for (std::size_t r = 0; r < regions.size(); ++r) {
    // Dictionaries stay needed until the last region that uses them.
    const bool retain = r + 1 < regions.size();
    std::vector<Jbig2Reference> refs;
    if (globals) refs.push_back({0, retain});
    if (dictionary) refs.push_back({static_cast<std::uint8_t>(dictionary_number), retain});
    write_jbig2_segment(out, 1, next++, kJbig2ImmediateLosslessTextRegion, refs, false,
                        regions[r]);
  }
  if (!left.empty()) {
    write_jbig2_segment(out, 1, next++, kJbig2ImmediateLosslessGenericRegion, {}, false,
                        left_over_region(page, left));
  }
  return out;
}

Expected<ByteVector, FilterError> encode_jbig2_generic(const BilevelImage& image) {
  auto generic = encode_jbig2_generic_page(image);
  if (!generic) return make_unexpected(generic.error());
  const std::size_t used = static_cast<std::size_t>(image.height) * ((image.width + 7) / 8);
  const auto page = find_page_symbols(image.data.first(used), image.width);
  if (!page) return generic;
  auto symbol_page = shortest_symbol_page(*page, image.width, image.height, nullptr);
  if (symbol_page && symbol_page->size() < generic->size()) return std::move(*symbol_page);
  return generic;
}

Expected<std::optional<Jbig2SharedEncoding>, FilterError> encode_jbig2_with_globals(
    std::span<const BilevelImage> images) {
  for (const BilevelImage& image : images) {
    auto checked = check_jbig2_image(image);
    if (!checked) return make_unexpected(checked.error());
  }
  auto analyse = [](const BilevelImage& image) {
    const std::size_t used = static_cast<std::size_t>(image.height) * ((image.width + 7) / 8);
    return find_page_symbols(image.data.first(used), image.width);
  };

  // Candidates: distinct symbols over all images, with the number of images
  // each occurs on.
  std::vector<SymbolBitmap> candidates;
  std::vector<std::uint32_t> image_counts;
  SymbolTable table;
  std::uint64_t candidate_pixels = 0;
  for (const BilevelImage& image : images) {
    auto page = analyse(image);
    if (!page) continue;
    for (SymbolBitmap& symbol : page->symbols) {
      if (auto found = table.find(symbol, candidates)) {
        ++image_counts[*found];
        continue;
      }
      if (candidates.size() >= kMaxPageSymbols ||
          candidate_pixels + symbol.pixels.size() > kMaxSymbolPixels) {
        continue;
      }
      candidate_pixels += symbol.pixels.size();
      const auto index = static_cast<std::uint32_t>(candidates.size());
      table.add(symbol, index);
      candidates.push_back(std::move(symbol));
      image_counts.push_back(1);
    }
  }

  std::vector<std::uint32_t> shared;
  for (std::uint32_t c = 0; c < candidates.size(); ++c) {
    if (image_counts[c] >= 2) shared.push_back(c);
  }
  if (shared.size() < 2) return std::optional<Jbig2SharedEncoding>{};
  std::stable_sort(shared.begin(), shared.end(), [&](std::uint32_t a, std::uint32_t b) {
    return image_counts[a] > image_counts[b];
  });
  if (shared.size() > kMaxGlobalSymbols) shared.resize(kMaxGlobalSymbols);
  std::stable_sort(shared.begin(), shared.end(), [&](std::uint32_t a, std::uint32_t b) {
    return by_height_then_width(&candidates[a], &candidates[b]);
  });

  std::vector<std::uint32_t> global_number(candidates.size(), kNoNumber);
  std::vector<const SymbolBitmap*> dictionary_symbols;
  dictionary_symbols.reserve(shared.size());
  for (std::size_t k = 0; k < shared.size(); ++k) {
    global_number[shared[k]] = static_cast<std::uint32_t>(k);
    dictionary_symbols.push_back(&candidates[shared[k]]);
  }
  auto dictionary =
      encode_jbig2_symbol_dictionary(std::span<const SymbolBitmap* const>(dictionary_symbols));
  if (!dictionary) return std::optional<Jbig2SharedEncoding>{};

  Jbig2SharedEncoding result;
  write_jbig2_segment(result.globals, 0, 0, kJbig2SymbolDictionary, {}, true, *dictionary);
  for (const BilevelImage& image : images) {
    auto page = analyse(image);
    if (!page) {
      result.pages.emplace_back();
      continue;
    }
    GlobalSymbolMap map;
    map.global_count = static_cast<std::uint32_t>(shared.size());
    map.entries.resize(page->symbols.size());
    for (std::size_t s = 0; s < page->symbols.size(); ++s) {
      if (auto found = table.find(page->symbols[s], candidates)) {
        if (global_number[*found] != kNoNumber) map.entries[s] = {true, global_number[*found]};
      }
    }
    result.pages.push_back(shortest_symbol_page(*page, image.width, image.height, &map));
  }
  return std::optional<Jbig2SharedEncoding>{std::move(result)};
}

}  // namespace pdfdrell::filters
