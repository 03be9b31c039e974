// Mapping operations and comments of joined page content back to the streams
// they came from.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/content/joined_content.h"
#include "engine/content/operation.h"
#include "engine/content/tokenizer.h"

namespace pdfdrell::content {

// The segment holding byte `offset`: an offset equal to a segment's end
// belongs to the next segment; offsets behind the last end belong to the last
// segment; 0 without segments.
std::size_t segment_of_offset(const JoinedContent& joined, std::size_t offset);

// The segments of an operation's first and last bytes; (0, 0) without segments.
std::pair<std::size_t, std::size_t> segments_of_operation(const JoinedContent& joined,
                                                          const Operation& operation);

// One pair of comment flags per segment, taken from a parse of the joined
// buffer with the segment ends as boundaries.
std::vector<SegmentCommentFlags> segment_comment_flags(const JoinedContent& joined,
                                                       const ParsedContent& parsed);

}  // namespace pdfdrell::content
