// A lookup structure over a list of code ranges, built once: sorted
// boundaries, each saying which range applies from its start up to the next
// boundary. Where ranges overlap the rule chosen at building decides.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pdfdrell::fonts {

struct CodeRange {
  std::uint32_t first;
  std::uint32_t last;
};

enum class OverlapRule : std::uint8_t { LastDefinedWins, FirstDefinedWins };

struct RangeBoundary {
  std::uint32_t start;
  std::optional<std::uint32_t> range;  // index into the range list; none: no range
  friend bool operator==(const RangeBoundary&, const RangeBoundary&) = default;
};

struct RangeIndex {
  std::vector<RangeBoundary> boundaries;

  // The range that applies to the code, if any. `range_count` guards against
  // an index that does not belong to the list it is used with.
  std::optional<std::uint32_t> find(std::uint32_t code, std::size_t range_count) const;
};

// Ranges whose last code is below the first cover nothing.
std::vector<RangeBoundary> build_range_index(std::span<const CodeRange> ranges, OverlapRule rule);

// The same sweep with 64-bit positions: a range ending at 0xFFFFFFFF gives a
// last, uncovered boundary at 0x100000000.
struct SweepBoundary {
  std::uint64_t at;
  std::optional<std::uint32_t> range;
};
std::vector<SweepBoundary> sweep_code_ranges(std::span<const CodeRange> ranges, OverlapRule rule);

}  // namespace pdfdrell::fonts
