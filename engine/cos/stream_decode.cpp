#include "engine/cos/stream_decode.h"

#include <algorithm>
#include <optional>
#include <span>

#include "engine/cos/names.h"
#include "engine/filters/chain.h"
#include "engine/filters/flate.h"

namespace pdfdrell::cos {

CosError CosError::from_filter_error(const filters::FilterError& error) {
  return CosError::decode(filters::filter_error_text(error));
}

namespace {

std::int64_t number_or(const Dictionary* parms, std::string_view key, std::int64_t fallback) {
  if (!parms) return fallback;
  return parms->find_integer(key).value_or(fallback);
}

FilterSpec spec_for(std::string_view name, const Dictionary* parms) {
  FilterSpec spec{FilterKind::from_name(name)};
  spec.params.predictor = number_or(parms, names::Predictor, 1);
  spec.params.colors = number_or(parms, names::Colors, 1);
  spec.params.bits_per_component = number_or(parms, names::BitsPerComponent, 8);
  spec.params.columns = number_or(parms, names::Columns, 1);
  spec.params.early_change = number_or(parms, names::EarlyChange, 1);
  return spec;
}

// The parameter dictionary of chain position `i`, if any.
const Dictionary* parms_at(const Object* decode_parms, std::size_t i) {
  if (!decode_parms) return nullptr;
  if (const Dictionary* d = decode_parms->as_dictionary()) return i == 0 ? d : nullptr;
  if (const Array* a = decode_parms->as_array()) {
    if (i >= a->size()) return nullptr;
    const Object& element = (*a)[i];
    if (element.is_dictionary() || element.is_stream()) return element.any_dictionary();
  }
  return nullptr;
}

bool filter_has_valid_form(const Dictionary& dict) {
  const Object* filter = dict.find(names::Filter);
  if (!filter || filter->is_null() || filter->is_name()) return true;
  if (const Array* a = filter->as_array()) {
    return std::all_of(a->begin(), a->end(), [](const Object& o) { return o.is_name(); });
  }
  return false;
}

filters::FilterError bad_filter_form() {
  return filters::FilterError::unsupported("/Filter is not a name or an array of names");
}

struct DecodeRequest {
  bool strict = false;
  bool first_only = false;
  bool counted = false;  // the limit is also the chain's allowance
};

Expected<DecodedData, CountedDecodeFailure> run_decode(const Stream& stream, std::uint64_t limit,
                                                       DecodeRequest request) {
  auto chain = checked_filter_chain(stream);
  if (!chain) return make_unexpected(CountedDecodeFailure{std::move(chain.error()), 0});
  limit = std::min(limit, kMaxDecodedBytes);
  const ByteSpan raw = stream.raw_bytes();
  if (chain->empty()) {
    if (raw.size() > limit) {
      return make_unexpected(CountedDecodeFailure{filters::FilterError::output_limit(limit), 0});
    }
    return DecodedData{ByteVector(raw.begin(), raw.end()), false, raw.size()};
  }
  std::span<const FilterSpec> steps(*chain);
  if (request.first_only) steps = steps.first(1);
  auto decoded = filters::decode_stream(
      steps, raw, limit, request.counted ? std::optional<std::uint64_t>(limit) : std::nullopt,
      request.strict, /*image_mode=*/false);
  if (!decoded) {
    return make_unexpected(
        CountedDecodeFailure{std::move(decoded.error().error), decoded.error().work});
  }
  return DecodedData{std::move(decoded->data), decoded->damaged, decoded->work};
}

Expected<ByteVector, CosError> decode_bytes(const Stream& stream, std::uint64_t limit,
                                            DecodeRequest request) {
  auto decoded = run_decode(stream, limit, request);
  if (!decoded) return make_unexpected(CosError::from_filter_error(decoded.error().error));
  return std::move(decoded->bytes);
}

}  // namespace

FilterChainSpecs stream_filter_chain(const Stream& stream) {
  FilterChainSpecs chain;
  const Object* filter = stream.dict.find(names::Filter);
  if (!filter) return chain;
  const Object* decode_parms = stream.dict.find(names::DecodeParms);
  std::size_t position = 0;
  auto add = [&](std::string_view name) {
    if (name != names::Crypt) chain.push_back(spec_for(name, parms_at(decode_parms, position)));
    ++position;
  };
  if (auto name = filter->as_name()) {
    add(*name);
  } else if (const Array* a = filter->as_array()) {
    for (const Object& element : *a)
      if (auto name = element.as_name()) add(*name);
  }
  return chain;
}

Expected<FilterChainSpecs, filters::FilterError> checked_filter_chain(const Stream& stream) {
  if (!filter_has_valid_form(stream.dict)) return make_unexpected(bad_filter_form());
  return stream_filter_chain(stream);
}

bool is_decodable_chain(const Stream& stream) {
  auto chain = checked_filter_chain(stream);
  if (!chain) return false;
  for (std::size_t i = 0; i < chain->size(); ++i) {
    const FilterKind& kind = (*chain)[i].kind;
    if (kind.is_chain_decodable()) continue;
    const bool last = i + 1 == chain->size();
    if (last && (kind == FilterKind::Jbig2 || kind == FilterKind::CcittFax)) continue;
    return false;
  }
  return true;
}

Expected<ByteVector, CosError> decode_stream_data(const Stream& stream, std::uint64_t limit) {
  return decode_bytes(stream, limit, {});
}

Expected<ByteVector, CosError> decode_stream_data_strict(const Stream& stream,
                                                         std::uint64_t limit) {
  return decode_bytes(stream, limit, {.strict = true});
}

Expected<ByteVector, CosError> decode_first_filter(const Stream& stream, std::uint64_t limit) {
  return decode_bytes(stream, limit, {.strict = true, .first_only = true});
}

Expected<DecodedData, CountedDecodeFailure> decode_counted(const Stream& stream,
                                                           std::uint64_t limit) {
  return run_decode(stream, limit, {.counted = true});
}

Expected<DecodedData, CountedDecodeFailure> decode_counted_strict(const Stream& stream,
                                                                  std::uint64_t limit) {
  return run_decode(stream, limit, {.strict = true, .counted = true});
}

Stream make_flate_stream(Dictionary dict, ByteSpan bytes) {
  dict.set(names::Filter, Object(names::FlateDecode));
  dict.remove(names::DecodeParms);
  return Stream::make(std::move(dict), filters::flate_encode(bytes));
}

}  // namespace pdfdrell::cos
