#include "engine/filters/chain.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "engine/filters/ascii.h"
#include "engine/filters/flate.h"
#include "engine/filters/lzw.h"
#include "engine/filters/predictor.h"
#include "engine/filters/run_length.h"

namespace pdfdrell::filters {
namespace {

constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();

std::uint64_t add_sat(std::uint64_t a, std::uint64_t b) { return a > kMax64 - b ? kMax64 : a + b; }
std::uint64_t mul_sat(std::uint64_t a, std::uint64_t k) { return a > kMax64 / k ? kMax64 : a * k; }
std::uint64_t sub_floor(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

DecodeFailure failure(FilterError error, std::uint64_t work) { return {std::move(error), work}; }

}  // namespace

Expected<void, FilterError> check_filter_chain(FilterChain chain) {
  if (chain.size() > kMaxChainLength) {
    return make_unexpected(
        FilterError::unsupported("a chain of " + std::to_string(chain.size()) + " filters"));
  }
  for (const FilterSpec& spec : chain) {
    if (!spec.kind.is_chain_decodable()) {
      return make_unexpected(FilterError::unsupported(std::string(spec.kind.canonical_name())));
    }
  }
  return {};
}

Expected<DecodeOutput, DecodeFailure> decode_stream(FilterChain chain, ByteSpan data,
                                                    std::uint64_t limit,
                                                    std::optional<std::uint64_t> allowance,
                                                    bool strict, bool image_mode) {
  if (auto checked = check_filter_chain(chain); !checked) {
    return make_unexpected(failure(std::move(checked.error()), 0));
  }
  DecodeOutput result;
  if (chain.empty()) {
    result.data.assign(data.begin(), data.end());
    return result;
  }

  ByteVector owned;  // the current data once a stage has run
  ByteSpan current = data;
  std::uint64_t& work = result.work;
  auto remaining = [&] {
    return allowance ? sub_floor(*allowance, work) : kMax64;
  };

  for (const FilterSpec& spec : chain) {
    const std::uint64_t length = current.size();
    std::uint64_t stage_remaining = remaining();
    StageOutcome stage;
    switch (spec.kind.variant()) {
      case FilterKind::Flate: {
        FlateRetry retry;
        if (image_mode) {
          const std::uint64_t before = stage_remaining;
          const std::uint64_t charge = mul_sat(length, 2);
          if (allowance && before < charge) {
            return make_unexpected(failure(FilterError::budget_spent(), work));
          }
          work = add_sat(work, charge);
          stage_remaining = remaining();
          const std::uint64_t retry_cost = mul_sat(length, 4);
          if (!allowance) {
            retry.limit = limit;
          } else if (before >= retry_cost) {
            retry.limit = std::min(limit, before - retry_cost);
          }
        } else {
          retry.limit = std::min(limit, stage_remaining);
        }
        stage = flate_decode(current, std::min(limit, stage_remaining), retry);
        if (image_mode && retry.attempted) work = add_sat(work, mul_sat(length, 2));
        break;
      }
      case FilterKind::Lzw:
        stage = lzw_decode(current, std::min(limit, stage_remaining), spec.params.early_change);
        break;
      case FilterKind::AsciiHex:
        stage = ascii_hex_decode(current, std::min(limit, stage_remaining));
        break;
      case FilterKind::Ascii85:
        stage = ascii85_decode(current, std::min(limit, stage_remaining));
        break;
      case FilterKind::RunLength:
        stage = run_length_decode(current, std::min(limit, stage_remaining));
        break;
      default:
        // check_filter_chain let only the five decodable kinds through.
        return make_unexpected(failure(
            FilterError::unsupported(std::string(spec.kind.canonical_name())), work));
    }
    work = add_sat(add_sat(work, stage.output.size()), stage.extra_work);
    if (spec.kind == FilterKind::Flate || spec.kind == FilterKind::Lzw) {
      stage = apply_stage_predictor(std::move(stage), spec.params, spec.kind.canonical_name());
    }

    if (stage.error) {
      switch (stage.error->kind) {
        case FilterError::Corrupt:
          if (strict) return make_unexpected(failure(std::move(*stage.error), work));
          result.damaged = true;
          break;
        case FilterError::OutputLimit:
          return make_unexpected(failure(FilterError::output_limit(limit), work));
        case FilterError::Unsupported:
        case FilterError::BudgetSpent:
          return make_unexpected(failure(std::move(*stage.error), work));
      }
    }
    // The previous stage's buffer goes as soon as this one has its own.
    owned = std::move(stage.output);
    current = owned;
  }
  result.data = std::move(owned);
  return result;
}

Expected<ByteVector, FilterError> decode_stream_complete(FilterChain chain, ByteSpan data,
                                                         std::uint64_t limit) {
  auto decoded = decode_stream(chain, data, limit, std::nullopt, /*strict=*/true,
                               /*image_mode=*/false);
  if (!decoded) return make_unexpected(std::move(decoded.error().error));
  return std::move(decoded->data);
}

Expected<ByteVector, FilterError> decode_stream_charged(FilterChain chain, ByteSpan data,
                                                        std::uint64_t limit,
                                                        std::uint64_t& allowance, bool strict) {
  if (auto checked = check_filter_chain(chain); !checked) {
    return make_unexpected(std::move(checked.error()));
  }
  auto spent = [&allowance] {
    allowance = 0;
    return make_unexpected(FilterError::budget_spent());
  };
  if (allowance < data.size()) return spent();
  allowance -= data.size();
  if (chain.empty()) {
    if (data.size() > limit) return make_unexpected(FilterError::output_limit(limit));
    return ByteVector(data.begin(), data.end());
  }

  auto decoded = decode_stream(chain, data, limit, allowance, strict, /*image_mode=*/true);
  if (decoded) {
    if (decoded->work > allowance) return spent();
    allowance -= decoded->work;
    return std::move(decoded->data);
  }
  DecodeFailure& failed = decoded.error();
  const std::uint64_t w = failed.work;
  switch (failed.error.kind) {
    case FilterError::OutputLimit:
      // The limit stopped the decode only when the allowance had room beyond it.
      if (limit < sub_floor(allowance, w)) {
        allowance -= w + limit;
        return make_unexpected(std::move(failed.error));
      }
      return spent();
    case FilterError::Corrupt:
    case FilterError::Unsupported:
      if (w > allowance) return spent();
      allowance -= w;
      return make_unexpected(std::move(failed.error));
    case FilterError::BudgetSpent:
      return spent();
  }
  return spent();
}

}  // namespace pdfdrell::filters
