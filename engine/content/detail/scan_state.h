// What one pass over a content buffer remembers between its reads, so that
// damaged content cannot make the pass read the same bytes again and again:
// a failed operand is retried one byte further on (an unclosed "[" read to
// the end of the buffer, then the "[" behind it, and so on), a dropped inline
// image's search for "EI" may end inside the bytes its dictionary went
// through, and an inline image's length rules may step over the same long run
// of white space for every image in front of it.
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

  // Notes a read of an operand or inline-image value that failed after going
  // through [begin, stopped); the pass then goes on behind `begin`.
  void note_failed_read(std::size_t begin, std::size_t stopped) noexcept;

  // Whether an array, dictionary or string starting at p is to be read. A
  // pass may re-read eight times its buffer plus 1 MiB; once that is spent, a
  // container that starts inside the bytes of an earlier failed read is taken
  // as failed without being read, so no byte is gone through again.
  bool may_read_container(std::size_t p) const noexcept {
    return reread_allowance_ > 0 || p >= failed_read_end_;
  }

  // The first offset at or after `x` that is not a white-space byte, or the
  // buffer length.
  std::size_t skip_whitespace(std::size_t x);

 private:
  // Runs at least this long are looked up instead of stepped over.
  static constexpr std::size_t kLongRun = 256;

  void index_long_runs();

  ByteSpan data_;
  std::uint64_t reread_allowance_;
  std::size_t failed_read_end_ = 0;
  bool indexed_ = false;
  // Maximal runs of white space of kLongRun bytes or more, ascending.
  std::vector<std::pair<std::size_t, std::size_t>> long_runs_;
};

}  // namespace pdfdrell::content::detail
