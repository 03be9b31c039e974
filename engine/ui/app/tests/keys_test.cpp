#include <gtest/gtest.h>

#include <map>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/keys.h"
#include "engine/ui/app/tests/pdf_fixture.h"

namespace pdfdrell::ui::app {
namespace {

using toolkit::InputEvent;
using toolkit::Key;
using toolkit::KeyModifiers;

constexpr KeyModifiers kNone{};
constexpr KeyModifiers kCtrl{false, true, false, false, true};
constexpr KeyModifiers kCtrlShift{false, true, true, false, true};
constexpr KeyModifiers kCtrlAlt{true, true, false, false, true};
constexpr KeyModifiers kShift{false, false, true, false, false};

// Counts the commands that ran instead of carrying them out.
class KeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string pdf = testing::pdf_with_pages(6);
    auto bytes = std::make_shared<const ByteVector>(pdf.begin(), pdf.end());
    ASSERT_TRUE(app.open_pdf_bytes_now("doc.pdf", std::nullopt, bytes, std::nullopt, true));
    for (const auto& row : commands::command_table()) {
      const std::string id(row.id);
      app.set_command_handler(id, [this, id](AppState&) {
        ++ran[id];
        return true;
      });
    }
  }
  DocTab& tab() { return app.tabs_for_testing()[0]; }
  void press(Key key, KeyModifiers modifiers = kNone) {
    context.input().push(InputEvent{InputEvent::Kind::Key, key, true, false, modifiers});
  }
  void release(Key key) { context.input().push(InputEvent{InputEvent::Kind::Key, key, false, false, kNone}); }
  // One pass: the keys go through the dispatch, then the pass ends.
  void pass() {
    app.handle_keys(context);
    context.input().end_pass();
  }

  AppState app;
  toolkit::Context context;
  std::map<std::string, int> ran;
};

TEST_F(KeyTest, TheMoreSpecificShortcutTakesThePress) {
  press(Key::S, kCtrlShift);
  pass();
  EXPECT_EQ(ran["file.save_as"], 1);
  EXPECT_EQ(ran["file.save"], 0);
  press(Key::H, kCtrl);
  pass();
  EXPECT_EQ(ran["view.read_mode"], 1);
  press(Key::H, kCtrlShift);
  pass();
  EXPECT_EQ(ran["edit.replace"], 1);
  EXPECT_EQ(ran["view.read_mode"], 1);
  // Two presses in one pass run the command once.
  press(Key::K, kCtrl);
  press(Key::K, kCtrl);
  pass();
  EXPECT_EQ(ran["view.palette"], 1);
}

TEST_F(KeyTest, AltGrNeverRunsAShortcutAndThePressStays) {
  press(Key::Z, kCtrlAlt);
  app.handle_keys(context);
  EXPECT_EQ(ran["edit.undo"], 0);
  EXPECT_TRUE(context.input().pressed(Key::Z));
}

TEST_F(KeyTest, TypingKeepsUndoButNotSave) {
  context.input().text_field_focused = true;
  context.input().focused_widget = 42;
  press(Key::S, kCtrl);
  press(Key::Z, kCtrl);
  app.handle_keys(context);
  EXPECT_EQ(ran["file.save"], 1);
  EXPECT_EQ(ran["edit.undo"], 0);
  EXPECT_TRUE(context.input().pressed(Key::Z));
  context.input().end_pass();
  // A form field on the page being typed into holds the command back.
  context.input().text_field_focused = false;
  context.input().focused_widget.reset();
  tab().form_field_editor = panes::FormFieldEditor{};
  press(Key::S, kCtrl);
  pass();
  EXPECT_EQ(ran["file.save"], 1);
  ASSERT_EQ(app.deferred_commands().size(), 1u);
  EXPECT_EQ(app.deferred_commands()[0].id, "file.save");
}

TEST_F(KeyTest, SpaceHoldsTheHandTool) {
  press(Key::Space);
  pass();
  EXPECT_EQ(app.canvas_tool(), canvas_tools::kHand);
  EXPECT_EQ(app.space_held_tool(), canvas_tools::kSelect);
  release(Key::Space);
  pass();
  EXPECT_EQ(app.canvas_tool(), canvas_tools::kSelect);

  press(Key::Space);
  pass();
  press(Key::H);
  pass();
  release(Key::Space);
  pass();
  EXPECT_EQ(app.canvas_tool(), canvas_tools::kHand);  // chosen while held: it stays

  app.canvas_tool() = canvas_tools::kSelect;
  press(Key::Space);
  pass();
  press(Key::V);
  pass();
  EXPECT_EQ(app.canvas_tool(), canvas_tools::kHand);  // Select is held again behind Hand
  release(Key::Space);
  pass();
  EXPECT_EQ(app.canvas_tool(), canvas_tools::kSelect);
}

TEST_F(KeyTest, EscapeLeavesFullScreenAndRunsThePagesEscapeToo) {
  app.set_full_screen(context, true);
  tab().selected_text = "words";
  tab().find_bar = panes::FindBar{};
  press(Key::Escape);
  pass();
  EXPECT_FALSE(app.full_screen());
  EXPECT_FALSE(tab().selected_text);
  EXPECT_TRUE(tab().find_bar);
  press(Key::Escape);
  pass();
  EXPECT_FALSE(tab().find_bar);
}

TEST_F(KeyTest, HomeAndEndKeepABoundedBackList) {
  press(Key::Home);
  pass();
  EXPECT_TRUE(tab().back_history.empty());
  for (int i = 0; i < 201; ++i) {
    press(i % 2 == 0 ? Key::End : Key::Home);
    pass();
  }
  EXPECT_EQ(tab().current_page, 5u);
  EXPECT_EQ(tab().pending_page_reveal, (canvas::PageReveal{5, 1.0f}));
  EXPECT_EQ(tab().back_history.size(), 200u);
  // With somewhere to go back to, Command+[ is the previous-view command.
  press(Key::OpenBracket, kCtrl);
  pass();
  EXPECT_EQ(ran["view.previous_view"], 1);
  // Back and forward walk the lists.
  press(Key::ArrowLeft, KeyModifiers{true, false, false, false, false});
  pass();
  EXPECT_EQ(tab().current_page, 0u);
  EXPECT_EQ(tab().forward_history.size(), 1u);
  press(Key::ArrowRight, KeyModifiers{true, false, false, false, false});
  pass();
  EXPECT_EQ(tab().current_page, 5u);
}

TEST_F(KeyTest, PagesTurnAtTheirEdgesWithoutContinuousScrolling) {
  tab().continuous = false;
  tab().current_page = 3;
  tab().vertical_edge = std::pair{std::uint64_t{3}, panes::VerticalEdge::Bottom};
  press(Key::ArrowDown);
  pass();
  EXPECT_EQ(tab().current_page, 4u);
  tab().pending_page_reveal.reset();
  tab().vertical_edge = std::pair{std::uint64_t{4}, panes::VerticalEdge::Top};
  press(Key::ArrowUp);
  pass();
  EXPECT_EQ(tab().current_page, 3u);
  EXPECT_EQ(tab().pending_page_reveal, (canvas::PageReveal{3, 1.0f}));

  // A wide page scrolls right until its edge, then turns.
  tab().pending_page_reveal.reset();
  tab().horizontal_edge = panes::HorizontalEdge::AtLeft;
  press(Key::ArrowRight);
  pass();
  EXPECT_EQ(tab().current_page, 3u);
  EXPECT_FLOAT_EQ(tab().pending_scroll[0], 40);
  tab().at_right_edge = true;
  press(Key::ArrowRight);
  pass();
  EXPECT_EQ(tab().current_page, 4u);
}

TEST_F(KeyTest, ScrollStepsFollowTheSpeedAndTheViewHeight) {
  app.settings().scroll_speed = ScrollSpeed::Fast;
  press(Key::ArrowDown);
  pass();
  EXPECT_FLOAT_EQ(tab().pending_scroll[1], 80);
  tab().pending_scroll = {0, 0};
  tab().view_height = 60;
  press(Key::PageDown);
  pass();
  EXPECT_FLOAT_EQ(tab().pending_scroll[1], 40);
}

TEST_F(KeyTest, RotationZoomAndTheGrid) {
  press(Key::Plus, kCtrlShift);
  press(Key::Minus, kCtrlShift);
  pass();
  EXPECT_EQ(tab().rotation, 0);
  press(Key::Equals, kCtrlShift);
  pass();
  EXPECT_EQ(tab().rotation, 90);
  press(Key::Equals, kCtrl);
  pass();
  EXPECT_FLOAT_EQ(tab().zoom, 1.25f);
  press(Key::Num1, kCtrl);
  pass();
  EXPECT_FLOAT_EQ(tab().zoom, 1.0f);
  tab().organize_view_shown = true;
  press(Key::Plus, kCtrl);
  pass();
  press(Key::Plus, kCtrl);
  pass();
  EXPECT_FLOAT_EQ(*tab().pending_grid_scale, 1.5625f);
  press(Key::Num0, kCtrl);
  pass();
  EXPECT_FLOAT_EQ(*tab().pending_grid_scale, 1.0f);
}

TEST_F(KeyTest, PresentationKeysTurnPagesOnlyInFullScreen) {
  press(Key::Space);
  release(Key::Space);
  press(Key::Enter);
  pass();
  EXPECT_EQ(tab().current_page, 0u);
  app.set_full_screen(context, true);
  press(Key::Space);
  release(Key::Space);
  pass();
  press(Key::Enter);
  pass();
  EXPECT_EQ(tab().current_page, 2u);
  press(Key::Enter, kShift);
  pass();
  press(Key::Backspace);
  pass();
  EXPECT_EQ(tab().current_page, 0u);
}

TEST(KeyReaders, BlockedReadersSeeNothing) {
  toolkit::Context context;
  context.input().push(InputEvent{InputEvent::Kind::Key, Key::Delete, true, false, kNone});
  context.input().push(InputEvent{InputEvent::Kind::Paste, Key::V, true, false, kCtrl});
  EXPECT_FALSE(key_pressed_plain(true, context, Key::Delete));
  EXPECT_FALSE(key_pressed_any(true, context, Key::Delete));
  EXPECT_EQ(clipboard_events(true, context), (std::array<bool, 3>{false, false, false}));
  EXPECT_EQ(clipboard_events(false, context), (std::array<bool, 3>{false, false, true}));
  EXPECT_TRUE(key_pressed_any(false, context, Key::Delete));
  EXPECT_TRUE(key_pressed_plain(false, context, Key::Delete));
  EXPECT_FALSE(key_pressed_any(false, context, Key::Delete));
}

}  // namespace
}  // namespace pdfdrell::ui::app
