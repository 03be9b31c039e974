#include "engine/fonts/range_index.h"

#include <algorithm>
#include <set>

namespace pdfdrell::fonts {

std::optional<std::uint32_t> RangeIndex::find(std::uint32_t code, std::size_t range_count) const {
  auto after = std::upper_bound(
      boundaries.begin(), boundaries.end(), code,
      [](std::uint32_t c, const RangeBoundary& b) { return c < b.start; });
  if (after == boundaries.begin()) return std::nullopt;
  const RangeBoundary& b = *std::prev(after);
  if (!b.range || *b.range >= range_count) return std::nullopt;
  return b.range;
}

std::vector<RangeBoundary> build_range_index(std::span<const CodeRange> ranges,
                                             OverlapRule rule) {
  std::vector<RangeBoundary> boundaries;
  for (const SweepBoundary& b : sweep_code_ranges(ranges, rule)) {
    if (b.at > 0xFFFFFFFFu) break;
    boundaries.push_back({static_cast<std::uint32_t>(b.at), b.range});
  }
  return boundaries;
}

std::vector<SweepBoundary> sweep_code_ranges(std::span<const CodeRange> ranges, OverlapRule rule) {
  // Events at 64-bit positions: a range ending at 0xFFFFFFFF ends past it.
  struct Event {
    std::uint64_t at;
    bool opens;
    std::uint32_t range;
  };
  std::vector<Event> events;
  events.reserve(ranges.size() * 2);
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (ranges[i].last < ranges[i].first) continue;
    events.push_back({ranges[i].first, true, static_cast<std::uint32_t>(i)});
    events.push_back({std::uint64_t{ranges[i].last} + 1, false, static_cast<std::uint32_t>(i)});
  }
  std::sort(events.begin(), events.end(),
            [](const Event& a, const Event& b) { return a.at < b.at; });

  std::vector<SweepBoundary> boundaries;
  std::set<std::uint32_t> open;
  std::size_t i = 0;
  while (i < events.size()) {
    std::uint64_t at = events[i].at;
    for (; i < events.size() && events[i].at == at; ++i) {
      if (events[i].opens) {
        open.insert(events[i].range);
      } else {
        open.erase(events[i].range);
      }
    }
    std::optional<std::uint32_t> winner;
    if (!open.empty()) {
      winner = rule == OverlapRule::LastDefinedWins ? *open.rbegin() : *open.begin();
    }
    if (!boundaries.empty() && boundaries.back().range == winner) continue;
    boundaries.push_back({at, winner});
  }
  return boundaries;
}

}  // namespace pdfdrell::fonts
