// The text selection's action bar: its gates, its place beside the last
// selected line, its buttons and what they do to the tab.
#include "engine/ui/canvas/selection_actions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

// One line "Hello world" of 10-point glyphs at (50, 100) on a Letter page.
std::shared_ptr<render::PageText> hello() {
  auto text = std::make_shared<render::PageText>();
  float x = 50;
  for (char c : std::string("Helloworld")) {
    render::PageGlyph g;
    g.text = std::string(1, c);
    g.bbox = {x, 100, x + 10, 112};
    text->glyphs.push_back(g);
    text->lines.push_back(0);
    text->space_before.push_back(text->glyphs.size() == 6 ? 1 : 0);
    x += 10;
  }
  return text;
}

struct FakeHost final : SelectionActionHost {
  std::vector<std::uint8_t> markups;
  std::vector<bool> composers;
  std::array<double, 2> anchor{};
  std::size_t quads = 0;
  void add_text_markup(panes::DocTab&, std::uint8_t kind, const SelectionQuads& q) override {
    markups.push_back(kind);
    quads = q.quads.size();
  }
  void open_composer(panes::DocTab&, bool replace, const SelectionQuads&, std::array<double, 2> a) override {
    composers.push_back(replace);
    anchor = a;
  }
};

struct SelectionBar : ::testing::Test {
  panes::DocTab tab;
  std::vector<render::PageInfo> pages{render::PageInfo{}};
  const SurfaceRect canvas{0, 0, 1000, 800};
  void SetUp() override {
    pages[0].crop_box = {0, 0, 612, 792};
    tab.image_cache.page_texts[0] = hello();
    tab.page_placements.push_back({0, {{100, 0, 712, 792}, 612, 792, 0}});
    tab.set_text_selection(TextSelection::range(0, 0, 4));
  }
};

TEST_F(SelectionBar, GatesInOrder) {
  const auto line = selection_bar_line(tab, 0, false, {}, canvas);
  ASSERT_TRUE(line);
  EXPECT_NEAR(line->x0, 150, 0.01f);
  EXPECT_NEAR(line->y0, 100, 0.01f);
  EXPECT_NEAR(line->x1, 200, 0.01f);
  EXPECT_NEAR(line->y1, 112, 0.01f);
  EXPECT_TRUE(selection_bar_line(tab, kColumnSelectTool, false, {}, canvas));
  EXPECT_FALSE(selection_bar_line(tab, 1, false, {}, canvas)) << "the Hand tool";
  EXPECT_FALSE(selection_bar_line(tab, 0, true, {}, canvas)) << "a dialog blocks the canvas";
  EXPECT_FALSE(selection_bar_line(tab, 0, false, {true, false, false, false, false}, canvas)) << "dragging";
  EXPECT_TRUE(selection_bar_line(tab, 0, false, {true, false, false, true, false}, canvas)) << "may still click";
  EXPECT_FALSE(selection_bar_line(tab, 0, false, {}, {0, 0, 100, 50})) << "off the canvas";
  tab.page_placements.clear();
  EXPECT_FALSE(selection_bar_line(tab, 0, false, {}, canvas)) << "page not placed";
  // No selection forgets the copied one.
  tab.handled_selection = tab.text_selection;
  tab.set_text_selection(std::nullopt);
  EXPECT_FALSE(selection_bar_line(tab, 0, false, {}, canvas));
  EXPECT_FALSE(tab.handled_selection);
}

TEST_F(SelectionBar, CopyHidesTheBarUntilTheSelectionChanges) {
  FakeHost host;
  bool copy = false;
  apply_selection_action(tab, kActionCopy, pages, host, copy);
  EXPECT_TRUE(copy);
  EXPECT_TRUE(tab.text_selection) << "the selection stays";
  EXPECT_FALSE(selection_bar_line(tab, 0, false, {}, canvas));
  tab.set_text_selection(TextSelection::range(0, 0, 5));
  EXPECT_TRUE(selection_bar_line(tab, 0, false, {}, canvas));
  // An area that differs in the last bit of one float is another selection.
  tab.set_text_selection(TextSelection::column(0, {45, 95, 80, 115}));
  tab.handled_selection = tab.text_selection;
  EXPECT_FALSE(selection_bar_line(tab, 0, false, {}, canvas));
  tab.text_selection->block.x1 = std::nextafter(80.0f, 81.0f);
  EXPECT_TRUE(selection_bar_line(tab, 0, false, {}, canvas));
}

TEST_F(SelectionBar, MarkupAndCommentButtonsTakeTheQuadsAndClearTheSelection) {
  FakeHost host;
  bool copy = false;
  apply_selection_action(tab, kActionUnderline, pages, host, copy);
  EXPECT_EQ(host.markups, std::vector<std::uint8_t>{kActionUnderline});
  EXPECT_EQ(host.quads, 1u);
  EXPECT_FALSE(tab.text_selection);
  EXPECT_FALSE(copy);
  tab.set_text_selection(TextSelection::range(0, 0, 9));
  apply_selection_action(tab, kActionReplaceText, pages, host, copy);
  EXPECT_EQ(host.composers, std::vector<bool>{true});
  // The top-right corner of "Helloworld" in PDF space.
  EXPECT_DOUBLE_EQ(host.anchor[0], 150);
  EXPECT_DOUBLE_EQ(host.anchor[1], 692);
  // Without quadrilaterals nothing happens and the selection stays.
  tab.set_text_selection(TextSelection::range(0, 0, 3));
  tab.image_cache.page_texts.clear();
  apply_selection_action(tab, kActionHighlight, pages, host, copy);
  EXPECT_EQ(host.markups.size(), 1u);
  EXPECT_TRUE(tab.text_selection);
}

TEST(SelectionBarPlace, BelowAboveAndClamped) {
  const SurfaceRect canvas{0, 0, 1000, 800};
  EXPECT_EQ(selection_bar_position({300, 100, 400, 112}, canvas, std::nullopt), (std::array<float, 2>{300, 118}));
  // Less than 48 points below the line: above it, never above the canvas.
  EXPECT_EQ(selection_bar_position({300, 740, 400, 760}, canvas, std::nullopt), (std::array<float, 2>{300, 696}));
  EXPECT_EQ(selection_bar_position({300, 20, 400, 790}, canvas, std::nullopt), (std::array<float, 2>{300, 6}));
  // Kept inside the canvas for the remembered width; a narrow canvas puts it at its left edge.
  EXPECT_EQ(selection_bar_position({900, 100, 950, 112}, canvas, 300.0f)[0], 692);
  EXPECT_EQ(selection_bar_position({900, 100, 950, 112}, {0, 0, 400, 800}, std::nullopt)[0], 8);
  EXPECT_EQ(selection_bar_position({900, 100, 950, 112}, canvas, std::nullopt)[0], 472);
}

TEST(SelectionBarButtons, EnabledByPermission) {
  const auto none = selection_bar_buttons(false, true);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_FALSE(none[i].enabled) << none[i].label;
  EXPECT_TRUE(none[5].enabled);
  EXPECT_EQ(none[5].label, "Copy");
  EXPECT_EQ(none[0].code, kActionAddComment);
  const auto all = selection_bar_buttons(true, false);
  EXPECT_TRUE(all[1].enabled);
  EXPECT_FALSE(all[5].enabled);
}

TEST(ComposerAnchor, LastQuadTopRight) {
  const std::vector<std::array<double, 8>> quads = {{0, 0, 1, 1, 2, 2, 3, 3}, {10, 50, 40, 52, 10, 30, 42, 31}};
  EXPECT_EQ(composer_anchor(quads), (std::array<double, 2>{42, 52}));
  EXPECT_EQ(composer_anchor({}), (std::array<double, 2>{0, 0}));
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
