// The end of every written file: the cross-reference section (a classic table
// with its trailer, or a cross-reference stream whose dictionary is the
// trailer), the startxref line and %%EOF; and the trailer /ID a written file
// gets when it has none.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/cos/document/xref.h"
#include "engine/cos/object.h"

namespace pdfdrell::cos {

// The entries of one section, by object number. A whole-document write adds
// them in ascending order, which costs nothing more than a push; any other
// order is sorted once when the section is written. Setting a number twice
// keeps the later entry. Offsets are those the file names: the position in
// the output plus the caller's base. The none kind is never set.
class XrefEntries {
 public:
  void set(std::uint32_t number, XrefEntry entry);
  void reserve(std::size_t n) { rows_.reserve(n); }
  bool contains(std::uint32_t number) const;
  const XrefEntry* find(std::uint32_t number) const;
  std::size_t size() const;
  bool empty() const { return rows_.empty(); }
  // Ascending by number, one entry per number.
  std::span<const std::pair<std::uint32_t, XrefEntry>> sorted() const;

 private:
  void normalise() const;

  mutable std::vector<std::pair<std::uint32_t, XrefEntry>> rows_;
  mutable bool sorted_ = true;
};

// "xref\n" and the rows. A complete file gets entry 0 (free, generation 65535)
// in front; an update lists only what it was given, "0 0\n" when nothing.
// Only free and in-file entries belong in a table.
void write_xref_table(const XrefEntries& entries, bool complete_file, ByteVector& out);
void write_trailer_keyword(ByteVector& out);
// "\nstartxref\n", the offset, "\n%%EOF\n".
void write_startxref(std::uint64_t offset, ByteVector& out);

// A whole cross-reference stream object numbered `stream_number`, then the
// startxref line. The trailer becomes the stream's dictionary; "Size" in the
// caller's trailer is set to stream_number + 1. A trailer without "Prev" is a
// complete file and gets entry 0 unless the entries hold it. `entries` gains
// the stream's own row.
void write_xref_stream(ByteVector& out, std::uint64_t base_offset, Dictionary& trailer,
                       XrefEntries& entries, std::uint32_t stream_number);

// [X X]: one identifier derived from sampled content, twice.
Object content_file_id(ByteSpan bytes, std::uint64_t seed);
// Leaves a two-element "ID" array alone; anything else is replaced by
// content_file_id(bytes, seed).
void ensure_file_id(Dictionary& trailer, std::uint64_t seed, ByteSpan bytes);
// A new identifier string: from `source` when given (deterministic), else from
// a random value drawn for each call.
Object fresh_file_id(const std::optional<std::array<std::uint8_t, 16>>& source, std::uint64_t value,
                     ByteSpan bytes);

}  // namespace pdfdrell::cos
