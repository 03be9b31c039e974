// The overlays and in-place editors driven through real toolkit passes
// (headless): typing into a form field's editor, committing it by clicking
// elsewhere or cancelling it with Escape, posting and cancelling a comment
// composer, and the edit that reaches the engine as one undo step.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/dispatcher.h"
#include "engine/engine/engine.h"
#include "engine/ui/canvas/page_input.h"
#include "engine/ui/panes/doc_tab.h"
#include "engine/ui/toolkit/headless.h"
#include "tools/testing/pdf_builder.h"

namespace pdfdrell::ui::canvas {
namespace {

// Takes every operation and remembers it.
class AcceptingDispatcher : public engine::OperationDispatcher {
 public:
  std::vector<std::string> labels;
  Expected<void, engine::EngineError> check_edit_permission(const cos::Document&, const engine::EditOp&) override {
    return {};
  }
  Expected<void, engine::EngineError> apply_edit_ops(cos::Document&, const engine::EditOp& op,
                                                     engine::EditContext&) override {
    labels.push_back(op.label().text);
    return {};
  }
};

class RecordingServices : public EditorServices {
 public:
  std::vector<FieldFill> fills;
  std::vector<std::string> comment_texts;
  std::optional<engine::EditOp> fill_field(const FieldFill& fill) override {
    fills.push_back(fill);
    return engine::EditOp(engine::ops::FillField{fill.name, nullptr});
  }
  std::optional<engine::EditOp> add_comment(std::uint64_t page, ComposerKind, const CommentGeometry&,
                                            std::string_view text) override {
    comment_texts.emplace_back(text);
    return engine::EditOp(engine::ops::EditComment{std::string(text), {page, 0}});
  }
  std::vector<std::string> committed;
  std::optional<engine::EditOp> build_content_edit_op(const panes::TextLineEditor& editor) override {
    committed.push_back(editor.text);
    if (!editor.changed()) return std::nullopt;
    return engine::EditOp(engine::ops::EditTextRun{editor.text, editor.page, editor.paragraph});
  }
  std::optional<engine::EditOp> pending_text_edit_op(const panes::AddedTextEditor& editor) override {
    committed.push_back(editor.text);
    return engine::EditOp(engine::ops::EditTextRun{editor.text, editor.page, editor.item});
  }
};

class PageInputPasses : public ::testing::Test {
 protected:
  PageInputPasses() : passes_(800, 600) {
    render::PageInfo page;
    page.crop_box = {0, 0, 612, 792};
    pages_.push_back(page);
    tab_.uid = 7;
    tab_.view_rect = {0, 0, 800, 600};
    tab_.page_placements.push_back({0, {{0, 0, 612, 792}, 612, 792, 0}});

    FieldView name;
    name.full_name = "name";
    name.kind = FieldKind::Text;
    name.values = {"old"};
    name.id = cos::ObjectId{10, 0};
    WidgetView widget;
    widget.page = 0;
    widget.rect = {100, 700, 300, 720};  // on screen at (100, 72)-(300, 92)
    name.widgets.push_back(widget);
    FieldView box;
    box.full_name = "agree";
    box.kind = FieldKind::CheckBox;
    box.id = cos::ObjectId{11, 0};
    widget.rect = {100, 600, 120, 620};
    widget.on_state = "Yes";
    box.widgets.push_back(widget);
    fields_ = {name, box};
  }

  PageInputContext page_context() {
    PageInputContext c;
    c.pages = pages_;
    c.fields = fields_;
    c.canvas = {0, 0, 800, 600};
    c.services = &services_;
    return c;
  }

  // One pass with the key events of `keys` in the frame's input.
  void pass(std::vector<toolkit::InputEvent> keys = {}) {
    passes_.begin();
    for (const auto& event : keys) context_.input().push(event);
    canvas_page_input(context_, tab_, page_context(), true, {});
    passes_.end();
    context_.input().end_pass();
    passes_.type_text("");
  }

  static toolkit::InputEvent press(toolkit::Key key, toolkit::KeyModifiers modifiers = {}) {
    toolkit::InputEvent event;
    event.key = key;
    event.modifiers = modifiers;
    return event;
  }

  toolkit::HeadlessPasses passes_;
  toolkit::Context context_;
  std::vector<render::PageInfo> pages_;
  std::vector<FieldView> fields_;
  RecordingServices services_;
  panes::DocTab tab_;
};

TEST_F(PageInputPasses, TypedFieldValueBecomesOneUndoableEditWhenTheEditorLosesFocus) {
  tab_.form_field_editor = panes::FormFieldEditor{};
  tab_.form_field_editor->field_name = "name";
  tab_.form_field_editor->value = {"old", "old"};
  pass();  // asks for the keyboard
  pass();  // takes it
  passes_.set_key(toolkit::Key::End, true);
  pass();
  passes_.set_key(toolkit::Key::End, false);
  passes_.type_text(" and new");
  pass();
  ASSERT_TRUE(tab_.form_field_editor);
  EXPECT_EQ(tab_.form_field_editor->value.text, "old and new");
  EXPECT_FALSE(tab_.pending_edit);  // nothing while typing

  passes_.set_pointer(std::array<float, 2>{700, 500}, true);
  pass();
  passes_.set_pointer(std::array<float, 2>{700, 500}, false);
  pass();
  EXPECT_FALSE(tab_.form_field_editor);
  ASSERT_TRUE(tab_.pending_edit);
  EXPECT_EQ(tab_.pending_edit->label().text, "Fill in name");
  ASSERT_EQ(services_.fills.size(), 1u);
  EXPECT_EQ(services_.fills[0].text, "old and new");

  // The application applies the pending edit: one undo step in the engine.
  engine::Engine engine;
  auto dispatcher = std::make_shared<AcceptingDispatcher>();
  engine.set_dispatcher(dispatcher);
  const std::string pdf = pdfdrell::testing::text_pages_pdf(1);
  const auto id = engine.open_bytes("form.pdf", std::nullopt,
                                    std::make_shared<const ByteVector>(pdf.begin(), pdf.end()), std::nullopt);
  ASSERT_TRUE(id);
  ASSERT_TRUE(engine.apply_batch(*id, *tab_.pending_edit));
  ASSERT_EQ(engine.find(*id)->undo_stack().size(), 1u);
  EXPECT_EQ(engine.find(*id)->undo_stack().back().label.text, "Fill in name");
  EXPECT_EQ(dispatcher->labels, std::vector<std::string>{"Fill in name"});
}

TEST_F(PageInputPasses, EscapeCancelsTheFieldEditorWithoutAnEdit) {
  tab_.form_field_editor = panes::FormFieldEditor{};
  tab_.form_field_editor->field_name = "name";
  tab_.form_field_editor->value = {"old", "old"};
  pass();
  pass();
  passes_.type_text("x");
  pass();
  pass({press(toolkit::Key::Escape)});
  EXPECT_FALSE(tab_.form_field_editor);
  EXPECT_FALSE(tab_.pending_edit);
  EXPECT_TRUE(services_.fills.empty());
}

TEST_F(PageInputPasses, TabMovesToTheNextFieldAndQueuesTheEditLeft) {
  tab_.form_field_editor = panes::FormFieldEditor{};
  tab_.form_field_editor->field_name = "name";
  tab_.form_field_editor->field_object = cos::ObjectId{10, 0};
  tab_.form_field_editor->value = {"old", "old"};
  pass();
  pass();
  passes_.type_text("!");
  pass();
  pass({press(toolkit::Key::Tab)});
  ASSERT_TRUE(tab_.form_field_editor);
  EXPECT_EQ(tab_.form_field_editor->field_name, "agree");
  ASSERT_TRUE(tab_.pending_edit);
  EXPECT_EQ(tab_.pending_edit->label().text, "Fill in name");
}

TEST_F(PageInputPasses, SpaceTogglesAFocusedCheckBox) {
  tab_.form_field_editor = panes::FormFieldEditor{};
  tab_.form_field_editor->field_name = "agree";
  pass();
  EXPECT_EQ(tab_.editing_radio, std::optional<bool>(false));
  pass({press(toolkit::Key::Space)});
  ASSERT_TRUE(tab_.pending_edit);
  ASSERT_EQ(services_.fills.size(), 1u);
  EXPECT_EQ(services_.fills[0].kind, FieldFill::Kind::Text);
  EXPECT_EQ(services_.fills[0].text, "Yes");
}

TEST_F(PageInputPasses, ACheckBoxScrolledAwayClosesAndATextEditorWaits) {
  tab_.form_field_editor = panes::FormFieldEditor{};
  tab_.form_field_editor->field_name = "agree";
  tab_.page_placements.clear();
  pass();
  EXPECT_FALSE(tab_.form_field_editor);
  tab_.form_field_editor = panes::FormFieldEditor{};
  tab_.form_field_editor->field_name = "name";
  tab_.form_field_editor->value = {"typed", "old"};
  pass();
  ASSERT_TRUE(tab_.form_field_editor);
  EXPECT_EQ(tab_.form_field_editor->value.text, "typed");
}

TEST_F(PageInputPasses, AComposerPostsWithCtrlEnterAndCancelsWithEscape) {
  CommentComposer composer;
  composer.anchor = {100, 700};
  tab_.composer = composer;
  pass();
  pass();
  passes_.type_text("Looks good");
  pass();
  ASSERT_TRUE(tab_.composer);
  EXPECT_EQ(tab_.composer->text, "Looks good");
  toolkit::KeyModifiers ctrl;
  ctrl.ctrl = ctrl.command = true;
  pass({press(toolkit::Key::Enter, ctrl)});
  EXPECT_FALSE(tab_.composer);
  ASSERT_TRUE(tab_.pending_edit);
  EXPECT_EQ(services_.comment_texts, std::vector<std::string>{"Looks good"});
  EXPECT_TRUE(tab_.comment_added);

  // A cancelled composer leaves the pending edit alone.
  tab_.composer = composer;
  pass();
  pass({press(toolkit::Key::Escape)});
  EXPECT_FALSE(tab_.composer);
  EXPECT_EQ(services_.comment_texts.size(), 1u);
  EXPECT_TRUE(tab_.pending_edit);
}

TEST_F(PageInputPasses, AComposerOffScreenWaitsAndAsksForTheKeyboardAgain) {
  CommentComposer composer;
  composer.anchor = {100, 700};
  composer.focus_request = false;
  tab_.composer = composer;
  tab_.page_placements.clear();
  pass();
  ASSERT_TRUE(tab_.composer);
  EXPECT_TRUE(tab_.composer->focus_request);
}

TEST_F(PageInputPasses, ADuzeAndDidoTextOfSpacesIsNotPlaced) {
  FillRadoText text;
  text.text = "   ";
  text.point = {100, 700};
  tab_.fill_rado_text = text;
  pass();
  pass();
  passes_.set_pointer(std::array<float, 2>{700, 500}, true);
  pass();
  passes_.set_pointer(std::array<float, 2>{700, 500}, false);
  pass();
  EXPECT_FALSE(tab_.fill_rado_text);
  EXPECT_FALSE(tab_.pending_edit);
}

TEST_F(PageInputPasses, ALineOfPageTextIsEditedInPlaceAndCommittedByClickingElsewhere) {
  panes::TextLineEditor editor;
  editor.page = 0;
  editor.paragraph = 2;
  editor.object_id = 5;
  editor.block = {72, 700, 272, 714};
  editor.text = editor.original = "Hello";
  tab_.text_line_editor = editor;
  pass();
  pass();
  ASSERT_TRUE(tab_.text_line_editor);
  EXPECT_FLOAT_EQ(tab_.text_line_editor->font_pixels, 12);  // 12 points at one pixel per point
  passes_.set_key(toolkit::Key::End, true);
  pass();
  passes_.set_key(toolkit::Key::End, false);
  passes_.type_text(", world");
  pass();
  EXPECT_EQ(tab_.text_line_editor->text, "Hello, world");
  passes_.set_pointer(std::array<float, 2>{700, 500}, true);
  pass();
  passes_.set_pointer(std::array<float, 2>{700, 500}, false);
  pass();
  EXPECT_FALSE(tab_.text_line_editor);
  ASSERT_TRUE(tab_.last_text_edit);
  EXPECT_EQ(tab_.last_text_edit->text, "Hello, world");
  ASSERT_TRUE(tab_.pending_edit);
  EXPECT_NE(tab_.pending_edit->as<engine::ops::EditTextRun>(), nullptr);

  // Escape drops the edit and selects the object again.
  tab_.pending_edit.reset();
  tab_.text_line_editor = editor;
  pass();
  pass({press(toolkit::Key::Escape)});
  EXPECT_FALSE(tab_.text_line_editor);
  EXPECT_FALSE(tab_.pending_edit);
  EXPECT_EQ(tab_.reselect_object, (std::optional<std::pair<std::uint64_t, std::uint64_t>>({0, 5})));
}

TEST_F(PageInputPasses, AnAddedTextBoxCommitsAndKeepsTheClickFromStartingAnother) {
  panes::AddedTextEditor editor;
  editor.page = 0;
  editor.item = 1;
  editor.box = {500, 700, 520, 714};
  tab_.added_text_editor = editor;
  pass();
  pass();
  passes_.type_text("New box");
  pass();
  pass();  // the box follows the text on the next frame
  ASSERT_TRUE(tab_.added_text_editor);
  // The box grew to the right with the text, within the page.
  EXPECT_GT(tab_.added_text_editor->box.x1, 520);
  EXPECT_LE(tab_.added_text_editor->box.x1, 612);
  passes_.set_pointer(std::array<float, 2>{700, 500}, true);
  passes_.begin();
  const bool took = canvas_page_input(context_, tab_, page_context(), true, {});
  passes_.end();
  EXPECT_TRUE(took);
  EXPECT_FALSE(tab_.added_text_editor);
  ASSERT_TRUE(tab_.pending_edit);
  EXPECT_EQ(services_.committed.back(), "New box");
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
