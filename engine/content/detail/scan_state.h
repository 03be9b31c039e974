// What one pass over a content buffer remembers between its reads, so that
// damaged content cannot make the pass read the same bytes again and again:
// a failed operand is retried one byte further on, and an inline image's
// length rules may step over the same long run of white space for every
// image in front of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/base/bytes.h"

namespace pdfdrell::content::detail {

class ScanState {
 public:
  explicit ScanState(ByteSpan data) noexcept;

  // Charges the bytes a failed read went through before the pass retries
  // behind its first byte. A pass may re-read eight times its buffer plus
  // 1 MiB; once that is spent (false) a failed read skips everything it went
  // through, as an over-long number always does.
  bool allow_reread(std::size_t consumed) noexcept;

  // The first offset at or after `x` that is not a white-space byte, or the
  // buffer length.
  std::size_t skip_whitespace(std::size_t x);

 private:
  // Runs at least this long are looked up instead of stepped over.
  static constexpr std::size_t kLongRun = 256;

  void index_long_runs();

  ByteSpan data_;
  std::uint64_t reread_allowance_;
  bool indexed_ = false;
  // Maximal runs of white space of kLongRun bytes or more, ascending.
  std::vector<std::pair<std::size_t, std::size_t>> long_runs_;
};

}  // namespace pdfdrell::content::detail
