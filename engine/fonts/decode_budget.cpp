#include "engine/fonts/decode_budget.h"

#include <algorithm>

#include "engine/cos/document/objects.h"
#include "engine/cos/names.h"
#include "engine/cos/stream_decode.h"
#include "engine/filters/chain.h"

namespace pdfdrell::fonts {

namespace {

std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return a * b;
}

cos::CosError output_limit(std::uint64_t limit) {
  return cos::CosError::from_filter_error(filters::FilterError::output_limit(limit));
}

// A copy whose decode parameters are direct when they were references; the
// data buffer is shared, never copied.
cos::Stream stream_for_decoding(const cos::Document& document, const cos::Stream& stream) {
  const cos::Object* parms = stream.dict.find(cos::names::DecodeParms);
  if (!parms) return stream;
  auto resolve_dict = [&](const cos::Object& value) -> cos::Object {
    cos::SharedObject loaded = cos::resolve_reference(document, value);
    const cos::Dictionary* d = loaded->any_dictionary();
    if (!d) return cos::Object();
    cos::Dictionary direct;
    for (const cos::DictionaryEntry& e : *d) {
      // JBIG2Globals stays a reference; the font decoders never read it.
      direct.set(e.key(), e.value.is_reference() && e.key() != "JBIG2Globals"
                              ? *cos::resolve_reference(document, e.value)
                              : e.value);
    }
    return cos::Object(std::move(direct));
  };
  cos::SharedObject value = cos::resolve_reference(document, *parms);
  cos::Object resolved;
  if (const cos::Array* a = value->as_array()) {
    cos::Array elements;
    elements.reserve(std::min<std::size_t>(a->size(), filters::kMaxChainLength + 1));
    for (std::size_t i = 0; i < a->size() && i <= filters::kMaxChainLength; ++i) {
      elements.push_back(resolve_dict((*a)[i]));
    }
    resolved = cos::Object(std::move(elements));
  } else {
    resolved = resolve_dict(*value);
  }
  cos::Stream copy;
  copy.data = stream.data;
  copy.start = stream.start;
  copy.end = stream.end;
  if (const cos::Object* filter = stream.dict.find(cos::names::Filter)) {
    copy.dict.set(cos::names::Filter, *filter);
  }
  copy.dict.set(cos::names::DecodeParms, std::move(resolved));
  return copy;
}

}  // namespace

Expected<ByteVector, cos::CosError> DecodeBudget::decode_stream_scaled(
    const cos::Document& document, const cos::Stream& original, std::uint64_t per_filter) {
  const std::uint64_t r = remaining;
  if (r == 0) {
    if (!original.raw_bytes().empty()) {
      ++refused;
      return make_unexpected(output_limit(limit));
    }
  }
  cos::Stream stream = stream_for_decoding(document, original);
  auto chain = cos::checked_filter_chain(stream);
  if (!chain) return make_unexpected(cos::CosError::from_filter_error(chain.error()));
  const std::uint64_t scaled =
      saturating_mul(per_filter, std::max<std::uint64_t>(chain->size(), 1));
  const std::uint64_t allowance = std::min(r, scaled);
  const std::uint64_t chain_allowance = std::min(allowance, cos::kMaxDecodedBytes);

  ByteSpan raw = stream.raw_bytes();
  if (chain->empty()) {
    if (raw.size() > chain_allowance) {
      // Nothing was decoded: only the refusal is told.
      return make_unexpected(output_limit(chain_allowance));
    }
    remaining = saturating_sub(r, raw.size());
    return ByteVector(raw.begin(), raw.end());
  }

  const std::uint64_t stage_limit = std::min(per_filter, cos::kMaxDecodedBytes);
  auto decoded = filters::decode_stream(*chain, raw, stage_limit, chain_allowance,
                                        /*strict=*/false, /*image_mode=*/false);
  if (decoded) {
    remaining = saturating_sub(r, decoded->work);
    return std::move(decoded->data);
  }
  const filters::FilterError& error = decoded.error().error;
  const std::uint64_t counted = decoded.error().work;
  if (error.kind != filters::FilterError::OutputLimit) {
    remaining = saturating_sub(r, counted);
    return make_unexpected(cos::CosError::from_filter_error(error));
  }
  const std::uint64_t left = saturating_sub(allowance, counted);
  if (left > per_filter) {
    std::uint64_t charged = counted + per_filter < counted ? std::numeric_limits<std::uint64_t>::max()
                                                           : counted + per_filter;
    remaining = saturating_sub(r, charged);
    return make_unexpected(output_limit(per_filter));
  }
  if (scaled < r) {
    remaining = r - scaled;
    return make_unexpected(output_limit(scaled));
  }
  remaining = 0;
  ++refused;
  return make_unexpected(output_limit(limit));
}

std::optional<ByteVector> decode_font_stream(FontStreamContext& context, const cos::Stream& stream,
                                             std::uint64_t per_filter) {
  const std::uint64_t refused_before = context.budget.refused;
  auto bytes = context.budget.decode_stream_scaled(context.document, stream, per_filter);
  if (context.budget.refused > refused_before) context.budget_refused = true;
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace pdfdrell::fonts
