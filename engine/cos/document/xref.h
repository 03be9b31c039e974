// What a file's cross-reference data says about its objects: the entries, the
// sections as read, and the index a document looks objects up in.
//
// The index has two forms. The lazy form keeps each section as it lies in the
// file (a classic table's rows stay in the file's bytes, a stream's rows in
// one decoded buffer) and decodes a row only when a lookup needs it, so a
// large, well-formed file opens without per-object work. The merged form is
// one ordered map, made when the sections could not be trusted as they are
// and by the repair from object headers.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/bytes.h"

namespace pdfdrell::cos {

// One object number's entry. `None` is what a lookup answers when nothing
// lists the number; it is never stored.
struct XrefEntry {
  enum class Kind : std::uint8_t { None, Free, InFile, InObjectStream };

  Kind kind = Kind::None;
  std::uint16_t generation = 0;     // Free, InFile (0 for InObjectStream)
  std::uint32_t stream_number = 0;  // InObjectStream: the object stream's number
  std::uint32_t index = 0;          // InObjectStream: the object's index in it
  std::uint64_t offset = 0;         // InFile: the byte offset of the object header

  static constexpr XrefEntry none() noexcept { return {}; }
  static constexpr XrefEntry free(std::uint16_t generation) noexcept {
    return {Kind::Free, generation, 0, 0, 0};
  }
  static constexpr XrefEntry in_file(std::uint64_t offset, std::uint16_t generation) noexcept {
    return {Kind::InFile, generation, 0, 0, offset};
  }
  static constexpr XrefEntry in_object_stream(std::uint32_t stream_number,
                                              std::uint32_t index) noexcept {
    return {Kind::InObjectStream, 0, stream_number, index, 0};
  }

  constexpr bool is_none() const noexcept { return kind == Kind::None; }
  constexpr bool is_free() const noexcept { return kind == Kind::Free; }
  constexpr bool is_in_file() const noexcept { return kind == Kind::InFile; }
  constexpr bool is_in_object_stream() const noexcept { return kind == Kind::InObjectStream; }
  // In the file or in an object stream: the object exists.
  constexpr bool is_in_use() const noexcept { return is_in_file() || is_in_object_stream(); }

  friend constexpr bool operator==(const XrefEntry&, const XrefEntry&) = default;
};

// A run of consecutive object numbers whose rows lie at equal distances:
// row i starts at `start` + i * `row_length`.
struct XrefSubsection {
  // Offset of the first row: in the file for a table (after the row's leading
  // white space), in the decoded rows for a stream.
  std::uint64_t start = 0;
  // Measured for a table (1 for a single row); the row width for a stream.
  std::uint64_t row_length = 0;
  std::uint32_t first_number = 0;
  std::uint32_t count = 0;

  friend bool operator==(const XrefSubsection&, const XrefSubsection&) = default;
};

// One section as read without decoding its rows. Subsections ascend without
// overlapping and none is empty.
struct XrefSection {
  std::vector<XrefSubsection> subsections;
  // A stream's decoded rows; null for a table, whose rows stay in the file.
  std::shared_ptr<const ByteVector> stream_rows;
  // A stream's field widths in bytes, each 0 to 8.
  std::array<std::uint8_t, 3> widths{};
  std::uint64_t row_count = 0;
  // The highest number a row lists: for a table of a free row or an in-use
  // row with a nonzero offset; for a stream the last number of its last
  // subsection. 0 when none.
  std::uint32_t highest_number = 0;
  // Whether any row lists an object (free, or in use with a nonzero offset).
  bool lists_any = false;
  // A subsection headed as starting at object 1 was read from object 0.
  bool starts_from_zero = false;

  bool is_stream() const noexcept { return stream_rows != nullptr; }
};

// One link of the chain: the section at the chain offset and the stream its
// trailer names with /XRefStm (hybrid files), when that could be read.
struct XrefSectionPair {
  XrefSection main;
  std::optional<XrefSection> hybrid;
};

using XrefEntryMap = std::map<std::uint32_t, XrefEntry>;

// The lazy form of the index.
struct XrefLazyIndex {
  // Newest first: the section named by startxref, then each /Prev in turn.
  std::vector<XrefSectionPair> sections;
  // The largest highest_number of all main and hybrid sections.
  std::uint32_t highest_listed = 0;
  // Whether any main or hybrid section lists an object.
  bool any_listed = false;
};

// The merged form of the index.
struct XrefMergedIndex {
  std::shared_ptr<const XrefEntryMap> entries;
  // Disagreements between listed and header generations, noted while the
  // map was built; the opening copies them to the document's warnings.
  std::shared_ptr<const std::vector<std::string>> generation_notes;
};

// The cross-reference index of a document. Built once while the document is
// opened and never changed afterwards; documents share it behind a
// std::shared_ptr<const XrefIndex>.
struct XrefIndex {
  using Lazy = XrefLazyIndex;
  using Merged = XrefMergedIndex;

  std::variant<Lazy, Merged> form;

  // The merged form with an empty map and no notes (the same as empty()).
  XrefIndex();
  static XrefIndex empty() { return XrefIndex(); }
  static XrefIndex merged(XrefEntryMap entries, std::vector<std::string> generation_notes = {});
  static XrefIndex lazy(std::vector<XrefSectionPair> sections);

  const Lazy* as_lazy() const noexcept { return std::get_if<Lazy>(&form); }
  const Merged* as_merged() const noexcept { return std::get_if<Merged>(&form); }
};

// One section the chain read, for the document's list of revisions.
struct XrefRevision {
  std::uint64_t offset = 0;  // as startxref or /Prev named it, not shifted
  bool is_stream = false;
  bool shifted = false;  // read at offset + header shift after the plain offset failed

  friend bool operator==(const XrefRevision&, const XrefRevision&) = default;
};

// An object number whose cross-reference data is inconsistent.
struct XrefSuspect {
  std::uint64_t section_offset = 0;  // the chain offset of the section that listed it
  std::uint32_t object_number = 0;

  friend bool operator==(const XrefSuspect&, const XrefSuspect&) = default;
};

// The entry of `number`; the none kind when the index has nothing for it.
// The lazy form reads a table's rows from `file`. In the lazy form a free row
// of a newer section hides older ones, and a pair's /XRefStm row replaces a
// main row that is absent or free. Allocates nothing.
XrefEntry xref_lookup(const XrefIndex& index, std::uint32_t number, ByteSpan file) noexcept;

// xref_lookup over a list of sections, newest first, as the lazy form holds
// them (the chain reader looks up while it is still reading the chain).
XrefEntry xref_lookup_sections(std::span<const XrefSectionPair> sections, std::uint32_t number,
                               ByteSpan file) noexcept;

// The numbers the index holds in use (in the file or in an object stream),
// ascending without repeats.
std::vector<std::uint32_t> xref_object_numbers(const XrefIndex& index, ByteSpan file);

// The row of `number` in one section; the none kind when the section has no
// usable row for it (in-use rows at offset 0 and unknown stream row types
// included). Allocates nothing.
XrefEntry xref_section_row(const XrefSection& section, std::uint32_t number,
                           ByteSpan file) noexcept;

// Appends every number the section lists, in listing order.
void xref_section_numbers(const XrefSection& section, std::vector<std::uint32_t>& out);

}  // namespace pdfdrell::cos
