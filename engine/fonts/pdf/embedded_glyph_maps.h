// Which characters a composite TrueType font already embedded in a document
// can show, with which glyph and under which code, from what the document
// holds: the ToUnicode map, the CIDToGIDMap and the program's loca and hmtx
// tables. One widespread damaged embedding, the Thai face THSarabunPSK with a
// broken ToUnicode map, is recognised and given its true glyph list. Nothing
// here fails: a font that does not qualify answers nothing, and the caller
// treats it as not editable.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/cos/document.h"
#include "engine/cos/object.h"
#include "engine/cos/decode_budget.h"
#include "engine/fonts/pdf_font.h"

namespace pdfdrell::fonts {

struct EmbeddedFontMaps {
  std::map<char32_t, std::uint32_t> glyph_of_char;
  std::map<std::uint32_t, std::uint16_t> code_of_glyph;  // the lowest code showing the glyph
  friend bool operator==(const EmbeddedFontMaps&, const EmbeddedFontMaps&) = default;
};

// The maps of an Identity-H Type0 font with a TrueType program (the bytes as
// the caller read them; `font` is that dictionary's loaded PdfFont). The
// CIDToGIDMap decode is charged to `budget` at 128 KiB a filter.
std::optional<EmbeddedFontMaps> embedded_font_maps(const cos::Document& document,
                                                   const cos::Dictionary& font_dictionary,
                                                   ByteSpan program, const PdfFont& font,
                                                   cos::DecodeBudget& budget);

// The (glyph, character) list of a recognised damaged THSarabunPSK embedding.
std::optional<std::vector<std::pair<std::uint16_t, char32_t>>> sarabun_glyph_map(
    const cos::Document& document, const cos::Dictionary& font_dictionary);

// The decoded FontFile2 program of the font's FontDescriptor (of its first
// descendant font when the dictionary itself has none), within 16 MiB.
std::optional<ByteVector> read_embedded_truetype_program(const cos::Document& document,
                                                         const cos::Dictionary& font_dictionary);

// (k, glyph) for each glyph from 342 to 368 with outline data, k = glyph - 342.
std::vector<std::pair<std::uint32_t, std::uint32_t>> thai_presentation_glyphs(ByteSpan program);

}  // namespace pdfdrell::fonts
