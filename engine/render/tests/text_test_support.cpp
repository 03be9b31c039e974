#include "engine/render/tests/text_test_support.h"

#include "engine/render/text/detail/unicode.h"

namespace pdfdrell::render::testing {

PageGlyph glyph(std::string_view text, float x0, float y0, float x1, float y1) {
  PageGlyph g;
  g.text = std::string(text);
  g.bbox = {x0, y0, x1, y1};
  g.quad = {{{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}}};
  g.direction = {1, 0};
  return g;
}

namespace {

std::vector<std::string> characters(std::string_view text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto c = text_detail::decode_utf8_at(text, pos);
    out.emplace_back(text.substr(pos, c.size));
    pos += c.size;
  }
  return out;
}

}  // namespace

std::vector<PageGlyph> lay(std::string_view text, float x, float top, float height, float advance,
                           bool space_glyphs) {
  std::vector<PageGlyph> out;
  for (const std::string& c : characters(text)) {
    if (c != " " || space_glyphs) out.push_back(glyph(c, x, top, x + advance, top + height));
    x += advance;
  }
  return out;
}

std::vector<PageGlyph> lay_rtl(std::string_view text, float x, float top, float height, float advance) {
  std::vector<PageGlyph> out;
  for (const std::string& c : characters(text)) {
    if (c != " ") {
      PageGlyph g = glyph(c, x - advance, top, x, top + height);
      g.direction = {1, 0};
      out.push_back(g);
    }
    x -= advance;
  }
  return out;
}

void append(std::vector<PageGlyph>& to, const std::vector<PageGlyph>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

PageText read_order(const std::vector<PageGlyph>& glyphs) {
  const ReadingOrder r = compute_reading_order(glyphs);
  PageText t;
  for (const std::uint64_t i : r.order) t.glyphs.push_back(glyphs[i]);
  t.lines = r.lines;
  t.space_before = r.space_before;
  return t;
}

std::vector<std::string> chars(std::string_view s) { return characters(s); }

PageText page_from(const std::vector<std::vector<std::string>>& lines, float line_gap) {
  PageText t;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    float x = 10;
    const float top = 10 + line_gap * static_cast<float>(l);
    bool space = false;
    for (const std::string& g : lines[l]) {
      if (g == " ") {
        space = true;
        x += 5;
        continue;
      }
      t.glyphs.push_back(glyph(g, x, top, x + 5, top + 10));
      t.lines.push_back(static_cast<std::uint32_t>(l));
      t.space_before.push_back(space ? 1 : 0);
      space = false;
      x += 5;
    }
  }
  return t;
}

std::string read_text(const std::vector<PageGlyph>& glyphs) { return read_order(glyphs).text(); }

}  // namespace pdfdrell::render::testing
