#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/utf8.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/names.h"
#include "engine/fonts/cmap_tokenizer.h"
#include "engine/fonts/detail/big_endian.h"
#include "engine/fonts/detail/cmap_subtables.h"
#include "engine/fonts/pdf_font.h"
#include "engine/fonts/truetype_lookups.h"

namespace pdfdrell::fonts {

namespace {

// Hostile W arrays and CMaps must not claim unbounded memory.
constexpr std::size_t kMaxCidWidths = 1 << 20;
constexpr std::size_t kMaxCmapRanges = 1 << 20;
constexpr std::size_t kMaxWidths = 1 << 16;

constexpr std::int64_t kItalicFlag = 1 << 6;
constexpr std::int64_t kForceBoldFlag = 1 << 18;

std::optional<double> number_of(const cos::Document& document, const cos::Object* value) {
  if (!value) return std::nullopt;
  if (value->is_reference()) return cos::resolve_reference(document, *value)->as_number();
  return value->as_number();
}

std::uint32_t clamp_u32(double v) {
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(v);
}

const cos::Array* resolved_array(const cos::Document& document, const cos::Object* value,
                                 cos::SharedObject& holder) {
  if (!value) return nullptr;
  holder = cos::resolve_reference(document, *value);
  return holder->as_array();
}

std::uint32_t code_of(std::string_view bytes) {
  if (bytes.size() > 4) bytes.remove_prefix(bytes.size() - 4);
  std::uint32_t code = 0;
  for (char b : bytes) code = (code << 8) | static_cast<std::uint8_t>(b);
  return code;
}

bool is_keyword(const CmapToken& t, std::string_view word) {
  return t.kind == CmapToken::Kind::Keyword && t.text == word;
}

std::optional<std::uint32_t> cid_number(const CmapToken& t) {
  if (t.kind != CmapToken::Kind::Keyword || t.text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : t.text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = std::min<std::uint64_t>(v * 10 + static_cast<std::uint64_t>(c - '0'), 0xFFFFFFFFu);
  }
  return static_cast<std::uint32_t>(v);
}

// Codespace ranges, cidrange and cidchar mappings of an embedded /Encoding CMap.
void read_encoding_cmap(ByteSpan data, PdfFont& font) {
  CmapTokenizer tokens(data);
  std::vector<CodespaceRange> codespace;
  auto end_of = [](const CmapToken& t, std::string_view end) {
    return t.kind == CmapToken::Kind::End || is_keyword(t, end);
  };
  while (true) {
    CmapToken token = tokens.next();
    if (token.kind == CmapToken::Kind::End) break;
    if (is_keyword(token, "begincodespacerange")) {
      while (true) {
        CmapToken low = tokens.next();
        if (end_of(low, "endcodespacerange")) break;
        if (low.kind != CmapToken::Kind::String) continue;
        CmapToken high = tokens.next();
        if (end_of(high, "endcodespacerange")) break;
        if (high.kind != CmapToken::Kind::String || codespace.size() >= 256) continue;
        auto count = static_cast<std::uint32_t>(std::max<std::size_t>(low.text.size(), 1));
        codespace.push_back({low.text, high.text, count});
      }
    } else if (is_keyword(token, "begincidrange")) {
      while (true) {
        CmapToken low = tokens.next();
        if (end_of(low, "endcidrange")) break;
        if (low.kind != CmapToken::Kind::String) continue;
        CmapToken high = tokens.next();
        if (end_of(high, "endcidrange")) break;
        CmapToken cid = tokens.next();
        if (end_of(cid, "endcidrange")) break;
        auto first_cid = cid_number(cid);
        if (high.kind != CmapToken::Kind::String || !first_cid) continue;
        if (font.cid_ranges.size() < kMaxCmapRanges) {
          font.cid_ranges.push_back({code_of(low.text), code_of(high.text), *first_cid});
        }
      }
    } else if (is_keyword(token, "begincidchar")) {
      while (true) {
        CmapToken code = tokens.next();
        if (end_of(code, "endcidchar")) break;
        if (code.kind != CmapToken::Kind::String) continue;
        CmapToken cid = tokens.next();
        if (end_of(cid, "endcidchar")) break;
        auto value = cid_number(cid);
        if (!value) continue;
        std::uint32_t c = code_of(code.text);
        if (font.cid_ranges.size() < kMaxCmapRanges) font.cid_ranges.push_back({c, c, *value});
      }
    }
  }
  if (!codespace.empty()) {
    font.codespace.kind = Codespace::Kind::Ranges;
    font.code_bytes = codespace.back().byte_count;
    font.codespace.ranges = std::move(codespace);
  }
}

// The W array of a CIDFont: "c [w1 w2 ...]" and "c_first c_last w".
void read_cid_widths(const cos::Document& document, const cos::Array& w, PdfFont& font) {
  std::vector<cos::Object> items;
  items.reserve(w.size());
  for (const cos::Object& item : w) items.push_back(*cos::resolve_reference(document, item));
  std::size_t i = 0;
  while (i < items.size()) {
    auto first = items[i].as_number();
    if (!first || i + 1 >= items.size()) break;
    if (const cos::Array* list = items[i + 1].as_array()) {
      std::uint32_t cid = clamp_u32(*first);
      for (const cos::Object& width : *list) {
        auto value = number_of(document, &width);
        if (value && font.cid_widths.size() < kMaxCidWidths) font.cid_widths.try_emplace(cid, *value);
        if (cid == 0xFFFFFFFFu) break;
        ++cid;
      }
      i += 2;
      continue;
    }
    if (i + 2 >= items.size()) break;
    auto last = items[i + 1].as_number();
    auto width = items[i + 2].as_number();
    if (last && width && font.width_ranges.size() < kMaxCmapRanges) {
      font.width_ranges.push_back({clamp_u32(*first), clamp_u32(*last), *width});
    }
    i += 3;
  }
}

// A subset Type0 font with an embedded TrueType program: which CIDs have
// glyph outlines.
void read_glyph_cids(FontStreamContext& context, const cos::Dictionary& descendant,
                     const cos::Dictionary& descriptor, PdfFont& font) {
  const cos::Object* file = descriptor.find("FontFile2");
  if (!file) return;
  cos::SharedObject stream = cos::resolve_reference(context.document, *file);
  const cos::Stream* s = stream->as_stream();
  if (!s) return;
  auto program = decode_font_stream(context, *s, kFontProgramPerFilter);
  if (!program) return;
  if (auto repaired = repair_sfnt_version(*program)) *program = std::move(*repaired);
  auto parsed = SfntFont::parse(*program);
  if (!parsed) return;
  auto loca = parsed->table(table_tag("loca"));
  auto head = parsed->table(table_tag("head"));
  auto maxp = parsed->table(table_tag("maxp"));
  if (!loca || !head || !maxp) return;
  bool long_loca = detail::read_u16(*head, 50).value_or(0) == 1;

  ByteVector cid_to_gid;
  const cos::Object* map = descendant.find(cos::names::CIDToGIDMap);
  cos::SharedObject map_value = map ? cos::resolve_reference(context.document, *map) : nullptr;
  if (map_value && map_value->is_stream()) {
    auto bytes = decode_font_stream(context, map_value->stream(), kFontProgramPerFilter);
    if (!bytes) return;
    cid_to_gid = std::move(*bytes);
  } else {
    std::uint16_t glyphs = detail::read_u16(*maxp, 4).value_or(0);
    cid_to_gid.reserve(std::size_t{glyphs} * 2);
    for (std::uint32_t g = 0; g < glyphs; ++g) {
      cid_to_gid.push_back(static_cast<std::uint8_t>(g >> 8));
      cid_to_gid.push_back(static_cast<std::uint8_t>(g));
    }
  }
  std::vector<std::uint32_t> cids = cids_with_outlines(cid_to_gid, *loca, long_loca);
  if (cids.empty()) return;
  font.glyph_cids.assign(std::size_t{cids.back()} + 1, false);
  for (std::uint32_t cid : cids) font.glyph_cids[cid] = true;
}

bool name_says(std::string_view name, std::string_view word) {
  std::string lower;
  for (char c : name) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  return lower.find(word) != std::string::npos;
}

bool has_subset_tag(std::string_view name) {
  if (name.size() < 8 || name[6] != '+') return false;
  return std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace

std::string pdf_font_name(const cos::Document& document, const cos::Dictionary& font) {
  auto lossy = [](std::string_view bytes) {
    std::string text;
    for_each_code_point_bytewise(bytes, [&](char32_t c) { append_utf8(text, c); });
    return text;
  };
  if (auto base = font.find_name(cos::names::BaseFont)) return lossy(*base);
  if (font.find_name(cos::names::Subtype) == "Type3") {
    if (const cos::Object* d = font.find(cos::names::FontDescriptor)) {
      if (auto descriptor = cos::resolve_dictionary(document, *d)) {
        if (auto name = descriptor->find_name("FontName")) return lossy(*name);
      }
    }
  }
  return {};
}

double program_code_width(std::uint32_t code, const ProgramWidthContext& context,
                          std::vector<double>& widths) {
  const SfntFont& program = context.program;
  std::uint32_t glyph = 0;
  if (auto text = context.code_text_map.text_of(code)) {
    auto c = decode_utf8_at(*text, 0);
    if (c && c->length == text->size()) {
      if (auto charmap = program.charmap()) {
        glyph = charmap->glyph_of(c->code_point);
        if (glyph == 0 && charmap->is_symbol() && c->code_point <= 0xFF) {
          glyph = charmap->glyph_of(0xF000 + c->code_point);
        }
      }
    }
  }
  if (glyph == 0) {
    std::vector<detail::CmapRecord> records;
    if (auto cmap = program.table(table_tag("cmap"))) records = detail::cmap_records(*cmap);
    for (std::uint32_t offset : {0u, 0xF000u, 0xF100u, 0xF200u}) {
      for (const detail::CmapRecord& r : records) {
        glyph = detail::cmap_subtable_glyph(r.subtable, code + offset);
        if (glyph != 0) break;
      }
      if (glyph != 0) break;
    }
  }
  double units = program.units_per_em() == 0 ? 1.0 : program.units_per_em();
  double width = 0;
  if (glyph != 0) {
    width = program.advance_width(glyph).value_or(0) * 1000.0 / units;
  } else if (!context.unmapped_blank) {
    width = program.advance_width(0).value_or(0) * 1000.0 / units;
  }
  widths.push_back(width);
  return width;
}

PdfFont load_pdf_font(FontStreamContext& context, const cos::Dictionary& dict) {
  const cos::Document& document = context.document;
  PdfFont font;
  std::string_view subtype = dict.find_name(cos::names::Subtype).value_or("");
  font.is_cid = subtype == "Type0";
  font.name = pdf_font_name(document, dict);
  font.is_subset = has_subset_tag(font.name);
  font.codespace.kind = font.is_cid ? Codespace::Kind::TwoByte : Codespace::Kind::OneByte;
  font.code_bytes = font.is_cid ? 2 : 1;

  std::optional<cos::Dictionary> descendant;
  if (font.is_cid) {
    cos::SharedObject holder;
    if (const cos::Array* d = resolved_array(document, dict.find(cos::names::DescendantFonts), holder);
        d && !d->empty()) {
      descendant = cos::resolve_dictionary(document, d->front());
    }
  }
  const cos::Dictionary& described = descendant ? *descendant : dict;
  std::optional<cos::Dictionary> descriptor;
  if (const cos::Object* d = described.find(cos::names::FontDescriptor)) {
    descriptor = cos::resolve_dictionary(document, *d);
  }

  if (font.is_cid) {
    font.default_width = 1000;
    if (descendant) {
      if (auto dw = number_of(document, descendant->find(cos::names::DW))) {
        font.default_width = *dw;
        font.dw_given = true;
      }
      cos::SharedObject holder;
      if (const cos::Array* w = resolved_array(document, descendant->find("W"), holder)) {
        read_cid_widths(document, *w, font);
      }
    }
    if (const cos::Object* e = dict.find(cos::names::Encoding)) {
      cos::SharedObject encoding = cos::resolve_reference(document, *e);
      if (const cos::Stream* s = encoding->as_stream()) {
        if (auto bytes = decode_font_stream(context, *s, kFontProgramPerFilter)) {
          read_encoding_cmap(*bytes, font);
        }
      }
    }
  } else {
    font.first_char = clamp_u32(number_of(document, dict.find("FirstChar")).value_or(0));
    cos::SharedObject holder;
    const cos::Array* widths = resolved_array(document, dict.find("Widths"), holder);
    if (widths) {
      font.widths.reserve(std::min(widths->size(), kMaxWidths));
      for (const cos::Object& w : *widths) {
        if (font.widths.size() >= kMaxWidths) break;
        font.widths.push_back(number_of(document, &w).value_or(0));
      }
    }
    if (descriptor) {
      font.default_width = number_of(document, descriptor->find("MissingWidth")).value_or(0);
    }
    if (subtype == "Type3") {
      cos::SharedObject matrix_holder;
      if (const cos::Array* m = resolved_array(document, dict.find("FontMatrix"), matrix_holder);
          m && m->size() == 6) {
        std::vector<double> numbers;
        for (const cos::Object& v : *m) {
          if (auto n = number_of(document, &v)) numbers.push_back(*n);
        }
        if (numbers.size() == 6) font.scale = numbers[0];
      }
    } else if (!widths) {
      Standard14Match match = match_standard14(font.name);
      font.standard_font =
          match.kind == Standard14Match::Kind::NoMatch ? StandardFont::Helvetica : match.font;
    }
  }

  font.code_text_map = read_code_text_map(context, dict, font.is_cid);

  if (descriptor) {
    if (auto ascent = number_of(document, descriptor->find("Ascent")); ascent && *ascent / 1000 > 0.3) {
      font.ascent = std::min(*ascent / 1000, 1.5);
    }
    if (auto descent = number_of(document, descriptor->find("Descent"));
        descent && *descent / 1000 < -0.05) {
      font.descent = std::max(*descent / 1000, -0.6);
    }
    auto flags = number_of(document, descriptor->find("Flags")).value_or(0);
    auto bits = static_cast<std::int64_t>(std::isfinite(flags) ? std::clamp(flags, -4e18, 4e18) : 0);
    font.bold = (bits & kForceBoldFlag) != 0 ||
                number_of(document, descriptor->find("FontWeight")).value_or(0) >= 600;
    font.italic = (bits & kItalicFlag) != 0 ||
                  number_of(document, descriptor->find("ItalicAngle")).value_or(0) != 0;
    if (font.is_cid && font.is_subset && descendant) {
      read_glyph_cids(context, *descendant, *descriptor, font);
    }
    // A simple TrueType font without Widths takes them from its program.
    if (!font.is_cid && subtype == "TrueType" && font.widths.empty()) {
      if (const cos::Object* file = descriptor->find("FontFile2")) {
        cos::SharedObject stream = cos::resolve_reference(document, *file);
        if (const cos::Stream* s = stream->as_stream()) {
          if (auto program = decode_font_stream(context, *s, kFontProgramPerFilter)) {
            if (auto parsed = SfntFont::parse(*program)) {
              ProgramWidthContext widths{font.code_text_map, *parsed, false};
              font.first_char = 0;
              for (std::uint32_t code = 0; code < 256; ++code) {
                program_code_width(code, widths, font.widths);
              }
            }
          }
        }
      }
    }
  }
  if (subtype == "Type3") {
    cos::SharedObject holder;
    if (const cos::Array* box = resolved_array(document, dict.find("FontBBox"), holder);
        box && box->size() == 4) {
      auto low = number_of(document, &(*box)[1]);
      auto high = number_of(document, &(*box)[3]);
      if (low && high && *high > *low) {
        font.ascent = *high * font.scale;
        font.descent = *low * font.scale;
      }
    }
  }
  font.bold = font.bold || name_says(font.name, "bold") || name_says(font.name, "black");
  font.italic = font.italic || name_says(font.name, "italic") || name_says(font.name, "oblique");
  font.budget_exhausted = context.budget_refused;
  font.finish();
  return font;
}

}  // namespace pdfdrell::fonts
