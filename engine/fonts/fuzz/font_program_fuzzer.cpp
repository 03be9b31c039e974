// Font programs from documents are hostile: every lookup and the shaper must
// stay inside the bytes, whatever the tables claim.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/fonts/embedded_program.h"
#include "engine/fonts/font_names.h"
#include "engine/fonts/glyph_outline.h"
#include "engine/fonts/legacy_thai.h"
#include "engine/fonts/sfnt.h"
#include "engine/fonts/shaping.h"
#include "engine/fonts/truetype_lookups.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pdfdrell::fonts;
  pdfdrell::ByteSpan program(data, size);
  (void)repair_sfnt_version(program);
  if (auto font = SfntFont::parse(program)) {
    (void)font_name_string(*font, 1);
    (void)font_name_text(*font, 13);
    (void)charmap_has_glyph(*font);
    const std::vector<char32_t> sample{'A', 0xE9, 0x0E01, 0x05D0, 0x1F600};
    (void)charmap_covers_all(*font, sample);
    std::map<char32_t, std::uint32_t> glyphs;
    charmap_glyphs_into(*font, glyphs, 4096);
    if (auto charmap = font->charmap()) (void)has_legacy_thai_glyphs(*charmap);
    if (auto loca = font->table(table_tag("loca"))) {
      (void)cids_with_outlines(program.subspan(0, std::min<std::size_t>(size, 512)), *loca, true);
    }
  }
  for (std::uint32_t glyph : {0u, 1u, 3u, 100u}) (void)glyph_outline_from_bytes(program, glyph);
  (void)char_glyph_outline(program, 'A');
  if (size < (1 << 20)) {
    pdfdrell::ByteVector copy(data, data + size);
    (void)add_unicode_cmap_table(copy, {{U'A', 1}, {0x0E01, 2}});
    if (auto font = SfntFont::parse(copy)) (void)charmap_has_glyph(*font);
  }
  (void)has_thai_mark_positioning(program);
  for (const char* text : {"office AV", "\u0633\u0644\u0627\u0645 12 \u05E9\u05DC\u05D5\u05DD",
                           "\u0E01\u0E35\u0E48\u0E19\u0E49\u0E33"}) {
    (void)shape_text(program, text, false);
    (void)shape_text(program, text, true);
  }
  return 0;
}
