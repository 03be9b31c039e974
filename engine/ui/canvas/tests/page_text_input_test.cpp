// The pointer on a page's text, frame by frame as the page painter runs it:
// press counting, word, line and page selection, drags, Shift-click, area
// selection, and the marks painted over the page.
#include "engine/ui/canvas/page_text_input.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

using Pair = std::pair<std::uint64_t, std::uint64_t>;

// Lines of 10-point wide glyphs, 12 points high, 20 points apart, from
// (50, 100); a blank in a line starts a new word.
std::shared_ptr<render::PageText> page_text(std::initializer_list<std::string_view> lines) {
  auto text = std::make_shared<render::PageText>();
  float y = 100;
  std::uint32_t line = 0;
  for (std::string_view l : lines) {
    float x = 50;
    bool space = false;
    for (char ch : l) {
      if (ch == ' ') {
        space = true;
        x += 10;
        continue;
      }
      render::PageGlyph g;
      g.text = std::string(1, ch);
      g.bbox = {x, y, x + 10, y + 12};
      g.quad = {render::TextPoint{x, y + 12}, {x + 10, y + 12}, {x + 10, y}, {x, y}};
      text->glyphs.push_back(g);
      text->lines.push_back(line);
      text->space_before.push_back(space ? 1 : 0);
      space = false;
      x += 10;
    }
    y += 20;
    ++line;
  }
  return text;
}

void expect_near(const SurfaceRect& a, const SurfaceRect& b) {
  EXPECT_NEAR(a.x0, b.x0, 0.01f);
  EXPECT_NEAR(a.y0, b.y0, 0.01f);
  EXPECT_NEAR(a.x1, b.x1, 0.01f);
  EXPECT_NEAR(a.y1, b.y1, 0.01f);
}

// The page shown at twice its size from (100, 50), unrotated.
const PagePlacement kPlacement{{100, 50, 100 + 1224, 50 + 1584}, 612, 792, 0};

// Screen point over page-text point (x, y).
std::array<float, 2> at(float x, float y) { return {100 + 2 * x, 50 + 2 * y}; }
// The middle of glyph i of a line starting at x 50.
std::array<float, 2> glyph(int column, int line) { return at(55 + 10.0f * column, 106 + 20.0f * line); }

struct PageTextPointer : ::testing::Test {
  panes::DocTab tab;
  std::shared_ptr<render::PageText> text = page_text({"Hello big world", "Second line here"});
  double now = 10;

  void SetUp() override { tab.image_cache.page_texts[0] = text; }

  // One frame of the page: what the pointer did, then the text work.
  void frame(TextPointerInput in) {
    in.now = now;
    TextFrameState state;
    if (in.press) tab.text_pointer.drag_decided = false;
    if (in.dragged) tab.text_pointer.drag_decided = true;
    page_text_pointer(tab, in, state, 0, kPlacement, *text, nullptr);
    if (in.released) {
      tab.text_pointer.press_on_page = false;
      tab.text_pointer.drag_decided = false;
    }
    now += 0.05;
  }
  void click(std::array<float, 2> p, bool shift = false, std::uint8_t tool = 0) {
    TextPointerInput in;
    in.pointer = p;
    in.press = p;
    in.shift = shift;
    in.tool = tool;
    frame(in);
    in.press.reset();
    in.released = true;
    frame(in);
  }
  void drag(std::array<float, 2> from, std::array<float, 2> to, bool alt = false) {
    TextPointerInput in;
    in.pointer = from;
    in.press = from;
    in.alt = alt;
    frame(in);
    in.press.reset();
    in.pointer = to;
    in.dragged = true;
    frame(in);
    in.dragged = false;
    in.drag_stopped = true;
    in.released = true;
    frame(in);
  }
  std::string selected() const { return tab.collect_selected_text().value_or("<none>"); }
};

TEST_F(PageTextPointer, MultipleClicksSelectWordLineAndPage) {
  click(glyph(7, 0));
  EXPECT_FALSE(tab.text_selection) << "a plain click selects nothing";
  click(glyph(7, 0));
  EXPECT_EQ(selected(), "big");
  EXPECT_EQ(tab.selected_text, "big");
  click(glyph(7, 0));
  EXPECT_EQ(selected(), "Hello big world");
  click(glyph(7, 0));
  EXPECT_EQ(selected(), "Hello big world\nSecond line here");
  // A slow press starts again from one.
  now += 1;
  click(glyph(7, 0));
  EXPECT_FALSE(tab.text_selection);
  // So does a press too far from the last one.
  click(glyph(7, 0));
  click(glyph(12, 0));
  EXPECT_EQ(tab.text_pointer.click_count, 1u);
}

TEST_F(PageTextPointer, ColumnToolCountsATripleClickAsOne) {
  click(glyph(7, 0), false, kColumnSelectTool);
  click(glyph(7, 0), false, kColumnSelectTool);
  EXPECT_EQ(selected(), "big");
  click(glyph(7, 0), false, kColumnSelectTool);
  EXPECT_EQ(tab.text_pointer.click_count, 3u);
  // Counted as a single press: an area selection of one point, then dropped
  // by the click.
  EXPECT_FALSE(tab.text_selection);
}

TEST_F(PageTextPointer, DragSelectsEveryCharacterBetween) {
  drag(glyph(0, 0), glyph(5, 1));
  EXPECT_EQ(selected(), "Hello big world\nSecond");
  // Backwards gives the same text.
  drag(glyph(5, 1), glyph(0, 0));
  EXPECT_EQ(selected(), "Hello big world\nSecond");
  ASSERT_TRUE(tab.text_selection);
  EXPECT_EQ(tab.text_selection->anchor, 18u);
}

TEST_F(PageTextPointer, DragAfterADoubleClickGrowsByWords) {
  click(glyph(7, 0));
  TextPointerInput in;
  in.pointer = glyph(7, 0);
  in.press = glyph(7, 0);
  frame(in);
  EXPECT_EQ(selected(), "big");
  in.press.reset();
  in.pointer = glyph(2, 1);
  in.dragged = true;
  frame(in);
  EXPECT_EQ(selected(), "big world\nSecond");
  in.pointer = glyph(1, 0);
  frame(in);
  EXPECT_EQ(selected(), "Hello big");
}

TEST_F(PageTextPointer, ShiftClickExtendsFromTheAnchor) {
  drag(glyph(0, 0), glyph(4, 0));
  EXPECT_EQ(selected(), "Hello");
  now += 1;
  click(glyph(2, 1), true);
  EXPECT_EQ(selected(), "Hello big world\nSec");
  now += 1;
  click(glyph(14, 0), true);
  EXPECT_EQ(selected(), "Hello big world");
  // Without Shift a click drops the selection.
  now += 1;
  click(glyph(3, 1));
  EXPECT_FALSE(tab.text_selection);
  EXPECT_FALSE(tab.selected_text);
}

TEST_F(PageTextPointer, AreaSelectionWithAlt) {
  drag(at(45, 95), at(111, 135), true);
  ASSERT_TRUE(tab.text_selection);
  EXPECT_EQ(tab.text_selection->kind, TextSelection::Kind::Block);
  EXPECT_EQ(selected(), "Hello Second");
  // An area that holds no text is dropped when the drag stops.
  drag(at(300, 400), at(350, 450), true);
  EXPECT_FALSE(tab.text_selection);
}

TEST_F(PageTextPointer, NothingHappensWhileTheContentToolsHoldThePointer) {
  TextPointerInput in;
  in.pointer = glyph(7, 0);
  in.press = glyph(7, 0);
  in.pointer_taken = true;
  frame(in);
  EXPECT_EQ(tab.text_pointer.click_count, 0u);
  EXPECT_EQ(tab.text_pointer.cursor, TextPointerState::Cursor::Default);
  in.pointer_taken = false;
  in.press.reset();
  frame(in);
  EXPECT_EQ(tab.text_pointer.cursor, TextPointerState::Cursor::Text);
  in.alt = true;
  in.pointer = at(400, 600);
  frame(in);
  EXPECT_EQ(tab.text_pointer.cursor, TextPointerState::Cursor::Crosshair);
}

TEST_F(PageTextPointer, ContextPointInPdfSpace) {
  render::PageInfo info;
  info.crop_box = {0, 0, 612, 792};
  TextPointerInput in;
  in.pointer = at(100, 92);
  in.secondary_clicked = true;
  TextFrameState state;
  page_text_pointer(tab, in, state, 0, kPlacement, *text, &info);
  ASSERT_TRUE(tab.text_pointer.context_point);
  EXPECT_EQ(tab.text_pointer.context_point->page, 0u);
  EXPECT_NEAR(tab.text_pointer.context_point->x, 100, 0.01);
  EXPECT_NEAR(tab.text_pointer.context_point->y, 700, 0.01);
  // Once per frame.
  tab.text_pointer.context_point.reset();
  page_text_pointer(tab, in, state, 0, kPlacement, *text, &info);
  EXPECT_FALSE(tab.text_pointer.context_point);
}

TEST(TextUnitRange, WordLineAndPage) {
  const auto text = page_text({"ab cd", "ef"});
  EXPECT_EQ(text_unit_range(*text, kWordUnit, 3), (Pair{2, 3}));
  EXPECT_EQ(text_unit_range(*text, kLineUnit, 1), (Pair{0, 3}));
  EXPECT_EQ(text_unit_range(*text, kLineUnit, 4), (Pair{4, 5}));
  EXPECT_EQ(text_unit_range(*text, 4, 0), (Pair{0, 5}));
  EXPECT_EQ(text_unit_range(*text, 9, 99), (Pair{0, 5}));
  EXPECT_FALSE(text_unit_range(*text, kLineUnit, 6));
  EXPECT_FALSE(text_unit_range(*text, kWordUnit, 6));
  EXPECT_FALSE(text_unit_range(render::PageText{}, 4, 0));
}

TEST(TextMarks, SearchHitsSelectAllAndSelectionInOrder) {
  panes::DocTab tab;
  const auto text = page_text({"Hello big world"});
  tab.find.emplace();
  tab.find->query = "big";
  tab.find->matches = {{0, 5, 8}, {1, 0, 3}, {0, 0, 5}};
  tab.find->current = 2;
  tab.text_selection = TextSelection::range(0, 8, 5);
  const auto marks = text_marks(tab, 0, kPlacement, *text, true);
  ASSERT_EQ(marks.size(), 3u);
  // A hit is one point larger than its characters on every side (two screen
  // points at this zoom); the current one is orange.
  expect_near(marks[0].rect, SurfaceRect{100 + 2 * 109.0f, 50 + 2 * 99.0f, 100 + 2 * 141.0f, 50 + 2 * 113.0f});
  EXPECT_EQ(marks[0].colour, kHitFill);
  EXPECT_EQ(marks[0].radius, 2);
  EXPECT_EQ(marks[1].colour, kCurrentHitFill);
  // "bigw": the selection runs over the blank between the words.
  expect_near(marks[2].rect, SurfaceRect{100 + 2 * 110.0f, 50 + 2 * 100.0f, 100 + 2 * 160.0f, 50 + 2 * 112.0f});
  EXPECT_EQ(marks[2].colour, kSelectionFill);

  tab.find.reset();
  tab.text_selection = TextSelection::column(0, {45, 95, 75, 115});
  tab.all_text_selected = true;
  const auto area = text_marks(tab, 0, kPlacement, *text, true);
  ASSERT_EQ(area.size(), 3u);  // all text, the area's glyphs, its outline
  EXPECT_TRUE(area[2].outline);
  EXPECT_EQ(area[2].colour, kAreaOutline);
  EXPECT_EQ(text_marks(tab, 1, kPlacement, *text, true).size(), 1u);
}

TEST(PageTextMapping, RotatedViewRoundTrips) {
  for (const std::uint16_t rotation : {0, 90, 180, 270}) {
    PagePlacement p{{10, 20, 10 + 792, 20 + 612}, 612, 792, rotation};
    if (rotation == 0 || rotation == 180) p.rect = {10, 20, 10 + 612, 20 + 792};
    const render::TextRect r{100, 200, 150, 230};
    const SurfaceRect s = page_text_to_screen(p, r);
    const auto a = screen_to_page_text(p, {s.x0, s.y0});
    const auto b = screen_to_page_text(p, {s.x1, s.y1});
    EXPECT_NEAR(std::min(a[0], b[0]), 100, 0.01) << rotation;
    EXPECT_NEAR(std::max(a[1], b[1]), 230, 0.01) << rotation;
    EXPECT_NEAR(s.width() * s.height(), 50 * 30, 0.5) << rotation;
  }
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
