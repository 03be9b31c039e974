// Page turns by click in full screen, held until clicks stop and cancelled
// by a text selection; and the tool left after a frame.
#include "engine/ui/canvas/page_input_results.h"

#include <gtest/gtest.h>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

TEST(PageTurnRequest, ClicksInFullScreenWithTheSelectTool) {
  const PageTurnClicks plain{false, true, false};
  EXPECT_EQ(page_turn_request(true, 0, true, true, plain), TurnDirection::Next);
  EXPECT_EQ(page_turn_request(true, 0, true, true, {false, true, true}), TurnDirection::Previous);
  EXPECT_EQ(page_turn_request(true, 0, true, true, {true, false, false}), TurnDirection::Previous);
  EXPECT_FALSE(page_turn_request(true, 1, true, true, plain)) << "another tool";
  EXPECT_FALSE(page_turn_request(true, 0, false, true, plain)) << "not full screen";
  EXPECT_FALSE(page_turn_request(false, 0, true, true, plain)) << "the canvas takes no pointer";
  EXPECT_FALSE(page_turn_request(true, 0, true, false, plain)) << "beside the pages";
  EXPECT_FALSE(page_turn_request(true, 0, true, true, {}));
}

struct HeldTurn : ::testing::Test {
  panes::DocTab tab;
  void SetUp() override {
    tab.page_count = 10;
    tab.current_page = 3;
    tab.saved_view = panes::SavedTabView{};
  }
  std::optional<double> frame(double now, std::optional<TurnDirection> request = std::nullopt,
                              bool pointer_used = false, bool link = false) {
    return step_held_page_turn(tab, {request, link, pointer_used, now, 0.3});
  }
};

TEST_F(HeldTurn, TurnsOnceClicksStop) {
  EXPECT_NEAR(*frame(1.0, TurnDirection::Next), 0.3, 1e-9);
  EXPECT_NEAR(*frame(1.2, TurnDirection::Next), 0.3, 1e-9) << "a second click moves the deadline";
  EXPECT_NEAR(*frame(1.4), 0.1, 1e-9);
  EXPECT_EQ(tab.current_page, 3u);
  EXPECT_FALSE(frame(1.5));
  EXPECT_EQ(tab.current_page, 4u);
  EXPECT_FALSE(tab.held_page_turn);
  frame(2.0, TurnDirection::Previous);
  frame(2.4);
  EXPECT_EQ(tab.current_page, 3u);
}

TEST_F(HeldTurn, SelectionDoubleClicksLinksAndUsedPointersCancel) {
  frame(1.0, TurnDirection::Next);
  tab.text_selection = TextSelection::range(3, 0, 4);
  EXPECT_FALSE(frame(1.1));
  EXPECT_FALSE(tab.held_page_turn) << "a word selected meanwhile cancels the turn";
  frame(2.0, TurnDirection::Next);
  EXPECT_FALSE(tab.held_page_turn) << "no hold while text is selected";
  tab.text_selection.reset();
  tab.text_pointer.click_count = 2;
  frame(3.0, TurnDirection::Next);
  EXPECT_FALSE(tab.held_page_turn) << "a double click";
  tab.text_pointer.click_count = 1;
  frame(4.0, TurnDirection::Next);
  frame(4.1, std::nullopt, false, true);
  EXPECT_FALSE(tab.held_page_turn) << "a link action";
  frame(5.0, TurnDirection::Next);
  frame(5.1, TurnDirection::Next, true);
  EXPECT_FALSE(tab.held_page_turn) << "the pointer was used on the page";
  frame(6.0, TurnDirection::Next);
  tab.saved_view.reset();
  frame(7.0);
  EXPECT_EQ(tab.current_page, 3u) << "full screen ended";
}

TEST(ToolAfterFrame, Rules) {
  EXPECT_EQ(tool_after_frame(12, true, false, std::nullopt), 0);
  EXPECT_EQ(tool_after_frame(kAddTextTool, false, true, std::nullopt), 0);
  EXPECT_EQ(tool_after_frame(12, false, true, std::nullopt), 12);
  engine::ops::SetPageBoxes crop;
  crop.mode = 1;
  crop.pages = {0};
  EXPECT_EQ(tool_after_frame(kCropPagesTool, false, false, engine::EditOp{crop}), 0);
  crop.mode = 0;
  EXPECT_EQ(tool_after_frame(kCropPagesTool, false, false, engine::EditOp{crop}), 0);
  EXPECT_EQ(tool_after_frame(kCropPagesTool, false, false, engine::EditOp{engine::ops::DeletePages{{1}}}),
            kCropPagesTool);
  EXPECT_EQ(tool_after_frame(kCropPagesTool, false, false, std::nullopt), kCropPagesTool);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
