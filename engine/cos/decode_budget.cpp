#include "engine/cos/decode_budget.h"

#include <algorithm>
#include <utility>

#include "engine/cos/decode_parms.h"
#include "engine/cos/document/objects.h"
#include "engine/filters/chain.h"

namespace pdfdrell::cos {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::uint64_t minus(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }
std::uint64_t plus(std::uint64_t a, std::uint64_t b) { return a > kMax - b ? kMax : a + b; }
std::uint64_t times(std::uint64_t a, std::uint64_t b) {
  return b != 0 && a > kMax / b ? kMax : a * b;
}

bool is_output_limit(const filters::FilterError& e) {
  return e.kind == filters::FilterError::OutputLimit;
}

CosError output_limit(std::uint64_t limit) {
  return CosError::from_filter_error(filters::FilterError::output_limit(limit));
}

}  // namespace

DecodeBudget DecodeBudget::create(std::uint64_t limit, std::uint64_t count_limit) {
  return DecodeBudget(limit, count_limit);
}

CosError DecodeBudget::spent() {
  remaining_ = 0;
  refused_ = plus(refused_, 1);
  return output_limit(limit_);
}

Expected<BudgetedBytes, CosError> DecodeBudget::decode_with(const Stream& stream,
                                                            std::uint64_t per_call_limit,
                                                            CountedDecoder decoder) {
  const std::uint64_t r = remaining_;
  if (r == 0 && !stream.raw_bytes().empty()) return make_unexpected(spent());

  const bool call_limited = per_call_limit < r;
  const std::uint64_t limit = call_limited ? per_call_limit : r;
  auto decoded = decoder(stream, limit);
  if (decoded) {
    remaining_ = minus(r, decoded->counted);
    return BudgetedBytes{std::move(decoded->bytes), decoded->damaged};
  }
  const CountedDecodeFailure& failure = decoded.error();
  if (!is_output_limit(failure.error)) {
    remaining_ = minus(r, failure.counted);
    return make_unexpected(CosError::from_filter_error(failure.error));
  }
  if (call_limited) {
    remaining_ = minus(r, per_call_limit);
    return make_unexpected(CosError::from_filter_error(failure.error));
  }
  // A budget larger than the cap of every decode was not spent by meeting
  // that cap; refusing all later decodes of the operation would be wrong.
  if (kMaxDecodedBytes < r) {
    remaining_ = minus(r, kMaxDecodedBytes);
    return make_unexpected(CosError::from_filter_error(failure.error));
  }
  return make_unexpected(spent());
}

Expected<BudgetedBytes, CosError> DecodeBudget::decode_stream(const Document& document,
                                                              const Stream& stream,
                                                              std::uint64_t per_call_limit) {
  const DecodingStream s = stream_for_decoding(document, stream);
  return decode_with(*s, per_call_limit, &decode_counted);
}

Expected<ByteVector, CosError> DecodeBudget::decode_stream_strict(const Document& document,
                                                                 const Stream& stream) {
  const DecodingStream s = stream_for_decoding(document, stream);
  auto decoded = decode_with(*s, kMax, &decode_counted_strict);
  if (!decoded) return make_unexpected(std::move(decoded.error()));
  return std::move(decoded->bytes);
}

Expected<ByteVector, CosError> DecodeBudget::decode_stream_scaled(const Document& document,
                                                                 const Stream& stream,
                                                                 std::uint64_t per_filter_limit) {
  const std::uint64_t r = remaining_;
  if (r == 0 && !stream.raw_bytes().empty()) return make_unexpected(spent());

  const DecodingStream s = stream_for_decoding(document, stream);
  auto chain = checked_filter_chain(*s);
  if (!chain) return make_unexpected(CosError::from_filter_error(chain.error()));
  const std::uint64_t scaled =
      times(per_filter_limit, std::max<std::uint64_t>(chain->size(), 1));
  const std::uint64_t allowance = std::min(r, scaled);
  const std::uint64_t chain_allowance = std::min(allowance, kMaxDecodedBytes);

  const ByteSpan raw = s->raw_bytes();
  filters::FilterError error;
  std::uint64_t counted = 0;
  if (chain->empty()) {
    if (raw.size() <= chain_allowance) {
      remaining_ = minus(r, raw.size());
      return ByteVector(raw.begin(), raw.end());
    }
    error = filters::FilterError::output_limit(chain_allowance);
  } else {
    auto decoded = filters::decode_stream(*chain, raw, std::min(per_filter_limit, kMaxDecodedBytes),
                                          chain_allowance, /*strict=*/false,
                                          /*image_mode=*/false);
    if (decoded) {
      remaining_ = minus(r, decoded->work);
      return std::move(decoded->data);
    }
    error = std::move(decoded.error().error);
    counted = decoded.error().work;
  }
  if (!is_output_limit(error)) {
    remaining_ = minus(r, counted);
    return make_unexpected(CosError::from_filter_error(error));
  }
  if (minus(allowance, counted) > per_filter_limit) {
    remaining_ = minus(r, plus(counted, per_filter_limit));
    return make_unexpected(output_limit(per_filter_limit));
  }
  if (scaled < r) {
    remaining_ = minus(r, scaled);
    return make_unexpected(output_limit(scaled));
  }
  // As in decode_with: meeting the cap of every decode does not spend a
  // larger budget.
  if (chain_allowance < allowance) {
    remaining_ = minus(r, counted);
    return make_unexpected(CosError::from_filter_error(error));
  }
  return make_unexpected(spent());
}

std::vector<Expected<BudgetedBytes, CosError>> DecodeBudget::decode_content_streams(
    const Document& document, const Object& object) {
  std::vector<Expected<BudgetedBytes, CosError>> out;
  const SharedObject value = resolve_reference(document, object);
  if (const Array* array = value->as_array()) {
    for (const Object& element : *array) {
      const SharedObject loaded = resolve_reference(document, element);
      if (const Stream* s = loaded->as_stream()) {
        out.push_back(decode_stream(document, *s, kUnboundedDecode));
      }
    }
  } else if (const Stream* s = value->as_stream()) {
    out.push_back(decode_stream(document, *s, kUnboundedDecode));
  }
  return out;
}

std::vector<Expected<ByteVector, CosError>> DecodeBudget::decode_contents(const Document& document,
                                                                         const Object& object) {
  std::vector<Expected<ByteVector, CosError>> out;
  for (auto& result : decode_content_streams(document, object)) {
    if (result) {
      out.emplace_back(std::move(result->bytes));
    } else {
      out.emplace_back(make_unexpected(std::move(result.error())));
    }
  }
  return out;
}

}  // namespace pdfdrell::cos
