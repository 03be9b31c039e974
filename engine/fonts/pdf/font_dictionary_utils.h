// Small operations used when fonts already in a document are read back for
// editing: sub-dictionaries, width arrays, and ToUnicode CMap data turned into
// lookup structures. The ToUnicode reader itself (code_text_map.h) is built
// on these.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/cos/document.h"
#include "engine/cos/object.h"
#include "engine/fonts/cmap_tokenizer.h"
#include "engine/fonts/code_text_map.h"
#include "engine/fonts/range_index.h"

namespace pdfdrell::fonts {

// A copy of the dictionary the object resolves to (a stream's dictionary
// for a stream); nothing for another kind, a failed resolution or no object.
// Changing the copy never changes the document.
std::optional<cos::Dictionary> resolve_dictionary(const cos::Document& document,
                                                  const cos::Object* object);

// The numbers of an array (elements resolved), 0 for an element of another
// kind; empty for anything but an array.
std::vector<double> number_array(const cos::Document& document, const cos::Object* object);

// Inserts the pair, or keeps the smaller value when the key is present, so
// that the smallest value wins whatever the order of insertion.
void insert_keeping_smallest(std::map<std::uint32_t, std::uint32_t>& map, std::uint32_t key,
                             std::uint32_t value);

// At most 256 big-endian UTF-16 units of a CMap destination (an odd last
// byte is the high byte of a last unit), unpaired surrogates as U+FFFD.
inline std::string utf16_destination_text(ByteSpan bytes) { return utf16be_text(bytes); }

// A Raw token spelling a decimal number up to 4,294,967,295, with at most one
// leading plus sign; nothing for anything else.
std::optional<std::uint32_t> parse_cmap_u32(const CmapRawToken& token);

// One ToUnicode range as collected while a CMap is read; `order` is its
// sequence number, counted from 1.
using BfRangeEntry = ToUnicodeRange;

// Records a range when at least two units remain in the budget (taking two
// and the next sequence number, which stops at 4,294,967,295); false, with
// nothing changed, when the budget is spent.
bool push_bfrange_entry(std::vector<BfRangeEntry>& entries, std::uint32_t& budget,
                        std::uint32_t& sequence, std::uint32_t first, std::uint32_t last,
                        std::vector<std::uint16_t> destination);

// One piece of the code space after overlapping ranges are flattened: from
// `start` up to the next segment's start, owned by range `range` when covered.
struct CodeSegment {
  std::uint64_t start = 0;
  bool covered = false;
  std::uint32_t range = 0;  // meaningful only when covered
  friend bool operator==(const CodeSegment&, const CodeSegment&) = default;
};

// The segments of a list of (first, last) ranges; where ranges overlap the
// later one owns the codes when `later_wins`, else the earlier one. The last
// segment is the uncovered rest, starting past the highest range (possibly at
// 4,294,967,296).
std::vector<CodeSegment> flatten_code_ranges(std::span<const CodeRange> ranges, bool later_wins);

}  // namespace pdfdrell::fonts
