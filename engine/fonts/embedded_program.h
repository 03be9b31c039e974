// The font programs that documents embed, taken out for editing: when a
// subset's program has no usable Unicode character map, one is built from
// the PDF font's own codes, so the editor can shape, measure and draw new
// characters with the same glyphs as with an installed font.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>

#include "engine/base/bytes.h"
#include "engine/base/keyed_hash.h"
#include "engine/cos/document.h"
#include "engine/fonts/font_stream.h"
#include "engine/fonts/pdf_font.h"

namespace pdfdrell::fonts {

// Character to glyph id, ascending by character.
using CharGlyphMap = std::map<char32_t, std::uint16_t>;

// The program of FontFile2 or FontFile3 (of the descendant font for Type0),
// given a Unicode character map where it lacks one; nothing when there is no
// program, it does not read, the budget is spent, or the repair fails.
std::optional<ByteVector> load_embedded_font_program(const cos::Document& document,
                                                     const cos::Dictionary& font,
                                                     cos::DecodeBudget& budget);
// The same with a budget without any byte limit.
std::optional<ByteVector> load_embedded_font_program_unlimited(const cos::Document& document,
                                                               const cos::Dictionary& font);

// Points the program's cmap record (added when missing) at a new (3,10)
// format 12 table with one group per character, sorts the records by tag and
// renews the head checksum adjustment. False when the map has more than
// 65,536 characters or the directory cannot take the table; on a failure
// after the first checks the program may be changed and is to be dropped.
bool add_unicode_cmap_table(ByteVector& program, const CharGlyphMap& map);

// Character to glyph of a Type0 font from its codes, their texts and the
// CIDToGIDMap (identity when absent); nothing when the map stream cannot be
// decoded.
std::optional<CharGlyphMap> cid_font_char_glyph_map(FontStreamContext& context,
                                                    const cos::Dictionary& font,
                                                    ByteSpan program, const PdfFont& loaded);

// Whether a font program maps a character, cached by a key the caller gives
// each program.
class FontCoverageCache {
 public:
  bool covers(std::uint64_t font_key, ByteSpan program, char32_t c);

 private:
  struct KeyHash {
    std::size_t operator()(const std::pair<std::uint64_t, char32_t>& k) const noexcept {
      return static_cast<std::size_t>(keyed_hash(k.first, k.second));
    }
  };
  std::unordered_map<std::pair<std::uint64_t, char32_t>, bool, KeyHash> answers_;
};

}  // namespace pdfdrell::fonts
