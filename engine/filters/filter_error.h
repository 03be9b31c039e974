// The error of every filter operation and what one stage hands to the chain.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/bytes.h"

namespace pdfdrell::filters {

struct FilterError {
  enum Kind : std::uint8_t { Corrupt, OutputLimit, Unsupported, BudgetSpent };

  Kind kind = Corrupt;
  std::string filter;       // Corrupt: canonical name of the filter concerned
  std::string detail;       // Corrupt: what was wrong
  std::uint64_t limit = 0;  // OutputLimit: the byte limit that was passed
  std::string text;         // Unsupported: what was refused

  static FilterError corrupt(std::string_view filter, std::string detail);
  static FilterError output_limit(std::uint64_t limit);
  static FilterError unsupported(std::string text);
  static FilterError budget_spent();

  // The sentence the user sees (same as filter_error_text).
  std::string message() const;

  friend bool operator==(const FilterError&, const FilterError&) = default;
};

std::string filter_error_text(const FilterError& error);

// One stage codec's result. On failure `output` holds what was decoded before
// the damage (nothing for OutputLimit and BudgetSpent).
struct StageOutcome {
  ByteVector output;
  std::optional<FilterError> error;
  // Bytes decoded and then thrown away; still counted as work.
  std::uint64_t extra_work = 0;

  bool ok() const { return !error.has_value(); }
};

}  // namespace pdfdrell::filters
