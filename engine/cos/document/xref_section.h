// Reading one cross-reference section at a byte offset: a classic table
// ("xref", rows, "trailer") or a cross-reference stream (/Type /XRef).
//
// Two readers of the same syntax. read_xref_section is the light one: it
// validates the section and records where its rows lie without decoding
// them, and declines (without an error) what it cannot record that way.
// merge_xref_section decodes every row into a map and notes doubtful numbers;
// it reads what the light reader declines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/cos/document/xref.h"
#include "engine/cos/error.h"
#include "engine/cos/object.h"

namespace pdfdrell::cos {

// What the section readers need of the document being opened.
struct XrefReaderState {
  ByteSpan file;
  // Where "%PDF-" stands; offsets that fail are tried again shifted by it.
  std::uint64_t header_shift = 0;
  // Bounds the decoding of cross-reference streams.
  std::uint64_t decode_limit = 1073741824;
};

// A section's trailer: the dictionary after "trailer", or a stream's own.
struct XrefTrailer {
  Dictionary trailer;
  bool is_stream = false;
};

struct LazyXrefSection {
  XrefSection section;
  Dictionary trailer;
  bool is_stream = false;
};

// Limits of the light reader; beyond them a section is read by merging.
inline constexpr std::uint64_t kLazyRowLimit = 2000000;
inline constexpr std::uint64_t kLazyStreamBytesLimit = 67108864;
// Rows a table subsection header may announce.
inline constexpr std::int64_t kMaxSubsectionRows = 10000000;
// Rows a merged stream section may decode, and the rows a whole chain may
// list when it is read fully.
inline constexpr std::uint64_t kMaxMergedStreamRows = 8388607;
inline constexpr std::uint64_t kMaxChainRows = 8388607;

// The section at `offset`; nothing when it is valid as far as read but cannot
// be kept lazily (irregular row spacing, overlapping or descending
// subsections, in-use rows at offset 0, unknown row types, over the limits).
Expected<std::optional<LazyXrefSection>, CosError> read_xref_section(const XrefReaderState& state,
                                                                     std::uint64_t offset);

// Reads every row of the section at `offset` into `entries`: a number already
// there keeps its entry (and becomes suspect when the rows differ). Numbers
// with doubtful rows go to `suspects`; `row_counter` rises by one per row
// (saturating). Rows read once the counter has passed kMaxChainRows are
// checked but not stored: the chain is refused then anyway, and a hostile
// table must not fill memory first. On failure the map and lists keep what
// was merged before it.
Expected<XrefTrailer, CosError> merge_xref_section(const XrefReaderState& state,
                                                   std::uint64_t offset, XrefEntryMap& entries,
                                                   std::vector<std::uint32_t>& suspects,
                                                   std::uint64_t& row_counter,
                                                   std::vector<std::string>& warnings);

}  // namespace pdfdrell::cos
