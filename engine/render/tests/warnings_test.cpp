#include "engine/render/text_support.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/options.h"

namespace pdfdrell::render {
namespace {

PageText page_of(std::vector<std::string> texts, std::vector<std::uint32_t> lines,
                 std::vector<std::uint8_t> spaces = {}) {
  PageText t;
  for (auto& s : texts) t.glyphs.push_back({std::move(s), {}});
  t.lines = std::move(lines);
  t.space_before = std::move(spaces);
  return t;
}

TEST(TextSupport, WordCheck) {
  const PageText t = page_of({"a", "\u00ad", "\ufe0f", "b", "", "c"}, {0, 0, 0, 0, 0, 1});
  struct Case {
    std::size_t reference, tested;
    int answer;
    bool flag;
  };
  const Case cases[] = {
      {0, 3, 1, false}, {0, 1, 2, false},  // a soft hyphen alone shows nothing
      {0, 2, 2, false}, {0, 4, 2, false}, {0, 5, 0, true},  {0, 9, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tested);
    bool flag = false;
    EXPECT_EQ(glyph_word_check(t, c.reference, c.tested, flag), c.answer);
    EXPECT_EQ(flag, c.flag);
  }
}

TEST(TextSupport, RunText) {
  const PageText t = page_of({"a", "b", "c", "d", "e", "f", "g", "h"}, {}, {false, false, false,
                                                                            false, false, true});
  const std::size_t run[] = {3, 4, 7, 99};
  EXPECT_EQ(glyph_run_text(t, run), "de h");  // 7 has no flag entry: a space
  const std::size_t flagged[] = {4, 5};
  EXPECT_EQ(glyph_run_text(t, flagged), "e f");
  const std::size_t backwards[] = {2, 1};
  EXPECT_EQ(glyph_run_text(t, backwards), "c b");
}

TEST(TextSupport, FirstProperQuad) {
  const Quad line{{{0, 0}, {1, 1}, {2, 2}, {3, 3}}};
  const Quad square{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  const Quad quads[] = {line, square};
  EXPECT_EQ(first_proper_quad(quads), square);
  const Quad only_line[] = {line};
  EXPECT_FALSE(first_proper_quad(only_line));
}

TEST(TextSupport, WarningCodes) {
  WarningsCollector c;
  for (std::uint8_t kind : {0, 1, 3, 2, 3, 6, 5, 4, 9}) record_interpreter_warning(c, kind);
  EXPECT_EQ(c.take(), (std::vector<std::uint8_t>{1, 0, 3, 2}));
  EXPECT_TRUE(c.take().empty());
}

TEST(TextLayout, CharacterClasses) {
  EXPECT_FALSE(is_word_character(U'\u65e5'));
  EXPECT_FALSE(is_word_character(U'\u672c'));
  EXPECT_TRUE(is_word_character(U'\u00e9'));
  EXPECT_TRUE(is_word_character(U'7'));
  EXPECT_TRUE(is_word_character(U'\u3007'));  // numeric, though in a spaceless range
  EXPECT_FALSE(is_word_character(U'-'));
  EXPECT_EQ(text_direction_kind("\u05e9\u05dc\u05d5\u05dd 42"), 1);
  EXPECT_EQ(text_direction_kind("word"), 0);
  EXPECT_EQ(text_direction_kind("...."), 2);
  EXPECT_EQ(text_direction_kind(""), 2);
  EXPECT_EQ(text_direction_kind("e\u0301"), 0);
  EXPECT_EQ(text_direction_kind("\u0301"), 2);
}

TEST(TextLayout, SearchForm) {
  EXPECT_EQ(search_form(false, "\ufb01le"), "file");
  EXPECT_EQ(search_form(true, "\ufb01LE"), "fiLE");
  EXPECT_EQ(search_form(false, "\u039f\u0394\u039f\u03a3"), "\u03bf\u03b4\u03bf\u03c2");
}

TEST(TextLayout, DuplicateRuns) {
  std::vector<LayoutGlyph> glyphs;
  auto add = [&](std::string text, float x, float y) {
    glyphs.push_back({std::move(text), {}, {x, y, x + 5, y + 10}});
  };
  add("a", 0, 0);
  add("b", 5, 0);
  add("a", 0.3f, 0);
  add("b", 5.3f, 0);
  add("a", 3, 0);
  add("b", 8, 0);
  RunGrid grid;
  grid.runs = {{2, 4}, {4, 6}};
  grid.next = {std::nullopt, std::nullopt};
  const RunKey near{7, 0, 0}, far{7, 1, 0};
  grid.first[near] = 0;
  grid.first[far] = 1;
  std::uint64_t budget = 10;
  EXPECT_TRUE(is_duplicate_run(grid, glyphs, {0, 2}, near, 0, 0, budget));
  EXPECT_FALSE(is_duplicate_run(grid, glyphs, {0, 2}, near, 1, 0, budget));  // 3 units away
  std::uint64_t none = 0;
  EXPECT_FALSE(is_duplicate_run(grid, glyphs, {0, 2}, near, 0, 0, none));
  EXPECT_EQ(budget, 8u);
}

TEST(TextLayout, GroupFrames) {
  const Box b{1, 2, 3, 5};
  const Box boxes[] = {b};
  EXPECT_EQ(upright_group_boxes(0, 100, 200, boxes)[0], b);
  EXPECT_EQ(upright_group_boxes(1, 100, 200, boxes)[0], (Box{2, 97, 5, 99}));
  EXPECT_EQ(upright_group_boxes(2, 100, 200, boxes)[0], (Box{97, 195, 99, 198}));
  EXPECT_EQ(upright_group_boxes(3, 100, 200, boxes)[0], (Box{195, 1, 198, 3}));

  // Two glyphs along a 45-degree line, 10 long and 4 thick each.
  const double r = std::sqrt(0.5);
  auto quad = [&](double s) {
    auto p = [&](double a, double c) {
      return Point{static_cast<float>(a * r - c * r), static_cast<float>(a * r + c * r)};
    };
    return Quad{p(s, -2), p(s + 10, -2), p(s + 10, 2), p(s, 2)};
  };
  const Quad quads[] = {quad(0), quad(10)};
  const auto common = straightened_group_boxes(quads, std::array<double, 2>{r, r}, {});
  EXPECT_NEAR(common[1][0], 10, 1e-4);
  EXPECT_NEAR(common[1][2], 20, 1e-4);
  EXPECT_NEAR(common[1][1], -2, 1e-4);
  const std::array<double, 2> dirs[] = {{r, r}, {r, r}};
  const auto own = straightened_group_boxes(quads, std::nullopt, dirs);
  EXPECT_NEAR(own[0][0], 0, 1e-4);
  EXPECT_NEAR(own[1][0], 10, 1e-4);
  EXPECT_NEAR(own[1][2], 20, 1e-4);
  EXPECT_NEAR(own[1][1], -2, 1e-4);
  EXPECT_NEAR(own[1][3], 2, 1e-4);
}

TEST(TextLayout, AppendLaidOutGroup) {
  PageText page = page_of({"x"}, {4}, {false});
  std::vector<std::optional<PageGlyph>> source{PageGlyph{"a", {}}, PageGlyph{"b", {}},
                                               PageGlyph{"c", {}}};
  const std::size_t order[] = {2, 0, 2, 7, 1};
  const std::uint32_t lines[] = {0, 0, 0, 0, 1};
  const bool spaces[] = {false, true, false, false};  // shortest list: four entries
  append_laid_out_group(page, source, order, lines, spaces);
  ASSERT_EQ(page.glyphs.size(), 3u);
  EXPECT_EQ(page.glyphs[1].text, "c");
  EXPECT_EQ(page.glyphs[2].text, "a");
  EXPECT_EQ(page.lines, (std::vector<std::uint32_t>{4, 5, 5}));
  EXPECT_EQ(page.space_before, (std::vector<std::uint8_t>{0, 0, 1}));
  EXPECT_TRUE(source[1]);  // beyond the shortest list: not taken
}

}  // namespace
}  // namespace pdfdrell::render
