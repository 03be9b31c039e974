#include "engine/filters/jbig2/symbol_coding.h"

#include <algorithm>
#include <limits>

#include "engine/filters/jbig2/generic_region.h"
#include "engine/filters/jbig2/mq_encoder.h"

namespace pdfdrell::filters {

namespace {

std::optional<std::int32_t> fit_i32(std::int64_t v) {
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(v);
}

}  // namespace

unsigned symbol_code_length(std::uint64_t symbol_count) {
  unsigned n = 0;
  while (n < 63 && (std::uint64_t{1} << n) < symbol_count) ++n;
  return n;
}

std::optional<ByteVector> encode_jbig2_symbol_dictionary(std::span<const SymbolBitmap> symbols) {
  std::vector<const SymbolBitmap*> pointers;
  pointers.reserve(symbols.size());
  for (const SymbolBitmap& s : symbols) pointers.push_back(&s);
  return encode_jbig2_symbol_dictionary(std::span<const SymbolBitmap* const>(pointers));
}

std::optional<ByteVector> encode_jbig2_symbol_dictionary(
    std::span<const SymbolBitmap* const> symbols) {
  const std::uint64_t count = symbols.size();
  // Every symbol is exported in one run, whose length IAEX codes as a signed value.
  if (count > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    return std::nullopt;
  }
  ByteVector data;
  data.push_back(0);  // flags: arithmetic, no aggregation, template 0, contexts not kept
  data.push_back(0);
  write_nominal_at_pixels(data);
  append_u32_be(data, static_cast<std::uint32_t>(count));  // exported
  append_u32_be(data, static_cast<std::uint32_t>(count));  // new

  MqEncoder coder;
  std::vector<MqContext> generic(kGenericContextCount, 0);
  IntegerContexts iadh{};
  IntegerContexts iadw{};
  IntegerContexts iaex{};
  std::int64_t previous_height = 0;
  std::size_t i = 0;
  while (i < symbols.size()) {
    const std::uint32_t class_height = symbols[i]->height;
    auto dh = fit_i32(std::int64_t{class_height} - previous_height);
    if (!dh) return std::nullopt;
    encode_jbig2_integer(iadh, coder, *dh);
    previous_height = class_height;
    std::int64_t previous_width = 0;
    for (; i < symbols.size() && symbols[i]->height == class_height; ++i) {
      const SymbolBitmap& symbol = *symbols[i];
      auto dw = fit_i32(std::int64_t{symbol.width} - previous_width);
      if (!dw) return std::nullopt;
      encode_jbig2_integer(iadw, coder, *dw);
      previous_width = symbol.width;
      const std::uint8_t* pixels = symbol.pixels.data();
      const std::size_t stride = symbol.width;
      encode_generic_bitmap(
          coder, generic, symbol.width, class_height,
          [pixels, stride](std::uint32_t y, std::span<std::uint8_t> row) {
            std::copy_n(pixels + y * stride, row.size(), row.begin());
          },
          /*typical_prediction=*/false);
    }
    encode_jbig2_integer(iadw, coder, std::nullopt);  // end of the height class
  }
  // Export flags as alternating run lengths, starting with the skipped ones.
  encode_jbig2_integer(iaex, coder, 0);
  encode_jbig2_integer(iaex, coder, static_cast<std::int32_t>(count));
  const ByteVector codestream = mq_flush(std::move(coder));
  data.insert(data.end(), codestream.begin(), codestream.end());
  return data;
}

std::optional<ByteVector> encode_jbig2_text_region(std::vector<TextInstance>& instances,
                                                   std::uint64_t symbol_count,
                                                   std::uint32_t width, std::uint32_t top,
                                                   std::uint32_t height, unsigned log_strips) {
  if (log_strips > 3 || instances.size() > 0xFFFFFFFFull ||
      symbol_count > (std::uint64_t{1} << 31)) {
    return std::nullopt;
  }
  for (const TextInstance& inst : instances) {
    if (inst.id >= symbol_count) return std::nullopt;
  }
  const std::uint32_t strips = 1u << log_strips;
  auto t_of = [top](const TextInstance& i) { return i.y >= top ? i.y - top : 0; };
  std::stable_sort(instances.begin(), instances.end(),
                   [&](const TextInstance& a, const TextInstance& b) {
                     const std::uint32_t sa = t_of(a) >> log_strips;
                     const std::uint32_t sb = t_of(b) >> log_strips;
                     return sa != sb ? sa < sb : a.x < b.x;
                   });

  ByteVector data;
  write_region_segment_info(data, width, height, 0, top);
  const std::uint16_t flags = static_cast<std::uint16_t>(log_strips << 2);
  data.push_back(static_cast<std::uint8_t>(flags >> 8));
  data.push_back(static_cast<std::uint8_t>(flags));
  append_u32_be(data, static_cast<std::uint32_t>(instances.size()));

  const unsigned code_length = symbol_code_length(symbol_count);
  MqEncoder coder;
  IntegerContexts iadt{};
  IntegerContexts iafs{};
  IntegerContexts iads{};
  IntegerContexts iait{};
  std::vector<MqContext> iaid(std::size_t{1} << code_length, 0);

  encode_jbig2_integer(iadt, coder, 0);  // the initial STRIPT
  std::int64_t strip_t = 0;
  std::int64_t first_s = 0;
  std::size_t i = 0;
  while (i < instances.size()) {
    const std::uint32_t strip = t_of(instances[i]) >> log_strips;
    const std::int64_t strip_start = std::int64_t{strip} * strips;
    auto dt = fit_i32((strip_start - strip_t) / strips);
    if (!dt) return std::nullopt;
    encode_jbig2_integer(iadt, coder, *dt);
    strip_t = strip_start;
    std::int64_t cur_s = 0;
    bool first = true;
    for (; i < instances.size() && (t_of(instances[i]) >> log_strips) == strip; ++i) {
      const TextInstance& inst = instances[i];
      if (first) {
        auto dfs = fit_i32(std::int64_t{inst.x} - first_s);
        if (!dfs) return std::nullopt;
        encode_jbig2_integer(iafs, coder, *dfs);
        first_s = inst.x;
        first = false;
      } else {
        auto ds = fit_i32(std::int64_t{inst.x} - cur_s);
        if (!ds) return std::nullopt;
        encode_jbig2_integer(iads, coder, *ds);
      }
      if (strips > 1) {
        encode_jbig2_integer(iait, coder, static_cast<std::int32_t>(t_of(inst) - strip_t));
      }
      encode_symbol_id(iaid, coder, inst.id, code_length);
      // The next instance is placed relative to this one's right edge.
      cur_s = std::int64_t{inst.x} + inst.width - 1;
    }
    encode_jbig2_integer(iads, coder, std::nullopt);  // end of the strip
  }
  const ByteVector codestream = mq_flush(std::move(coder));
  data.insert(data.end(), codestream.begin(), codestream.end());
  return data;
}

}  // namespace pdfdrell::filters
