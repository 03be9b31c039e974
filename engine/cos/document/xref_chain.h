// Following a file's cross-reference chain: the last section through
// startxref, older ones through /Prev, and the streams of hybrid files
// through /XRefStm, into the document's index, trailer, revisions and suspect
// numbers.
//
// Two passes. The first keeps the sections as they lie (the lazy index) and
// is abandoned at the first sign of trouble, leaving nothing behind; the
// second decodes every row into one merged map, notes inconsistencies and
// checks each entry's generation against its object header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/base/keyed_hash.h"
#include "engine/cos/document/xref.h"
#include "engine/cos/document/xref_section.h"
#include "engine/cos/error.h"
#include "engine/cos/object.h"

namespace pdfdrell::cos {

class Document;

struct XrefChain {
  // The newest section's trailer without the keys that describe the
  // cross-reference data itself (Prev, XRefStm, Type, W, Index, Filter,
  // DecodeParms, Length).
  Dictionary trailer;
  // Oldest first.
  std::vector<XrefRevision> revisions;
  XrefIndex index;
  // Always empty for the lazy form.
  std::vector<XrefSuspect> suspects;
};

// startxref is looked for in this many bytes at the end of the file.
inline constexpr std::uint64_t kStartxrefWindow = 4096;
// The 10,001st section offset stops the chain like a loop.
inline constexpr std::size_t kMaxChainSections = 10000;
// Hybrid stream entries the full pass keeps for sections naming them again.
inline constexpr std::uint64_t kMaxStoredHybridEntries = 8388608;
// Generation disagreements noted before checking stops.
inline constexpr std::size_t kMaxGenerationNotes = 256;

// Reads the chain of the document being opened (its file bytes, header shift
// and decode limit). Repairable damage appends warnings; damage the chain
// cannot get past is an error, after which the caller rebuilds the index
// from object headers.
Expected<XrefChain, CosError> read_xref_chain(const Document& document,
                                              std::vector<std::string>& warnings);
Expected<XrefChain, CosError> read_xref_chain(const XrefReaderState& state,
                                              std::vector<std::string>& warnings);

// Compares an in-file entry's generation with the object header at its
// offset (tried again shifted by the header shift). A disagreement adds the
// number to `reported` and a note; once 256 numbers were reported a closing
// note is added and the answer is false: stop checking. True otherwise.
bool check_header_generation(ByteSpan file, std::uint64_t header_shift, std::uint32_t number,
                             const XrefEntry& entry, KeyedSet<std::uint32_t>& reported,
                             std::vector<std::string>& notes);

}  // namespace pdfdrell::cos
