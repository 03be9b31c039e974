#include "engine/fonts/pdf/type0_writer.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "engine/cos/names.h"
#include "engine/fonts/detail/big_endian.h"
#include "engine/base/utf8.h"
#include "engine/fonts/detail/vertical_metrics.h"
#include "engine/fonts/full_font.h"
#include "engine/fonts/pdf/font_reuse.h"
#include "engine/fonts/plan/font_checks.h"
#include "engine/fonts/truetype_lookups.h"

namespace pdfdrell::fonts {

namespace {

using cos::Array;
using cos::Dictionary;
using cos::Object;

constexpr std::size_t kMappingsPerBlock = 100;
constexpr std::uint32_t kMaxGlyphIndex = 65535;
constexpr double kMaxWidth = 16000;
constexpr std::size_t kMaxPdfFontName = 128;

constexpr std::string_view kCmapHeadStart =
    "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n";
constexpr std::string_view kCmapHeadEnd = "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
constexpr std::string_view kCmapTail =
    "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

std::string cmap_head(bool unicode) {
  std::string head(kCmapHeadStart);
  head += unicode ? "/CMapName /PDUnicode def\n/CMapType 2 def\n"
                  : "/CMapName /PDGlyphs def\n/CMapType 1 def\n";
  head += kCmapHeadEnd;
  return head;
}

void append_hex4(std::string& out, std::uint32_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value & 0xFFFF));
  out += text;
}

void append_utf16_hex(std::string& out, std::string_view text) {
  for_each_code_point_bytewise(text, [&](char32_t c) {
    if (c >= 0x10000) {
      char32_t v = c - 0x10000;
      append_hex4(out, 0xD800 + (v >> 10));
      append_hex4(out, 0xDC00 + (v & 0x3FF));
    } else {
      append_hex4(out, c);
    }
  });
}

// Appends the block lines of every mapping to one CMap text.
void append_blocks(std::string& out, std::span<const GlyphMapping> mappings, bool unicode) {
  for (std::size_t start = 0; start < mappings.size(); start += kMappingsPerBlock) {
    std::size_t count = std::min(kMappingsPerBlock, mappings.size() - start);
    out += std::to_string(count) + (unicode ? " beginbfchar\n" : " begincidchar\n");
    for (std::size_t i = start; i < start + count; ++i) {
      out += '<';
      append_hex4(out, static_cast<std::uint32_t>(i + 1));
      if (unicode) {
        out += "> <";
        append_utf16_hex(out, mappings[i].text);
        out += ">\n";
      } else {
        out += "> " + std::to_string(mappings[i].glyph) + "\n";
      }
    }
    out += unicode ? "endbfchar\n" : "endcidchar\n";
  }
}

std::int16_t signed16(std::optional<std::uint16_t> v) {
  return static_cast<std::int16_t>(v.value_or(0));
}

// What the writer reads of the program, in design units.
struct FontMetrics {
  bool truetype = false;  // glyf present: CIDFontType2
  double units_per_em = 1;
  std::uint32_t glyph_count = 0;
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  double italic_angle = 0;
  double ascent = 0, descent = 0;
  std::optional<double> cap_height;
};

FontMetrics read_metrics(const SfntFont& font) {
  using detail::read_u16;
  FontMetrics m;
  m.truetype = font.table(table_tag("glyf")).has_value();
  m.units_per_em = std::max<double>(font.units_per_em(), 1);
  if (auto maxp = font.table(table_tag("maxp"))) m.glyph_count = read_u16(*maxp, 4).value_or(0);
  if (auto head = font.table(table_tag("head"))) {
    m.x_min = signed16(read_u16(*head, 36));
    m.y_min = signed16(read_u16(*head, 38));
    m.x_max = signed16(read_u16(*head, 40));
    m.y_max = signed16(read_u16(*head, 42));
  }
  if (auto post = font.table(table_tag("post"))) {
    if (auto angle = detail::read_u32(*post, 4)) {
      m.italic_angle = static_cast<std::int32_t>(*angle) / 65536.0;
    }
  }
  detail::VerticalMetrics vertical = detail::vertical_metrics(font);
  m.ascent = vertical.ascent;
  m.descent = vertical.descent;
  m.cap_height = vertical.cap_height;
  return m;
}

Object name(std::string_view bytes) { return Object::new_name(bytes); }

Object text_string(std::string_view bytes) { return Object(cos::PdfString{std::string(bytes)}); }

}  // namespace

std::string glyph_cmap_text(std::span<const GlyphMapping> mappings) {
  std::string text = cmap_head(false);
  append_blocks(text, mappings, false);
  return text += kCmapTail;
}

std::string unicode_cmap_text(std::span<const GlyphMapping> mappings) {
  std::string text = cmap_head(true);
  append_blocks(text, mappings, true);
  return text += kCmapTail;
}

CharmapMappings::CharmapMappings(const Charmap& charmap) {
  charmap.walk([&](CharmapEntry e) {
    bool scalar = e.character <= 0x10FFFF && (e.character < 0xD800 || e.character > 0xDFFF);
    if (e.glyph != 0 && scalar) entries_.push_back(e);
    return true;
  });
}

std::optional<GlyphMapping> CharmapMappings::next() {
  if (at_ >= entries_.size()) return std::nullopt;
  const CharmapEntry& e = entries_[at_++];
  GlyphMapping mapping;
  append_utf8(mapping.text, e.character);
  mapping.glyph = e.glyph;
  return mapping;
}

Expected<std::string, std::string> write_type0_font(cos::Document& document,
                                                    Dictionary& font_resources,
                                                    ByteSpan font_file,
                                                    std::string_view family_name,
                                                    std::span<const GlyphMapping> mappings) {
  if (auto refusal = check_font_embeddable(font_file)) return make_unexpected(std::move(*refusal));
  if (mappings.size() > kMaxGlyphMappings) {
    return make_unexpected(std::string("shaped font mapping exceeds its budget"));
  }
  for (const GlyphMapping& m : mappings) {
    if (m.text.size() > kMaxMappingTextBytes) {
      return make_unexpected(std::string("shaped font mapping exceeds its budget"));
    }
  }

  auto font = SfntFont::parse(font_file);  // the checks above read it already
  FontMetrics metrics = read_metrics(*font);
  double scale = 1000.0 / metrics.units_per_em;

  ByteVector cid_to_gid{0, 0};
  std::vector<double> widths;
  std::map<std::uint32_t, double> widths_by_glyph;
  for (const GlyphMapping& m : mappings) {
    if (m.glyph > kMaxGlyphIndex) return make_unexpected(std::string("font glyph limit"));
    if (m.glyph == 0 || m.glyph >= metrics.glyph_count) {
      return make_unexpected(std::string("font contains an unavailable shaped glyph"));
    }
    double width = font->advance_width(m.glyph).value_or(0) * scale;
    if (!std::isfinite(width) || width < 0 || width > kMaxWidth) {
      return make_unexpected(std::string("font contains an invalid advance"));
    }
    cid_to_gid.push_back(static_cast<std::uint8_t>(m.glyph >> 8));
    cid_to_gid.push_back(static_cast<std::uint8_t>(m.glyph));
    widths.push_back(width);
    widths_by_glyph[m.glyph] = width;
  }
  std::string glyph_text = glyph_cmap_text(mappings);
  std::string unicode_text = unicode_cmap_text(mappings);

  std::string pdf_name = postscript_safe_name(family_name);
  if (pdf_name.empty() || pdf_name.size() > kMaxPdfFontName) {
    return make_unexpected(std::string("the font family name is invalid"));
  }

  FullFontFinder matcher(font_file);
  ByteSpan glyph_data = metrics.truetype ? ByteSpan(cid_to_gid) : as_bytes(glyph_text);
  if (auto existing = find_reusable_type0_font(document, font_resources, pdf_name, unicode_text,
                                               glyph_data, matcher)) {
    return *existing;
  }

  Dictionary descriptor{
      {cos::names::Type, name("FontDescriptor")},
      {"FontName", name(pdf_name)},
      {"FontFamily", text_string(family_name)},
      {"Flags", Object(4)},
      {"ItalicAngle", Object(metrics.italic_angle)},
      {"Ascent", Object(metrics.ascent * scale)},
      {"Descent", Object(metrics.descent * scale)},
      {"CapHeight", Object(metrics.cap_height.value_or(metrics.ascent) * scale)},
      {"StemV", Object(80)},
      {"FontBBox", Object(Array{Object(metrics.x_min * scale), Object(metrics.y_min * scale),
                                Object(metrics.x_max * scale), Object(metrics.y_max * scale)})},
  };
  Object program;
  if (auto shared = find_reusable_font_program(document, font_resources, matcher)) {
    program = Object(*shared);
  } else {
    program = write_full_font_stream(document, font_file, !metrics.truetype);
  }
  descriptor.set(metrics.truetype ? "FontFile2" : "FontFile3", program);
  Object descriptor_ref = add_object_reference(document, Object(std::move(descriptor)));

  Dictionary cid_font{
      {cos::names::Type, name("Font")},
      {cos::names::Subtype, name(metrics.truetype ? "CIDFontType2" : "CIDFontType0")},
      {cos::names::BaseFont, name(pdf_name)},
      {"CIDSystemInfo", Object(Dictionary{{"Registry", text_string("Adobe")},
                                          {"Ordering", text_string("Identity")},
                                          {"Supplement", Object(0)}})},
      {cos::names::FontDescriptor, descriptor_ref},
  };
  Array w;
  if (metrics.truetype) {
    cid_font.set(cos::names::CIDToGIDMap, add_stream_object(document, cid_to_gid));
    Array all;
    all.reserve(widths.size());
    for (double width : widths) all.push_back(Object(width));
    w.push_back(Object(1));
    w.push_back(Object(std::move(all)));
  } else {
    for (const auto& [glyph, width] : widths_by_glyph) {
      w.push_back(Object(static_cast<std::int64_t>(glyph)));
      w.push_back(Object(Array{Object(width)}));
    }
  }
  cid_font.set("W", Object(std::move(w)));
  Object cid_font_ref = add_object_reference(document, Object(std::move(cid_font)));

  Object encoding = metrics.truetype ? name("Identity-H")
                                     : add_stream_object(document, as_bytes(glyph_text));
  Object to_unicode = add_stream_object(document, as_bytes(unicode_text));
  Dictionary type0{
      {cos::names::Type, name("Font")},
      {cos::names::Subtype, name("Type0")},
      {cos::names::BaseFont, name(pdf_name)},
      {cos::names::Encoding, encoding},
      {cos::names::DescendantFonts, Object(Array{cid_font_ref})},
      {cos::names::ToUnicode, to_unicode},
  };
  Object type0_ref = add_object_reference(document, Object(std::move(type0)));

  std::string resource;
  for (std::uint64_t n = 0;; ++n) {
    resource = std::string(kFullFontResourcePrefix) + std::to_string(n);
    if (!font_resources.contains(resource)) break;
  }
  font_resources.set(resource, type0_ref);
  return resource;
}

}  // namespace pdfdrell::fonts
