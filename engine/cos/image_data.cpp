#include "engine/cos/image_data.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "engine/cos/document/cache.h"
#include "engine/cos/decode_parms.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/names.h"
#include "engine/filters/ccitt.h"
#include "engine/filters/chain.h"
#include "engine/filters/jbig2.h"

namespace pdfdrell::cos {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kMaxSize = 4294967295;
constexpr std::uint64_t kAllowancePerByte = 8192;
constexpr std::uint64_t kAllowanceBase = 17179869184;  // 16 GiB

std::uint64_t plus(std::uint64_t a, std::uint64_t b) { return a > kMax - b ? kMax : a + b; }
std::uint64_t times(std::uint64_t a, std::uint64_t b) {
  return b != 0 && a > kMax / b ? kMax : a * b;
}

// An Integer, or a finite whole Real.
std::optional<std::int64_t> whole_number(const Dictionary& dict, std::string_view key) {
  return dict.find_integer(key);
}

// A dimension from 0 to 4294967295.
std::optional<std::uint32_t> image_size(const Dictionary& dict, std::string_view key) {
  auto n = whole_number(dict, key);
  if (!n || *n < 0 || static_cast<std::uint64_t>(*n) > kMaxSize) return std::nullopt;
  return static_cast<std::uint32_t>(*n);
}

CosError decode_error(std::string_view text) { return CosError::decode(std::string(text)); }

CosError budget_spent() { return CosError::from_filter_error(filters::FilterError::budget_spent()); }

filters::CcittParams ccitt_params(const FaxParams& p) {
  filters::CcittParams out;
  out.k = p.k;
  out.columns = p.columns;
  out.rows = p.rows;
  out.end_of_line = p.end_of_line;
  out.encoded_byte_align = p.encoded_byte_align;
  out.end_of_block = p.end_of_block;
  out.black_is_1 = p.black_is_1;
  return out;
}

bool is_general(const FilterKind& kind) { return kind.is_chain_decodable(); }

// The filter service undoes a predictor over every row the data hold; an
// image has only /Height rows, and what follows them is not image data.
void keep_image_rows(ByteVector& bytes, const FilterChainSpecs& chain, std::uint32_t height) {
  if (chain.empty()) return;
  const filters::FilterParams& p = chain.back().params;
  if (p.predictor < 2 || p.colors < 1 || p.bits_per_component < 1 || p.columns < 1) return;
  const std::uint64_t bits = times(times(static_cast<std::uint64_t>(p.colors),
                                         static_cast<std::uint64_t>(p.bits_per_component)),
                                   static_cast<std::uint64_t>(p.columns));
  const std::uint64_t row = bits / 8 + (bits % 8 != 0 ? 1 : 0);
  const std::uint64_t keep = times(row, height);
  if (keep < bytes.size()) bytes.resize(static_cast<std::size_t>(keep));
}

// A failed decode that the budget stopped is counted as a refusal when the
// engine could otherwise have decoded it.
CosError refused(ImageBudget& budget, const Stream& stream, CosError error) {
  if (budget.remaining == 0 && is_decodable_chain(stream)) budget.refused = plus(budget.refused, 1);
  return error;
}

Expected<ByteVector, CosError> decode_jbig2_image(ImageBudget& budget, const Document& document,
                                                  const Stream& s, const FilterChainSpecs& chain,
                                                  std::optional<std::uint32_t> height,
                                                  std::uint64_t limit) {
  const auto width = image_size(s.dict, names::Width);
  if (!width || !height) return make_unexpected(decode_error(kJbig2SizeError));
  std::optional<SharedBytes> globals;
  std::optional<PrefixBytes> data;
  if (budget.remaining > 0) {
    auto g = jbig2_globals(document, s, budget);
    if (!g) return make_unexpected(std::move(g.error()));
    globals = std::move(*g);
    if (budget.remaining > 0) {
      auto d = decode_filter_prefix(s, limit, chain, chain.size() - 1, budget);
      if (!d) return make_unexpected(std::move(d.error()));
      data.emplace(std::move(*d));
    }
  }
  std::optional<ByteSpan> globals_span;
  if (globals) globals_span = ByteSpan(**globals);
  auto image = filters::decode_jbig2(data ? data->bytes() : ByteSpan(), globals_span, *width,
                                     *height, limit, budget.remaining);
  if (!image) return make_unexpected(CosError::from_filter_error(image.error()));
  return std::move(*image);
}

Expected<ByteVector, CosError> decode_fax_image(ImageBudget& budget, const Stream& s,
                                                const FilterChainSpecs& chain,
                                                const FaxParams& fax,
                                                std::optional<std::uint32_t> height,
                                                std::uint64_t limit) {
  const auto width = whole_number(s.dict, names::Width);
  if (!width || *width != fax.columns) return make_unexpected(decode_error(kFaxWidthError));
  const std::uint64_t columns = fax.columns > 0 ? static_cast<std::uint64_t>(fax.columns) : 0;
  const std::uint64_t row_bytes = std::max<std::uint64_t>(columns / 8 + (columns % 8 != 0), 1);
  const std::uint32_t rows =
      height ? static_cast<std::uint32_t>(std::min<std::uint64_t>(*height, limit / row_bytes)) : 0;
  auto coded = decode_filter_prefix(s, limit, chain, chain.size() - 1, budget);
  if (!coded) return make_unexpected(std::move(coded.error()));
  auto image = filters::decode_ccitt(coded->bytes(), ccitt_params(fax), rows, budget.remaining);
  if (!image) return make_unexpected(CosError::from_filter_error(image.error()));
  return std::move(*image);
}

Expected<ByteVector, CosError> decode_image(ImageBudget& budget, const Document& document,
                                            const Stream& s, std::uint64_t limit) {
  auto chain = checked_filter_chain(s);
  if (!chain) return make_unexpected(CosError::from_filter_error(chain.error()));
  const std::optional<std::uint32_t> height = image_size(s.dict, names::Height);
  if (!chain->empty() && chain->back().kind == FilterKind::Jbig2) {
    return decode_jbig2_image(budget, document, s, *chain, height, limit);
  }
  if (auto fax = read_decode_parms(document, s)) {
    return decode_fax_image(budget, s, *chain, *fax, height, limit);
  }
  auto bytes = decode_stream_charged(s, limit, budget);
  if (bytes && height) keep_image_rows(*bytes, *chain, *height);
  return bytes;
}

}  // namespace

Expected<ByteVector, CosError> decode_image_data(ImageBudget& budget, const Document& document,
                                                 const Stream& stream, std::uint64_t limit) {
  limit = std::min(limit, kMaxDecodedBytes);
  const DecodingStream s = resolve_decode_parms(document, stream);
  auto bytes = decode_image(budget, document, *s, limit);
  if (!bytes) return make_unexpected(refused(budget, stream, std::move(bytes.error())));
  return charge_image_data(budget, stream, std::move(*bytes));
}

Expected<ByteVector, CosError> decode_stream_resolved(ImageBudget& budget,
                                                      const Document& document,
                                                      const Stream& stream, std::uint64_t limit) {
  const DecodingStream s = resolve_decode_parms(document, stream);
  auto bytes = decode_stream_charged(*s, limit, budget);
  if (!bytes) return make_unexpected(refused(budget, stream, std::move(bytes.error())));
  const FilterChainSpecs chain = stream_filter_chain(stream);
  if (std::all_of(chain.begin(), chain.end(), [](const FilterSpec& f) { return is_general(f.kind); })) {
    return charge_image_data(budget, stream, std::move(*bytes));
  }
  return bytes;
}

Expected<ByteVector, CosError> decode_stream_charged(const Stream& stream, std::uint64_t limit,
                                                     ImageBudget& budget) {
  auto chain = checked_filter_chain(stream);
  if (!chain) return make_unexpected(CosError::from_filter_error(chain.error()));
  auto bytes = filters::decode_stream_charged(*chain, stream.raw_bytes(),
                                              std::min(limit, kMaxDecodedBytes), budget.remaining,
                                              /*strict=*/false);
  if (!bytes) return make_unexpected(CosError::from_filter_error(bytes.error()));
  return std::move(*bytes);
}

Expected<ByteVector, CosError> charge_image_data(ImageBudget& budget, const Stream& stream,
                                                 ByteVector bytes) {
  if (!is_decodable_chain(stream)) return bytes;
  const FilterChainSpecs chain = stream_filter_chain(stream);
  if (!chain.empty() && chain.back().kind == FilterKind::Jbig2) return bytes;
  const std::uint64_t bits = times(bytes.size(), 8);
  std::uint64_t pixels = 0;
  const auto width = whole_number(stream.dict, names::Width);
  const auto height = whole_number(stream.dict, names::Height);
  if (width && height && *width >= 0 && *height >= 0) {
    pixels = times(static_cast<std::uint64_t>(*width), static_cast<std::uint64_t>(*height));
  }
  const std::uint64_t charge = std::min(bits, pixels);
  if (budget.remaining < charge) {
    budget.remaining = 0;
    budget.refused = plus(budget.refused, 1);
    return make_unexpected(budget_spent());
  }
  budget.remaining -= charge;
  return bytes;
}

Expected<std::optional<SharedBytes>, CosError> jbig2_globals(const Document& document,
                                                             const Stream& stream,
                                                             ImageBudget& budget) {
  const Dictionary parms = last_filter_parms(document, stream.dict);
  const Object* value = parms.find(names::JBIG2Globals);
  if (!value) return std::optional<SharedBytes>();

  // A replaced globals object may differ from the file's: never cached.
  std::optional<std::uint32_t> cache_key;
  if (auto id = value->as_reference(); id && !document.find_entry(id->number)) {
    cache_key = id->number;
  }
  if (cache_key && document.jbig2_globals_cache) {
    if (auto cache = document.jbig2_globals_cache->lock()) {
      if (auto hit = (*cache)->find(*cache_key); hit != (*cache)->end()) {
        return std::optional<SharedBytes>(hit->second);
      }
    }
  }

  const SharedObject loaded = resolve_reference(document, *value);
  const Stream* globals = loaded->as_stream();
  if (!globals) return std::optional<SharedBytes>();
  const DecodingStream g = resolve_decode_parms(document, *globals);
  auto bytes = decode_stream_charged(*g, kJbig2GlobalsLimit, budget);
  if (!bytes) {
    const CosError& e = bytes.error();
    const std::string why = e.kind() == CosError::Kind::Decode ? e.detail() : e.message();
    return make_unexpected(CosError::decode("the JBIG2 globals can't be read: " + why));
  }
  bytes->shrink_to_fit();
  auto shared = std::make_shared<const ByteVector>(std::move(*bytes));

  if (cache_key && !g.is_owned() && document.jbig2_globals_cache) {
    if (auto cache = document.jbig2_globals_cache->lock()) {
      std::uint64_t total = shared->size();
      for (const auto& [number, cached] : **cache) total = plus(total, cached->size());
      if (total <= kJbig2GlobalsCacheBytes) (**cache)[*cache_key] = shared;
    }
  }
  return std::optional<SharedBytes>(std::move(shared));
}

Expected<PrefixBytes, CosError> decode_filter_prefix(const Stream& stream, std::uint64_t limit,
                                                     const FilterChainSpecs& chain,
                                                     std::size_t count, ImageBudget& budget) {
  if (count == 0) return PrefixBytes::borrow(stream.raw_bytes());
  const std::span<const FilterSpec> steps(chain.data(), std::min(count, chain.size()));
  auto bytes = filters::decode_stream_charged(steps, stream.raw_bytes(),
                                              std::min(limit, kMaxDecodedBytes), budget.remaining,
                                              /*strict=*/false);
  if (!bytes) return make_unexpected(CosError::from_filter_error(bytes.error()));
  return PrefixBytes::own(std::move(*bytes));
}

ImageBudget Document::decode_allowance() const {
  DocumentFork walk = fork();
  std::uint64_t streams = 0;
  for (std::uint32_t number : object_table_numbers()) {
    auto loaded = load_object_cached(walk, number, generation_of(number));
    if (loaded && (*loaded)->is_stream()) {
      streams = plus(streams, (*loaded)->stream().raw_bytes().size());
    }
  }
  const std::uint64_t total = plus(streams, file().size());
  return ImageBudget{plus(times(total, kAllowancePerByte), kAllowanceBase), 0};
}

}  // namespace pdfdrell::cos
