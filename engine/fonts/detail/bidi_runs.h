// Unicode bidirectional reordering (UAX #9) of one row into direction runs.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace pdfdrell::fonts::detail {

struct BidiRun {
  std::size_t begin;  // byte range of the row's UTF-8 text
  std::size_t end;
  bool right_to_left;  // odd embedding level
};

// The paragraph level of rules P2 and P3: the first L, R or AL character
// outside isolates decides, a paragraph separator ends the search, and 0
// without a strong character.
int paragraph_level(std::string_view text);

// The row as one paragraph and one line: maximal runs of one level in visual
// order, left to right. Bytes that are not well-formed UTF-8 count as U+FFFD.
std::vector<BidiRun> visual_runs(std::string_view text);

}  // namespace pdfdrell::fonts::detail
