// Small font programs written by hand for tests: a table directory around
// whatever tables a case needs, and the name and cmap tables in their plain
// forms.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/bytes.h"

namespace pdfdrell::fonts::fixtures {

struct TableBytes {
  std::string tag;
  ByteVector bytes;
};

inline void put16(ByteVector& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
inline void put32(ByteVector& out, std::uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xFFFF);
}
inline void put_tag(ByteVector& out, std::string_view tag) {
  for (char c : tag) out.push_back(static_cast<std::uint8_t>(c));
}

// Tables are written in the order given, each padded to four bytes.
inline ByteVector build_sfnt(const std::vector<TableBytes>& tables,
                             std::uint32_t version = 0x00010000) {
  ByteVector out;
  put32(out, version);
  put16(out, static_cast<std::uint32_t>(tables.size()));
  put16(out, 0);
  put16(out, 0);
  put16(out, 0);
  std::size_t offset = 12 + tables.size() * 16;
  for (const TableBytes& t : tables) {
    put_tag(out, t.tag);
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(offset));
    put32(out, static_cast<std::uint32_t>(t.bytes.size()));
    offset += (t.bytes.size() + 3) & ~std::size_t{3};
  }
  for (const TableBytes& t : tables) {
    out.insert(out.end(), t.bytes.begin(), t.bytes.end());
    while (out.size() % 4 != 0) out.push_back(0);
  }
  return out;
}

struct NameRecordSpec {
  std::uint16_t platform, encoding, language, name_id;
  ByteVector bytes;
};

inline ByteVector utf16be(std::u16string_view text) {
  ByteVector out;
  for (char16_t c : text) put16(out, c);
  return out;
}
inline ByteVector latin1(std::string_view text) { return ByteVector(text.begin(), text.end()); }

inline ByteVector name_table(const std::vector<NameRecordSpec>& records) {
  ByteVector out, strings;
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(records.size()));
  put16(out, static_cast<std::uint32_t>(6 + records.size() * 12));
  for (const NameRecordSpec& r : records) {
    put16(out, r.platform);
    put16(out, r.encoding);
    put16(out, r.language);
    put16(out, r.name_id);
    put16(out, static_cast<std::uint32_t>(r.bytes.size()));
    put16(out, static_cast<std::uint32_t>(strings.size()));
    strings.insert(strings.end(), r.bytes.begin(), r.bytes.end());
  }
  out.insert(out.end(), strings.begin(), strings.end());
  return out;
}

using Mapping = std::vector<std::pair<char32_t, std::uint16_t>>;

// A format 4 subtable with one segment per character, characters ascending.
inline ByteVector cmap_format4(const Mapping& mapping) {
  std::size_t segments = mapping.size() + 1;
  ByteVector out;
  put16(out, 4);
  put16(out, static_cast<std::uint32_t>(16 + segments * 8));
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(segments * 2));
  put16(out, 0);
  put16(out, 0);
  put16(out, 0);
  for (auto [c, g] : mapping) put16(out, c);
  put16(out, 0xFFFF);
  put16(out, 0);
  for (auto [c, g] : mapping) put16(out, c);
  put16(out, 0xFFFF);
  for (auto [c, g] : mapping) put16(out, (g - c) & 0xFFFF);
  put16(out, 1);
  for (std::size_t i = 0; i < segments; ++i) put16(out, 0);
  return out;
}

inline ByteVector cmap_format12(const Mapping& mapping) {
  ByteVector out;
  put16(out, 12);
  put16(out, 0);
  put32(out, static_cast<std::uint32_t>(16 + mapping.size() * 12));
  put32(out, 0);
  put32(out, static_cast<std::uint32_t>(mapping.size()));
  for (auto [c, g] : mapping) {
    put32(out, c);
    put32(out, c);
    put32(out, g);
  }
  return out;
}

struct CmapSubtable {
  std::uint16_t platform, encoding;
  ByteVector bytes;
};

inline ByteVector cmap_table(const std::vector<CmapSubtable>& subtables) {
  ByteVector out;
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(subtables.size()));
  std::size_t offset = 4 + subtables.size() * 8;
  for (const CmapSubtable& s : subtables) {
    put16(out, s.platform);
    put16(out, s.encoding);
    put32(out, static_cast<std::uint32_t>(offset));
    offset += s.bytes.size();
  }
  for (const CmapSubtable& s : subtables) out.insert(out.end(), s.bytes.begin(), s.bytes.end());
  return out;
}

// A font that HarfBuzz can shape with: every glyph but .notdef is 500 units
// wide; `extra` adds tables such as GSUB or GPOS.
inline ByteVector synthetic_font(const Mapping& mapping, std::vector<TableBytes> extra = {},
                                 std::uint16_t units_per_em = 1000) {
  std::uint32_t glyph_count = 1;
  for (auto [c, g] : mapping) glyph_count = std::max<std::uint32_t>(glyph_count, g + 1u);
  ByteVector head;
  put32(head, 0x00010000), put32(head, 0x00010000), put32(head, 0), put32(head, 0x5F0F3CF5);
  put16(head, 0), put16(head, units_per_em);
  for (int i = 0; i < 4; ++i) put32(head, 0);  // created, modified
  put16(head, 0), put16(head, 0xFF38), put16(head, 1000), put16(head, 800);  // box
  put16(head, 0), put16(head, 8), put16(head, 2), put16(head, 0), put16(head, 0);
  ByteVector hhea;
  put32(hhea, 0x00010000), put16(hhea, 800), put16(hhea, 0xFF38), put16(hhea, 0);
  put16(hhea, 500);
  for (int i = 0; i < 11; ++i) put16(hhea, 0);  // bearings, caret, reserved, format
  put16(hhea, glyph_count);
  ByteVector maxp;
  put32(maxp, 0x00005000), put16(maxp, glyph_count);
  ByteVector hmtx;
  for (std::uint32_t g = 0; g < glyph_count; ++g) put16(hmtx, g == 0 ? 0 : 500), put16(hmtx, 0);
  std::vector<TableBytes> tables{{"cmap", cmap_table({{3, 1, cmap_format4(mapping)}})},
                                 {"head", head},
                                 {"hhea", hhea},
                                 {"hmtx", hmtx},
                                 {"maxp", maxp}};
  for (TableBytes& t : extra) tables.push_back(std::move(t));
  return build_sfnt(tables);
}

// A GPOS table with script and feature lists only: each script has a default
// language system and optionally a language system tagged 'dflt'. Features
// have no lookups: only their tags matter to the tests.
struct LangSysSpec {
  std::uint16_t required = 0xFFFF;
  std::vector<std::uint16_t> features;
};
struct ScriptSpec {
  std::string tag;
  std::optional<LangSysSpec> default_language;
  std::optional<LangSysSpec> dflt_language;
};
inline ByteVector gpos_table(const std::vector<ScriptSpec>& scripts,
                             const std::vector<std::string>& features) {
  auto lang_sys = [](const LangSysSpec& spec) {
    ByteVector out;
    put16(out, 0), put16(out, spec.required), put16(out, static_cast<std::uint32_t>(spec.features.size()));
    for (std::uint16_t f : spec.features) put16(out, f);
    return out;
  };
  ByteVector script_list;
  put16(script_list, static_cast<std::uint32_t>(scripts.size()));
  ByteVector script_tables;
  std::size_t script_base = 2 + scripts.size() * 6;
  for (const ScriptSpec& script : scripts) {
    put_tag(script_list, script.tag);
    put16(script_list, static_cast<std::uint32_t>(script_base + script_tables.size()));
    ByteVector table;
    std::size_t records = script.dflt_language ? 1 : 0;
    std::size_t next = 4 + records * 6;
    ByteVector bodies;
    if (script.default_language) {
      put16(table, static_cast<std::uint32_t>(next));
      bodies = lang_sys(*script.default_language);
    } else {
      put16(table, 0);
    }
    put16(table, static_cast<std::uint32_t>(records));
    if (script.dflt_language) {
      put_tag(table, "dflt");
      put16(table, static_cast<std::uint32_t>(next + bodies.size()));
      ByteVector body = lang_sys(*script.dflt_language);
      bodies.insert(bodies.end(), body.begin(), body.end());
    }
    table.insert(table.end(), bodies.begin(), bodies.end());
    script_tables.insert(script_tables.end(), table.begin(), table.end());
  }
  script_list.insert(script_list.end(), script_tables.begin(), script_tables.end());

  ByteVector feature_list;
  put16(feature_list, static_cast<std::uint32_t>(features.size()));
  for (std::size_t i = 0; i < features.size(); ++i) {
    put_tag(feature_list, features[i]);
    put16(feature_list, static_cast<std::uint32_t>(2 + features.size() * 6 + i * 4));
  }
  for (std::size_t i = 0; i < features.size(); ++i) put16(feature_list, 0), put16(feature_list, 0);

  ByteVector gpos;
  std::size_t script_at = 10;
  std::size_t feature_at = script_at + script_list.size();
  std::size_t lookup_at = feature_at + feature_list.size();
  put32(gpos, 0x00010000), put16(gpos, static_cast<std::uint32_t>(script_at));
  put16(gpos, static_cast<std::uint32_t>(feature_at)), put16(gpos, static_cast<std::uint32_t>(lookup_at));
  gpos.insert(gpos.end(), script_list.begin(), script_list.end());
  gpos.insert(gpos.end(), feature_list.begin(), feature_list.end());
  put16(gpos, 0);  // empty lookup list
  return gpos;
}

// A point of a simple TrueType glyph; off-curve points are quadratic controls.
struct GlyfPoint {
  std::int16_t x, y;
  bool on_curve = true;
};
struct GlyfGlyph {
  std::uint16_t advance = 500;
  std::vector<std::vector<GlyfPoint>> contours;  // none: a glyph without outline
};

// A TrueType program with real outlines: glyph i of `glyphs` is glyph i of
// the program (glyph 0 is .notdef); `mapping` maps characters to glyphs.
// Short loca. `extra` tables are added as they are.
inline ByteVector glyf_font(const std::vector<GlyfGlyph>& glyphs, const Mapping& mapping,
                            std::uint16_t units_per_em = 1000,
                            std::vector<TableBytes> extra = {},
                            std::uint16_t cmap_platform = 3, std::uint16_t cmap_encoding = 1) {
  ByteVector glyf, loca;
  for (const GlyfGlyph& g : glyphs) {
    put16(loca, static_cast<std::uint32_t>(glyf.size() / 2));
    if (g.contours.empty()) continue;
    put16(glyf, static_cast<std::uint32_t>(g.contours.size()));
    for (int i = 0; i < 4; ++i) put16(glyf, 0);  // the box: HarfBuzz recomputes what it needs
    std::size_t end = 0;
    for (const auto& contour : g.contours) {
      end += contour.size();
      put16(glyf, static_cast<std::uint32_t>(end - 1));
    }
    put16(glyf, 0);  // no instructions
    for (const auto& contour : g.contours) {
      for (const GlyfPoint& p : contour) glyf.push_back(p.on_curve ? 1 : 0);
    }
    std::int32_t last = 0;
    for (const auto& contour : g.contours) {
      for (const GlyfPoint& p : contour) {
        put16(glyf, static_cast<std::uint32_t>((p.x - last) & 0xFFFF));
        last = p.x;
      }
    }
    last = 0;
    for (const auto& contour : g.contours) {
      for (const GlyfPoint& p : contour) {
        put16(glyf, static_cast<std::uint32_t>((p.y - last) & 0xFFFF));
        last = p.y;
      }
    }
    if (glyf.size() % 2 != 0) glyf.push_back(0);
  }
  put16(loca, static_cast<std::uint32_t>(glyf.size() / 2));
  auto count = static_cast<std::uint32_t>(glyphs.size());

  ByteVector head;
  put32(head, 0x00010000), put32(head, 0x00010000), put32(head, 0), put32(head, 0x5F0F3CF5);
  put16(head, 0), put16(head, units_per_em);
  for (int i = 0; i < 4; ++i) put32(head, 0);
  put16(head, 0), put16(head, 0xFF38), put16(head, 1000), put16(head, 800);
  put16(head, 0), put16(head, 8), put16(head, 2), put16(head, 0), put16(head, 0);
  ByteVector hhea;
  put32(hhea, 0x00010000), put16(hhea, 800), put16(hhea, 0xFF38), put16(hhea, 0);
  put16(hhea, 2000);
  for (int i = 0; i < 11; ++i) put16(hhea, 0);
  put16(hhea, count);
  ByteVector maxp;
  put32(maxp, 0x00005000), put16(maxp, count);
  ByteVector hmtx;
  for (const GlyfGlyph& g : glyphs) put16(hmtx, g.advance), put16(hmtx, 0);
  std::vector<TableBytes> tables{
      {"cmap", cmap_table({{cmap_platform, cmap_encoding, cmap_format4(mapping)}})},
      {"glyf", glyf},
      {"head", head},
      {"hhea", hhea},
      {"hmtx", hmtx},
      {"loca", loca},
      {"maxp", maxp}};
  for (TableBytes& t : extra) tables.push_back(std::move(t));
  std::sort(tables.begin(), tables.end(),
            [](const TableBytes& a, const TableBytes& b) { return a.tag < b.tag; });
  return build_sfnt(tables);
}

// A square contour of side `size` at (x, y).
inline std::vector<GlyfPoint> square(std::int16_t x, std::int16_t y, std::int16_t size) {
  return {{x, y}, {x, static_cast<std::int16_t>(y + size)},
          {static_cast<std::int16_t>(x + size), static_cast<std::int16_t>(y + size)},
          {static_cast<std::int16_t>(x + size), y}};
}

// A font file of this machine, or nothing so that the test can skip.
inline std::optional<ByteVector> read_font_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return ByteVector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace pdfdrell::fonts::fixtures
