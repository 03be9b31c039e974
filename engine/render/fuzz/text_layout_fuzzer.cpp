// Hostile glyph layouts through the reading order, the page assembly and the
// page-text queries. Each 9 bytes make one glyph: a text from a small table
// (letters, marks, right-to-left and CJK text, spaces, ligatures, controls),
// four coordinates and a direction. The results must stay well formed.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

#include "engine/render/text/assembly.h"
#include "engine/render/text/reading_order.h"
#include "engine/render/text/search.h"

namespace {

using namespace pdfdrell::render;

constexpr std::string_view kTexts[] = {
    "a", "b", "e", "x", "-", ".", " ", "1", "2", "\xCC\x81",        // combining acute
    "\xD7\x90", "\xD7\x91", "\xD8\xA7", "\xD9\xA3",                  // Hebrew, Arabic, Arabic digit
    "\xE4\xB8\xAD", "\xE6\x96\x87", "\xE0\xB8\x81", "\xE0\xB8\xB4",  // CJK, Thai
    "\xEF\xAC\x81", "\xC2\xAD", "\xE2\x80\x8B", "%", "ff", "\xC2\xA0", "", "\x01",
};

float coordinate(const std::uint8_t* p) {
  std::int16_t v;
  std::memcpy(&v, p, 2);
  return static_cast<float>(v) / 16;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<PageGlyph> glyphs;
  std::vector<DeviceGlyph> device;
  for (std::size_t at = 0; at + 10 <= size && glyphs.size() < 4000; at += 10) {
    const std::uint8_t* p = data + at;
    PageGlyph g;
    g.text = std::string(kTexts[p[0] % std::size(kTexts)]);
    const float x0 = coordinate(p + 1), y0 = coordinate(p + 3);
    const float w = coordinate(p + 5) / 8, h = coordinate(p + 7) / 8;
    g.bbox = {std::fmin(x0, x0 + w), std::fmin(y0, y0 + h), std::fmax(x0, x0 + w), std::fmax(y0, y0 + h)};
    const double angle = (p[9] % 16) * 3.14159265358979 / 8;
    const double dx = std::cos(angle), dy = std::sin(angle);
    g.direction = {static_cast<float>(dx), static_cast<float>(dy)};
    g.quad = {{{g.bbox.x0, g.bbox.y1}, {g.bbox.x1, g.bbox.y1}, {g.bbox.x1, g.bbox.y0}, {g.bbox.x0, g.bbox.y0}}};
    glyphs.push_back(g);
    DeviceGlyph d;
    d.dir_x = dx;
    d.dir_y = dy;
    d.code = std::fabs(dx) >= std::fabs(dy) ? (dx >= 0 ? 0 : 2) : (dy > 0 ? 1 : 3);
    d.glyph = g;
    device.push_back(std::move(d));
  }

  const ReadingOrder order = compute_reading_order(glyphs);
  check(order.order.size() == order.lines.size() && order.order.size() == order.space_before.size());
  std::set<std::uint64_t> seen;
  for (std::size_t i = 0; i < order.order.size(); ++i) {
    check(order.order[i] < glyphs.size() && seen.insert(order.order[i]).second);
    check(i == 0 || order.lines[i] >= order.lines[i - 1]);
  }

  const PageText page = assemble_page_text(std::move(device), 400, 300, false);
  check(page.glyphs.size() == page.lines.size() && page.lines.size() == page.space_before.size());
  check(page.glyphs.size() <= glyphs.size());
  (void)page.text();
  const std::string_view query = size > 0 && data[0] % 2 ? "a b" : "ex";
  for (const TextRange& r : page.search(query, false, data[0] % 3 == 0, UINT64_MAX))
    check(r.start < r.end && r.end <= page.glyphs.size());
  (void)page.range_rects(0, page.glyphs.size());
  if (!page.glyphs.empty()) {
    const auto hit = page.nearest_glyph(10, 10);
    check(hit && *hit < page.glyphs.size());
    const auto word = page.word_at(*hit);
    check(word && word->first <= *hit && *hit <= word->last);
  }
  const auto inside = page.glyphs_in_rect({-100, -100, 300, 300});
  (void)page.column_text(inside);
  (void)page.glyph_rects(inside);
  return 0;
}
