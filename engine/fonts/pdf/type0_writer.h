// TrueType and OpenType files written into documents as composite fonts
// (Type0 with one CIDFont), for text the engine sets itself: edited
// paragraphs, signature appearances, created documents. The program is always
// embedded whole, never subset, and shared: a second font from the same file
// reuses the stored program, and a font that would come out identical is
// reused whole.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/cos/document.h"
#include "engine/cos/object.h"
#include "engine/fonts/sfnt.h"

namespace pdfdrell::fonts {

// One CID of a font to be written: mapping i of a list becomes code and CID
// i + 1, showing `glyph` and standing for `text` (one character, or a shaped
// cluster of several; may be empty).
struct GlyphMapping {
  std::string text;  // UTF-8, at most 4096 bytes
  std::uint32_t glyph = 0;
  friend bool operator==(const GlyphMapping&, const GlyphMapping&) = default;
};

inline constexpr std::size_t kMaxGlyphMappings = 65534;
inline constexpr std::size_t kMaxMappingTextBytes = 4096;

// Writes the font and enters it into `font_resources` (a Font resource
// category, changed in place) under the first free name "PDFull0",
// "PDFull1", ...; that name, or a sentence for the user. A refused call adds
// nothing to the document and leaves the resources as they were.
Expected<std::string, std::string> write_type0_font(cos::Document& document,
                                                    cos::Dictionary& font_resources,
                                                    ByteSpan font_file,
                                                    std::string_view family_name,
                                                    std::span<const GlyphMapping> mappings);

// The pairs of a character map as mappings, in the map's order: pairs of
// glyph 0 and code points that are no Unicode scalar values are skipped.
class CharmapMappings {
 public:
  explicit CharmapMappings(const Charmap& charmap);
  std::optional<GlyphMapping> next();

 private:
  std::vector<CharmapEntry> entries_;
  std::size_t at_ = 0;
};

inline std::optional<GlyphMapping> next_cmap_mapping(CharmapMappings& mappings) {
  return mappings.next();
}

// The text of the glyph CMap (PDGlyphs) and of the ToUnicode CMap
// (PDUnicode) of a list of mappings, as the writer stores them.
std::string glyph_cmap_text(std::span<const GlyphMapping> mappings);
std::string unicode_cmap_text(std::span<const GlyphMapping> mappings);

}  // namespace pdfdrell::fonts
