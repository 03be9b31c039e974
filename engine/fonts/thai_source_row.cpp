#include "engine/fonts/thai_source_row.h"

#include <cmath>

#include "engine/base/utf8.h"
#include "engine/fonts/detail/describe_char.h"
#include "engine/fonts/sfnt.h"

namespace pdfdrell::fonts {

namespace {

constexpr std::size_t kMaxRowBytes = 262144;
constexpr std::size_t kMaxRowGlyphs = 65534;
constexpr std::string_view kRowMessage = "shape one bounded Thai source row at a time";
constexpr std::string_view kGlyphMessage =
    "the Thai subset lacks a required contextual glyph; load the complete original face";
constexpr std::string_view kBudgetMessage = "Thai source row exceeds the shaping budget";

bool is_consonant(char32_t c) { return c >= 0x0E01 && c <= 0x0E2E; }
bool is_tall(char32_t c) { return c == 0x0E1B || c == 0x0E1D || c == 0x0E1F; }
bool is_above_mark(char32_t c) {
  return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E37) || c == 0x0E47 || c == 0x0E4D || c == 0x0E4E;
}
bool is_tone_mark(char32_t c) { return c >= 0x0E48 && c <= 0x0E4C; }
bool is_below_mark(char32_t c) { return c >= 0x0E38 && c <= 0x0E3A; }

std::string missing_mark_message(char32_t c) {
  return "the Thai subset lacks a required contextual mark for " + detail::describe_char(c) +
         "; load the complete original face or explicitly select a replacement font";
}

// The shifted or shortened form each character of the row needs in a font
// that keeps them at fixed private-use code points.
std::optional<char32_t> first_missing_form(std::string_view row, const std::optional<Charmap>& map) {
  std::vector<char32_t> chars;
  for_each_code_point_bytewise(row, [&](char32_t c) { chars.push_back(c); });
  std::optional<char32_t> base;
  bool above = false;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    const bool tall = base && is_tall(*base);
    std::optional<char32_t> form;
    if (c == 0x0E31) {
      if (tall) form = 0xF710;
    } else if (c >= 0x0E34 && c <= 0x0E37) {
      if (tall) form = 0xF701 + (c - 0x0E34);
    } else if (c == 0x0E47) {
      if (tall) form = 0xF712;
    } else if (c == 0x0E4D || c == 0x0E33) {
      if (tall) form = 0xF711;
    } else if (is_tone_mark(c)) {
      char32_t offset = c - 0x0E48;
      if (above) {
        if (tall) form = 0xF713 + offset;
      } else if (i + 1 < chars.size() && chars[i + 1] == 0x0E33) {
        if (tall) form = 0xF713 + offset;
      } else {
        form = (tall ? 0xF705 : 0xF70A) + offset;
      }
    } else if (is_below_mark(c) && base) {
      if (*base == 0x0E0E || *base == 0x0E0F) {
        form = 0xF718 + (c - 0x0E38);
      } else if (*base == 0x0E0D) {
        form = 0xF70F;
      } else if (*base == 0x0E10) {
        form = 0xF700;
      }
    }
    if (form && (!map || map->glyph_of(*form) == 0)) return c;

    if (is_consonant(c)) {
      base = c;
      above = false;
    } else if (is_above_mark(c)) {
      above = true;
    } else if (!is_tone_mark(c) && !is_below_mark(c)) {
      base.reset();
      above = false;
    }
  }
  return std::nullopt;
}

}  // namespace

Expected<ThaiSourceRow, std::string> shape_thai_source_row(const ThaiSourceFont& font,
                                                           std::string_view row) {
  if (row.size() > kMaxRowBytes || row.find_first_of("\r\n") != std::string_view::npos) {
    return make_unexpected(std::string(kRowMessage));
  }
  if (!font.opentype_thai) {
    auto parsed = SfntFont::parse(font.program);
    if (!parsed) return make_unexpected(message(parsed.error()));
    std::optional<Charmap> map;
    if (auto cmap = parsed->table(table_tag("cmap")); cmap && cmap->size() > 3) {
      map = parsed->charmap();
    }
    if (auto c = first_missing_form(row, map)) return make_unexpected(missing_mark_message(*c));
  }

  ThaiSourceRow result;
  double pen = 0;
  std::size_t start = 0;
  while (start < row.size()) {
    std::size_t space = row.find(' ', start);
    bool ends_in_space = space != std::string_view::npos;
    std::string_view word = row.substr(start, ends_in_space ? space - start : std::string_view::npos);
    start = ends_in_space ? space + 1 : row.size();
    if (!word.empty()) {
      auto shaped = shape_text(font.program, word, !font.opentype_thai);
      if (!shaped) return make_unexpected(std::move(shaped.error()));
      for (ShapedGlyph& glyph : shaped->glyphs) {
        if (!font.glyph_codes) return make_unexpected(std::string(kGlyphMessage));
        auto it = font.glyph_codes->find(glyph.glyph_id);
        if (it == font.glyph_codes->end()) return make_unexpected(std::string(kGlyphMessage));
        glyph.x += pen;
        result.codes.push_back(
            std::string{static_cast<char>(it->second >> 8), static_cast<char>(it->second & 0xFF)});
        result.glyphs.push_back(std::move(glyph));
      }
      pen += shaped->advance;
    }
    if (ends_in_space) {
      result.glyphs.push_back(ShapedGlyph{" ", pen, 0, 0});
      result.codes.emplace_back();
      pen += font.space_width;
    }
    if (result.glyphs.size() > kMaxRowGlyphs || !std::isfinite(pen)) {
      return make_unexpected(std::string(kBudgetMessage));
    }
  }
  result.advance = pen;
  return result;
}

}  // namespace pdfdrell::fonts
