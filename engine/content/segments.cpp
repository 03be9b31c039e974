#include "engine/content/segments.h"

#include <algorithm>

namespace pdfdrell::content {

std::size_t segment_of_offset(const JoinedContent& joined, std::size_t offset) {
  const std::vector<std::size_t>& ends = joined.segment_ends;
  if (ends.empty()) return 0;
  const auto at_or_below = static_cast<std::size_t>(
      std::upper_bound(ends.begin(), ends.end(), offset) - ends.begin());
  return std::min(at_or_below, ends.size() - 1);
}

std::pair<std::size_t, std::size_t> segments_of_operation(const JoinedContent& joined,
                                                          const Operation& operation) {
  if (joined.segment_ends.empty()) return {0, 0};
  return {segment_of_offset(joined, operation.start),
          segment_of_offset(joined, std::max<std::size_t>(operation.end, 1) - 1)};
}

std::vector<SegmentCommentFlags> segment_comment_flags(const JoinedContent& joined,
                                                       const ParsedContent& parsed) {
  std::vector<SegmentCommentFlags> flags = parsed.comment_flags;
  if (flags.size() < joined.segment_ends.size()) flags.resize(joined.segment_ends.size());
  return flags;
}

}  // namespace pdfdrell::content
