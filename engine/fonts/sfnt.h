// A TrueType or OpenType font program read just far enough to find its tables
// by tag and to walk its character map. The view does not own the program:
// the bytes must outlive it, as a string_view's characters do.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"

namespace pdfdrell::fonts {

using TableTag = std::uint32_t;

constexpr TableTag table_tag(std::string_view four) {
  return (TableTag(static_cast<unsigned char>(four[0])) << 24) |
         (TableTag(static_cast<unsigned char>(four[1])) << 16) |
         (TableTag(static_cast<unsigned char>(four[2])) << 8) |
         TableTag(static_cast<unsigned char>(four[3]));
}

// Why a program could not be read as a font. The texts reach users as they are.
struct SfntError {
  enum class Kind { OutOfBounds, InvalidVersion };
  Kind kind;
  std::uint32_t version = 0;  // the first four bytes, for InvalidVersion
};
// "An offset was out of bounds" or "Invalid sfnt version 0x{version:08X}".
std::string message(const SfntError& error);

struct CharmapEntry {
  char32_t character;
  std::uint32_t glyph;
  friend bool operator==(const CharmapEntry&, const CharmapEntry&) = default;
};

// The one character-map subtable the font answers with: a Unicode one when
// the font has it (the full-range form preferred), else a Windows symbol one.
// Only formats 4 and 12 are walked and looked up.
class Charmap {
 public:
  Charmap(ByteSpan subtable, std::uint16_t platform, std::uint16_t encoding,
          std::uint16_t format)
      : subtable_(subtable), platform_(platform), encoding_(encoding), format_(format) {}

  std::uint16_t format() const { return format_; }
  std::uint16_t platform() const { return platform_; }
  std::uint16_t encoding() const { return encoding_; }
  bool is_symbol() const { return platform_ == 3 && encoding_ == 0; }

  // The glyph of a character, 0 when unmapped.
  std::uint32_t glyph_of(char32_t c) const;

  // Calls `visit` for each mapped character in ascending order, every
  // character once, until it returns false. Overlapping or unsorted ranges of
  // a damaged map are skipped where they go backwards, which also bounds the
  // walk to one visit per code point. Returns false when `visit` stopped it.
  bool walk(const std::function<bool(CharmapEntry)>& visit) const;

 private:
  ByteSpan subtable_;
  std::uint16_t platform_;
  std::uint16_t encoding_;
  std::uint16_t format_;
};

class SfntFont {
 public:
  // Checks the header and the table directory; tables themselves are read
  // only when asked for.
  static Expected<SfntFont, SfntError> parse(ByteSpan program);
  // Face `index` of a font file: of a collection ("ttcf"), the face its
  // offset table names; of a single program, only face 0. Table offsets of a
  // collection count from the start of the file.
  static Expected<SfntFont, SfntError> parse_face(ByteSpan file, std::uint32_t index);

  ByteSpan program() const { return program_; }
  // The table's bytes, or nothing when the font has no such table or its
  // record points outside the program.
  std::optional<ByteSpan> table(TableTag tag) const;
  std::optional<Charmap> charmap() const;
  // unitsPerEm from 'head'; 0 when missing (callers read 0 as 1).
  std::uint16_t units_per_em() const;
  // The glyph's horizontal advance in font units from 'hhea' and 'hmtx'
  // (glyphs past the last long metric share its advance); nothing when the
  // tables are missing or too short.
  std::optional<std::uint16_t> advance_width(std::uint32_t glyph) const;

 private:
  SfntFont(ByteSpan program, std::uint16_t table_count, std::size_t directory = 0)
      : program_(program), table_count_(table_count), directory_(directory) {}

  ByteSpan program_;
  std::uint16_t table_count_;
  std::size_t directory_;  // where the table directory starts
};

}  // namespace pdfdrell::fonts
