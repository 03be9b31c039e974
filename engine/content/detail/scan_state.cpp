#include "engine/content/detail/scan_state.h"

#include <algorithm>

#include "engine/cos/lexer.h"

namespace pdfdrell::content::detail {

ScanState::ScanState(ByteSpan data) noexcept
    : data_(data), reread_allowance_(static_cast<std::uint64_t>(data.size()) * 8 + (1u << 20)) {}

void ScanState::note_failed_read(std::size_t begin, std::size_t stopped) noexcept {
  if (stopped <= begin) return;
  const std::size_t consumed = stopped - begin;
  reread_allowance_ = consumed >= reread_allowance_ ? 0 : reread_allowance_ - consumed;
  if (stopped > failed_read_end_) failed_read_end_ = stopped;
}

std::size_t ScanState::skip_whitespace(std::size_t x) {
  const std::size_t n = data_.size();
  const std::size_t stop = x < n ? std::min(n, x + kLongRun) : n;
  for (std::size_t p = x; p < stop; ++p)
    if (!cos::is_whitespace(data_[p])) return p;
  if (stop >= n) return n;
  // x lies in a run of at least kLongRun bytes: its maximal run is indexed.
  if (!indexed_) index_long_runs();
  auto it = std::upper_bound(long_runs_.begin(), long_runs_.end(), x,
                             [](std::size_t v, const auto& run) { return v < run.first; });
  // The run holding x begins at or before it, so it is the one before `it`.
  return std::prev(it)->second;
}

void ScanState::index_long_runs() {
  indexed_ = true;
  const std::size_t n = data_.size();
  std::size_t p = 0;
  while (p < n) {
    if (!cos::is_whitespace(data_[p])) {
      ++p;
      continue;
    }
    const std::size_t begin = p;
    while (p < n && cos::is_whitespace(data_[p])) ++p;
    if (p - begin >= kLongRun) long_runs_.emplace_back(begin, p);
  }
}

}  // namespace pdfdrell::content::detail
