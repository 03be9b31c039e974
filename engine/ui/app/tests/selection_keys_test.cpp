#include <gtest/gtest.h>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/keys.h"
#include "engine/ui/app/tests/test_services.h"

namespace pdfdrell::ui::app {
namespace {

using toolkit::InputEvent;
using toolkit::Key;
using toolkit::KeyModifiers;

constexpr KeyModifiers kNone{};
constexpr KeyModifiers kCtrl{false, true, false, false, true};
constexpr KeyModifiers kShift{false, false, true, false, false};

// Records the moves the content editing tools would build.
class MoveApp : public AppState {
 public:
  mutable std::vector<engine::OpPoint> object_moves;
  mutable std::vector<engine::OpRect> image_moves;

 protected:
  std::optional<engine::EditOp> build_object_move(const engine::Session&, const panes::ObjectSelection& selection,
                                                  engine::OpPoint offset) const override {
    object_moves.push_back(offset);
    return engine::EditOp(engine::ops::MoveObjects{{}, selection.page, offset.x, offset.y});
  }
  std::optional<engine::EditOp> build_image_move(const engine::Session&, std::uint64_t page, std::uint64_t index,
                                                 engine::OpRect rect) const override {
    image_moves.push_back(rect);
    return engine::EditOp(engine::ops::EditImage{nullptr, 0, 0, page, index});
  }
};

class SelectionKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    services = std::make_shared<testing::FakePageServices>();
    app.engine().set_page_services(services);
    app.engine().set_dispatcher(std::make_shared<testing::AcceptingDispatcher>());
    ASSERT_TRUE(app.open_pdf_bytes_now("doc.pdf", std::nullopt, testing::pdf_bytes(2), std::nullopt, true));
    // The page as the canvas last drew it: 612 × 792 points at 100 %.
    place_page(0, 1.0f);
  }
  DocTab& tab() { return app.tabs_for_testing()[0]; }
  void place_page(std::uint64_t page, float zoom) {
    canvas::PlacedPage placed;
    placed.page = page;
    placed.placement.rect = {0, 0, 612 * zoom, 792 * zoom};
    placed.placement.view_width = 612;
    placed.placement.view_height = 792;
    tab().page_placements = {placed};
  }
  void press(Key key, KeyModifiers modifiers = kNone) {
    context.input().push(InputEvent{InputEvent::Kind::Key, key, true, false, modifiers});
  }
  void event(InputEvent::Kind kind, std::string text = {}) {
    InputEvent e{kind, Key::V, true, false, kNone};
    e.text = std::move(text);
    context.input().push(e);
  }
  void pass() {
    app.handle_keys(context);
    context.input().end_pass();
  }
  void select_two_objects() {
    tab().object_selection = panes::ObjectSelection{0, {{1, 0, std::nullopt, "a", {}}, {2, 0, std::nullopt, "b", {}}}};
  }

  std::shared_ptr<testing::FakePageServices> services;
  MoveApp app;
  toolkit::Context context;
};

TEST_F(SelectionKeys, SelectAllTakesAtMostAThousandObjects) {
  app.canvas_tool() = canvas_tools::kObjectEditing;
  services->text_objects = 1000;
  press(Key::A, kCtrl);
  pass();
  ASSERT_TRUE(tab().object_selection);
  EXPECT_EQ(tab().object_selection->objects.size(), 1000u);
  EXPECT_EQ(tab().object_selection->objects[999].index, 999u);

  services->text_objects = 1001;
  press(Key::A, kCtrl);
  pass();
  EXPECT_EQ(tab().object_tool_notice, "Select at most 1000 objects at a time.");
  EXPECT_EQ(tab().object_selection->objects.size(), 1000u);  // unchanged

  services->refuse_listing = true;
  press(Key::A, kCtrl);
  pass();
  EXPECT_EQ(tab().object_tool_notice, "This page contains objects that cannot be selected together.");
}

TEST_F(SelectionKeys, SelectAllWithoutTheObjectToolSelectsTheText) {
  press(Key::A, kCtrl);
  pass();
  EXPECT_TRUE(tab().all_text_selected);
  EXPECT_FALSE(tab().object_selection);
}

TEST_F(SelectionKeys, ArrowsMoveTheSelectionInPagePointsWhateverTheZoom) {
  app.canvas_tool() = canvas_tools::kObjectEditing;
  select_two_objects();
  place_page(0, 2.0f);
  press(Key::ArrowRight, kShift);
  pass();
  ASSERT_EQ(app.object_moves.size(), 1u);
  EXPECT_DOUBLE_EQ(app.object_moves[0].x, 10);
  EXPECT_DOUBLE_EQ(app.object_moves[0].y, 0);
  ASSERT_TRUE(tab().pending_edit);

  // While that move waits, a press does nothing and stays in the events.
  press(Key::ArrowRight);
  app.handle_keys(context);
  EXPECT_EQ(app.object_moves.size(), 1u);
  context.input().end_pass();

  // Two Left and one Right make one step left; Down goes down the page (PDF y falls).
  tab().pending_edit.reset();
  press(Key::ArrowLeft);
  press(Key::ArrowLeft);
  press(Key::ArrowRight);
  press(Key::ArrowDown);
  pass();
  ASSERT_EQ(app.object_moves.size(), 2u);
  EXPECT_DOUBLE_EQ(app.object_moves[1].x, -1);
  EXPECT_DOUBLE_EQ(app.object_moves[1].y, -1);

  // Command+Right is not a move.
  tab().pending_edit.reset();
  press(Key::ArrowRight, kCtrl);
  app.handle_keys(context);
  EXPECT_EQ(app.object_moves.size(), 2u);
}

TEST_F(SelectionKeys, ArrowsMoveAnImageOpenForEditing) {
  app.canvas_tool() = canvas_tools::kObjectEditing;
  tab().image_edit_target = panes::ImageEditTarget{0, 0, false};
  press(Key::ArrowRight);
  pass();
  // The page has no pictures: nothing to move.
  EXPECT_TRUE(app.image_moves.empty());
  EXPECT_FALSE(tab().pending_edit);
}

TEST_F(SelectionKeys, DeleteAndBackspaceDeleteTheSelectionUnlessDragged) {
  app.canvas_tool() = canvas_tools::kObjectEditing;
  select_two_objects();
  tab().object_drag_active = true;
  press(Key::Backspace);
  pass();
  EXPECT_FALSE(tab().pending_edit);
  tab().object_drag_active = false;
  context.input().focused_widget = 7;
  press(Key::Delete);
  pass();
  EXPECT_FALSE(tab().pending_edit);
  context.input().focused_widget.reset();
  press(Key::Backspace);
  pass();
  ASSERT_TRUE(tab().pending_edit);
  const auto* deleted = tab().pending_edit->as<engine::ops::DeleteObjects>();
  ASSERT_NE(deleted, nullptr);
  ASSERT_EQ(deleted->objects.size(), 2u);
  EXPECT_EQ(deleted->objects[0].kind, 1);
  EXPECT_EQ(deleted->objects[1].kind, 2);
}

TEST_F(SelectionKeys, ACommentMovesByScreenPoints) {
  tab().selected_comment = 3;
  tab().selected_comment_page = 0;
  place_page(0, 2.0f);
  press(Key::ArrowRight);
  pass();
  ASSERT_TRUE(tab().pending_edit);
  const auto* move = tab().pending_edit->as<engine::ops::MoveComment>();
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->comment.index, 3u);
  EXPECT_DOUBLE_EQ(move->dx, 0.5);
  tab().pending_edit.reset();
  press(Key::ArrowRight, kShift);
  pass();
  EXPECT_DOUBLE_EQ(tab().pending_edit->as<engine::ops::MoveComment>()->dx, 5);
  // A comment being dragged keeps its keys.
  tab().pending_edit.reset();
  tab().comment_drag_active = true;
  press(Key::ArrowRight);
  pass();
  EXPECT_FALSE(tab().pending_edit);
}

TEST_F(SelectionKeys, ACopiedPictureThatMovedMustBePickedAgain) {
  tab().picked_picture = panes::PickedPicture{0, 0, {0, 0, 10, 10}};
  event(InputEvent::Kind::Copy);
  pass();
  EXPECT_FALSE(tab().picked_picture);
  EXPECT_EQ(app.notice()->text, "The page has changed; select the image again");

  // With selected text the text copy applies and the pick stays.
  tab().picked_picture = panes::PickedPicture{0, 0, {0, 0, 10, 10}};
  tab().selected_text = "words";
  event(InputEvent::Kind::Copy);
  pass();
  EXPECT_TRUE(tab().picked_picture);
  // Escape lets the pick go.
  tab().selected_text.reset();
  press(Key::Escape);
  pass();
  EXPECT_FALSE(tab().picked_picture);
}

TEST_F(SelectionKeys, CopyPutsTheSelectedTextOnTheClipboard) {
  tab().selected_text = "hello";
  event(InputEvent::Kind::Copy);
  app.handle_keys(context);
  const auto commands = context.take_commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].kind, toolkit::ViewportCommand::Kind::CopyText);
  EXPECT_EQ(commands[0].text, "hello");
}

TEST_F(SelectionKeys, PastingTheOwnObjectCopyPastesTheObjects) {
  app.canvas_tool() = canvas_tools::kObjectEditing;
  services->text_objects = 2;
  engine::ObjectsCopy copy;
  copy.document_id = tab().document_id;
  copy.page = 0;
  app.object_clipboard() = ObjectClipboard{copy};
  app.own_copy_marker() = std::string("copied words");
  const std::size_t before = app.engine().find(tab().document_id)->undo_stack().size();
  event(InputEvent::Kind::Paste, "copied words\r\n");
  pass();
  EXPECT_EQ(app.engine().find(tab().document_id)->undo_stack().size(), before + 1);

  // Another program's text is not this copy: nothing is pasted for it.
  event(InputEvent::Kind::Paste, "other words");
  pass();
  EXPECT_EQ(app.engine().find(tab().document_id)->undo_stack().size(), before + 1);
}

}  // namespace
}  // namespace pdfdrell::ui::app
