#include "engine/fonts/shaped_text_fonts.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <set>

#include "engine/base/utf8.h"
#include "engine/cos/stream_decode.h"
#include "engine/fonts/pdf_number.h"
#include "engine/fonts/win_ansi.h"

namespace pdfdrell::fonts {

namespace {

constexpr std::string_view kMixedFontName = "PdfDrell Shaped Text";

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

void append(ByteVector& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

std::string without_spaces(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ') out.push_back(c);
  }
  return out;
}

std::string utf16_hex(std::string_view text) {
  std::string out;
  char unit[8];
  auto put = [&](std::uint32_t u) {
    std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(u));
    out += unit;
  };
  for_each_code_point_bytewise(text, [&](char32_t c) {
    if (c > 0xFFFF) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  });
  return out;
}

std::string number(double v) { return format_pdf_number(v); }

std::string to_unicode_cmap(const std::vector<std::string>& entries) {
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CMapType 2 def\n"
      "1 begincodespacerange\n<01> <FF>\nendcodespacerange\n";
  for (std::size_t i = 0; i < entries.size(); i += 100) {
    std::size_t n = std::min<std::size_t>(100, entries.size() - i);
    out += std::to_string(n) + " beginbfchar\n";
    for (std::size_t j = i; j < i + n; ++j) out += entries[j];
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

}  // namespace

bool ClusterIdentityLess::operator()(const ShapedCluster& a, const ShapedCluster& b) const {
  if (a.text != b.text) return a.text < b.text;
  if (a.face != b.face) return a.face < b.face;
  if (bits(a.advance) != bits(b.advance)) return bits(a.advance) < bits(b.advance);
  if (a.glyphs.size() != b.glyphs.size()) return a.glyphs.size() < b.glyphs.size();
  for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
    const ClusterGlyph& g = a.glyphs[i];
    const ClusterGlyph& h = b.glyphs[i];
    if (g.glyph_id != h.glyph_id) return g.glyph_id < h.glyph_id;
    if (bits(g.x) != bits(h.x)) return bits(g.x) < bits(h.x);
    if (bits(g.y) != bits(h.y)) return bits(g.y) < bits(h.y);
  }
  return false;
}

ObjectStore keep_direct() {
  return [](cos::Object object) { return object; };
}

ObjectStore add_indirect(cos::Document& document) {
  return [&document](cos::Object object) {
    std::uint32_t number = document.next_object_number();
    document.set_object(number, 0, std::move(object));
    return cos::Object(cos::ObjectId{number, 0});
  };
}

cos::Dictionary write_type3_shaped_font(std::span<const ShapedCluster> clusters,
                                        const OutlineTable& outlines, const ObjectStore& store) {
  cos::Dictionary char_procs;
  cos::Array differences{cos::Object(1)};
  cos::Array widths;
  std::vector<std::string> to_unicode;
  double font_llx = 0, font_lly = 0, font_urx = 0, font_ury = 0;
  bool one_face = true;

  for (std::size_t k = 0; k < clusters.size(); ++k) {
    const ShapedCluster& cluster = clusters[k];
    const std::size_t code = k + 1;
    if (cluster.face != clusters.front().face) one_face = false;

    std::string path;
    bool any_box = false;
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    for (const ClusterGlyph& glyph : cluster.glyphs) {
      auto it = outlines.find({cluster.face, glyph.glyph_id});
      if (it == outlines.end()) continue;
      const GlyphOutline& outline = it->second;
      for (const auto& contour : outline.contours) {
        for (std::size_t i = 0; i < contour.size(); ++i) {
          path += number((contour[i].x + glyph.x) * 1000) + ' ' +
                  number((contour[i].y + glyph.y) * 1000) + (i == 0 ? " m\n" : " l\n");
        }
        path += "h\n";
      }
      if (outline.contours.empty()) continue;
      double gx0 = outline.box.x_min + glyph.x, gy0 = outline.box.y_min + glyph.y;
      double gx1 = outline.box.x_max + glyph.x, gy1 = outline.box.y_max + glyph.y;
      if (!any_box) {
        x_min = gx0, y_min = gy0, x_max = gx1, y_max = gy1;
        any_box = true;
      } else {
        x_min = std::min(x_min, gx0), y_min = std::min(y_min, gy0);
        x_max = std::max(x_max, gx1), y_max = std::max(y_max, gy1);
      }
    }
    double llx = any_box ? std::floor(x_min * 1000) : 0;
    double lly = any_box ? std::floor(y_min * 1000) : 0;
    double urx = any_box ? std::ceil(x_max * 1000) : 0;
    double ury = any_box ? std::ceil(y_max * 1000) : 0;

    std::string procedure = number(cluster.advance * 1000) + " 0 " + number(llx) + ' ' +
                            number(lly) + ' ' + number(urx) + ' ' + number(ury) + " d1\n";
    if (!path.empty()) procedure += path + "f\n";
    char glyph_name[8];
    std::snprintf(glyph_name, sizeof glyph_name, "g%02X", static_cast<unsigned>(code));
    char_procs.set(glyph_name,
                   store(cos::Object(cos::make_flate_stream({}, as_bytes(procedure)))));
    differences.push_back(cos::Object::new_name(glyph_name));
    widths.push_back(cos::Object(std::round(cluster.advance * 1000)));
    if (!cluster.text.empty()) {
      char source[8];
      std::snprintf(source, sizeof source, "<%02X>", static_cast<unsigned>(code));
      to_unicode.push_back(std::string(source) + " <" + utf16_hex(cluster.text) + ">\n");
    }
    font_llx = std::min(font_llx, llx), font_lly = std::min(font_lly, lly);
    font_urx = std::max(font_urx, urx), font_ury = std::max(font_ury, ury);
  }

  cos::Object to_unicode_stream =
      store(cos::Object(cos::make_flate_stream({}, as_bytes(to_unicode_cmap(to_unicode)))));
  std::string name(one_face && !clusters.empty()
                       ? builtin_face_display_name(clusters.front().face)
                       : kMixedFontName);
  if (name.empty()) name = kMixedFontName;
  cos::Dictionary descriptor{{"Type", cos::Object::new_name("FontDescriptor")},
                             {"FontName", cos::Object::new_name(without_spaces(name))},
                             {"FontFamily", cos::Object::new_string(name)},
                             {"Flags", cos::Object(4)},
                             {"ItalicAngle", cos::Object(0)}};
  cos::Object stored_descriptor = store(cos::Object(std::move(descriptor)));
  cos::Dictionary encoding{{"Type", cos::Object::new_name("Encoding")},
                           {"Differences", cos::Object(std::move(differences))}};

  return cos::Dictionary{
      {"Type", cos::Object::new_name("Font")},
      {"Subtype", cos::Object::new_name("Type3")},
      {"FontDescriptor", std::move(stored_descriptor)},
      {"FontBBox", cos::Object(cos::Array{cos::Object(font_llx), cos::Object(font_lly),
                                          cos::Object(font_urx), cos::Object(font_ury)})},
      {"FontMatrix", cos::Object(cos::Array{cos::Object(0.001), cos::Object(0), cos::Object(0),
                                            cos::Object(0.001), cos::Object(0), cos::Object(0)})},
      {"FirstChar", cos::Object(1)},
      {"LastChar", cos::Object(static_cast<std::int64_t>(clusters.size()))},
      {"Widths", cos::Object(std::move(widths))},
      {"Encoding", cos::Object(std::move(encoding))},
      {"CharProcs", cos::Object(std::move(char_procs))},
      {"ToUnicode", std::move(to_unicode_stream)},
  };
}

ShapedTextFonts write_shaped_text_fonts(std::span<const std::string> texts,
                                        cos::Dictionary& font_resources) {
  ShapedTextFonts result;
  for (const std::string& text : texts) {
    bool has_thai = false;
    for_each_code_point_bytewise(text, [&](char32_t c) { has_thai = has_thai || is_thai_character(c); });
    std::optional<std::vector<ThaiRun>> runs;
    if (has_thai) {
      if (auto shaped = shape_thai_text(text)) runs = std::move(*shaped);
    }
    result.runs.push_back(runs ? std::move(*runs) : std::vector<ThaiRun>{ThaiRun::plain(text)});
  }

  std::vector<ShapedCluster> distinct;
  for (const auto& runs : result.runs) {
    for (const ThaiRun& run : runs) {
      for (const ShapedCluster& cluster : run.clusters) {
        auto [it, added] = result.slots.try_emplace(cluster, static_cast<GlyphSlot>(distinct.size()));
        if (added) distinct.push_back(cluster);
      }
    }
  }

  OutlineTable outlines;
  for (const ShapedCluster& cluster : distinct) {
    for (const ClusterGlyph& glyph : cluster.glyphs) {
      auto key = std::pair{cluster.face, glyph.glyph_id};
      if (outlines.contains(key)) continue;
      auto outline = builtin_glyph_outline(cluster.face, glyph.glyph_id);
      if (!outline) {
        ShapedTextFonts plain;
        for (const std::string& text : texts) plain.runs.push_back({ThaiRun::plain(text)});
        return plain;
      }
      outlines.emplace(key, std::move(*outline));
    }
  }

  std::set<std::string, std::less<>> used;
  for (const cos::DictionaryEntry& e : font_resources) used.emplace(e.key());
  const ObjectStore direct = keep_direct();
  for (std::size_t start = 0, n = 1; start < distinct.size(); start += kGlyphsPerShapedFont, ++n) {
    std::size_t count = std::min(kGlyphsPerShapedFont, distinct.size() - start);
    cos::Dictionary font =
        write_type3_shaped_font(std::span(distinct).subspan(start, count), outlines, direct);
    std::string base = "PDTh" + std::to_string(n);
    std::string name = base;
    for (std::size_t k = 1; used.contains(name); ++k) name = base + "_" + std::to_string(k);
    used.insert(name);
    font_resources.set(name, cos::Object(std::move(font)));
    result.font_names.push_back(name);
  }
  return result;
}

double write_shaped_glyph_runs(const ShapedTextFonts& fonts, ByteVector& out,
                               std::span<const ShapedCluster> clusters, double x, double y,
                               double size, double char_spacing, double word_spacing,
                               ShapedFontState& state) {
  for (const ShapedCluster& cluster : clusters) {
    auto it = fonts.slots.find(cluster);
    if (it == fonts.slots.end()) continue;
    std::size_t font = it->second / kGlyphsPerShapedFont;
    if (font >= fonts.font_names.size()) continue;
    auto code = static_cast<std::uint8_t>(it->second % kGlyphsPerShapedFont + 1);
    if (state != font) {
      append(out, "/" + fonts.font_names[font] + " " + number(size) + " Tf ");
      state = font;
    }
    append(out, "1 0 0 1 " + number(x) + " " + number(y) + " Tm ");
    ByteVector literal = write_literal_string(ByteSpan(&code, 1));
    out.insert(out.end(), literal.begin(), literal.end());
    append(out, " Tj\n");
    x += cluster.advance * size + char_spacing;
    if (cluster.text == " ") x += word_spacing;
  }
  return x;
}

}  // namespace pdfdrell::fonts
