// The rules of the canvas's overlays and in-place editors that need no
// window: text box placement, the page-size readout, the composer's and
// the pop-ups' operations, the Tab order and toggles of form fields, the
// editors' geometry and colours, and the classing of document fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/canvas/comment_composer.h"
#include "engine/ui/canvas/comment_popups.h"
#include "engine/ui/canvas/edit_text_layout.h"
#include "engine/ui/canvas/editor_background.h"
#include "engine/ui/canvas/field_editor.h"
#include "engine/ui/canvas/text_box_placement.h"
#include "engine/ui/canvas/text_editors.h"
#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

using engine::OpRect;

render::PageInfo letter(std::int16_t rotation = 0) {
  render::PageInfo page;
  page.crop_box = {0, 0, 612, 792};
  page.rotation = rotation;
  page.width = rotation == 90 || rotation == 270 ? 792 : 612;
  page.height = rotation == 90 || rotation == 270 ? 612 : 792;
  return page;
}

// Records what the editors ask for and answers with plain operations.
class RecordingServices : public EditorServices {
 public:
  std::vector<FieldFill> fills;
  std::vector<std::pair<ComposerKind, CommentGeometry>> comments;

  std::optional<engine::EditOp> fill_field(const FieldFill& fill) override {
    fills.push_back(fill);
    return engine::EditOp(engine::ops::FillField{fill.name, nullptr});
  }
  std::optional<engine::EditOp> add_comment(std::uint64_t page, ComposerKind kind, const CommentGeometry& geometry,
                                            std::string_view text) override {
    comments.emplace_back(kind, geometry);
    return engine::EditOp(engine::ops::EditComment{std::string(text), {page, 99}});
  }
};

// ---- text boxes ----

TEST(TextBoxPlacement, NewBoxesFitTheirTextAndFollowThePageRotation) {
  // An empty text: one line, the minimum width.
  OpRect empty = text_box_at_point(100, 700, "", 12, 0, 0);
  EXPECT_DOUBLE_EQ(empty.x1 - empty.x0, 8);
  EXPECT_NEAR(empty.y1 - empty.y0, 12 * 1.2 + 6, 1e-9);
  EXPECT_DOUBLE_EQ(empty.y1, 700);
  EXPECT_DOUBLE_EQ(text_box_at_point(100, 700, "", 12, 0, 40).x1 - 100, 40);

  // A line wider than 292 points makes a 300-point box that wraps.
  const std::string wide(120, 'W');
  const std::string words = "word word word word word word word word word word word word word word word word";
  OpRect wrapped = text_box_at_point(0, 500, words, 12, 0, 0);
  EXPECT_DOUBLE_EQ(wrapped.x1 - wrapped.x0, 300);
  EXPECT_GT(wrapped.y1 - wrapped.y0, 12 * 1.2 + 6);

  // Rotated 90: the width runs along +y, the height along +x.
  OpRect turned = text_box_at_point(100, 200, "", 12, 90, 40);
  EXPECT_DOUBLE_EQ(turned.x0, 100);
  EXPECT_NEAR(turned.x1, 100 + 12 * 1.2 + 6, 1e-9);
  EXPECT_DOUBLE_EQ(turned.y0, 200);
  EXPECT_DOUBLE_EQ(turned.y1, 240);
}

TEST(TextBoxPlacement, GrownBoxesStayOnThePageAndNeverShrink) {
  const render::PageInfo page = letter();
  // Near the bottom: lifted so that its bottom meets the page's.
  const std::string text = "a\nb\nc\nd";
  OpRect grown = grow_text_box_to_fit(page, {100, 20}, 100, 10, text, 12, 1);
  const double needed = 2 * (1 + 2) + 12 * 4 * 1.2 + 2;
  EXPECT_NEAR(grown.y1 - grown.y0, needed, 1e-9);
  EXPECT_NEAR(grown.y0, 0, 1e-6);
  // Taller than its text: unchanged.
  OpRect tall = grow_text_box_to_fit(page, {100, 500}, 100, 200, "x", 12, 1);
  EXPECT_NEAR(tall.y1, 500, 1e-6);
  EXPECT_NEAR(tall.y0, 300, 1e-6);
  // Needing more than the page: keeps its height and place.
  const std::string lines(200, '\n');
  OpRect huge = grow_text_box_to_fit(page, {100, 500}, 100, 10, lines, 12, 1);
  EXPECT_NEAR(huge.y1 - huge.y0, 10, 1e-9);
}

// ---- page size readout ----

TEST(PageSizeReadout, PrintsInTheUnitAndShowsOnlyInTheLowerLeftQuarter) {
  EXPECT_EQ(page_size_text(612, 792, SizeUnit::Inches), "8.50 \xC3\x97 11.00 in");
  EXPECT_EQ(page_size_text(595.28f, 841.89f, SizeUnit::Millimetres), "210.0 \xC3\x97 297.0 mm");
  EXPECT_EQ(page_size_text(595.28f, 841.89f, SizeUnit::Points), "595.3 \xC3\x97 841.9 pt");
  EXPECT_EQ(page_size_text(595.28f, 841.89f, SizeUnit::Centimetres), "21.00 \xC3\x97 29.70 cm");
  const SurfaceRect canvas{0, 0, 800, 600};
  EXPECT_FALSE(page_size_readout_wanted(canvas, 400, 500));  // on the vertical middle line
  EXPECT_TRUE(page_size_readout_wanted(canvas, 399, 500));
  EXPECT_FALSE(page_size_readout_wanted(canvas, 100, 300));  // on the horizontal middle line
  EXPECT_TRUE(page_size_readout_wanted(canvas, 100, 600));
}

// ---- comment composer ----

struct ComposerFixture : ::testing::Test {
  std::vector<render::PageInfo> pages{letter()};
  std::vector<render::CommentRecord> comments;
  RecordingServices services;
  panes::DocTab tab;
  PageInputContext context() {
    PageInputContext c;
    c.pages = pages;
    c.comments = comments;
    c.services = &services;
    return c;
  }
};

TEST_F(ComposerFixture, PostsMakeTheOperationOfTheirKind) {
  CommentComposer caret;
  caret.kind = ComposerKind::InsertedText;
  caret.anchor = {100, 700};
  caret.line_height = 12;
  ASSERT_TRUE(post_composer(tab, context(), caret));
  ASSERT_EQ(services.comments.size(), 1u);
  EXPECT_EQ(*services.comments[0].second.rect, (OpRect{94, 688, 106, 700}));
  EXPECT_TRUE(tab.comment_added);

  // A text box without a drawn rectangle on a turned page is turned.
  pages[0] = letter(90);
  CommentComposer box;
  box.kind = ComposerKind::TextBox;
  box.anchor = {100, 200};
  ASSERT_TRUE(post_composer(tab, context(), box));
  const OpRect turned = *services.comments[1].second.rect;
  EXPECT_DOUBLE_EQ(turned.x0, 100);
  EXPECT_DOUBLE_EQ(turned.y0, 200);
  EXPECT_DOUBLE_EQ(services.comments[1].second.font_size, 12);
}

TEST_F(ComposerFixture, EditsOfGoneCommentsAndReplacementsWithoutSelectionMakeNothing) {
  CommentComposer edit;
  edit.kind = ComposerKind::EditComment;
  edit.comment_id = 3;
  edit.text = "new";
  EXPECT_FALSE(post_composer(tab, context(), edit));
  render::CommentRecord record;
  record.page = 0;
  record.index = 3;
  comments.push_back(record);
  const auto op = post_composer(tab, context(), edit);
  ASSERT_TRUE(op);
  EXPECT_EQ(op->label().text, "Edit comment");
  EXPECT_FALSE(tab.comment_added);  // an edit is no new comment

  CommentComposer replacement;
  replacement.kind = ComposerKind::ReplacementText;
  EXPECT_FALSE(post_composer(tab, context(), replacement));
}

TEST_F(ComposerFixture, WithoutTheCommentModelNothingIsMade) {
  CommentComposer note;
  note.anchor = {10, 10};
  PageInputContext c = context();
  c.services = nullptr;
  EXPECT_FALSE(post_composer(tab, c, note));
}

TEST(ComposerPlacement, AnAnchorOffScreenHidesAllButAnEditedCommentStillShowing) {
  std::vector<render::PageInfo> pages{letter()};
  panes::DocTab tab;
  tab.view_rect = {0, 0, 400, 300};
  tab.page_placements.push_back({0, {{0, 0, 612, 792}, 612, 792, 0}});
  PageInputContext c;
  c.pages = pages;
  CommentComposer note;
  note.anchor = {100, 700};  // at (100, 92): on screen
  EXPECT_TRUE(composer_position(tab, c, note));
  note.anchor = {500, 700};  // right of the view
  EXPECT_FALSE(composer_position(tab, c, note));

  render::CommentRecord record;
  record.index = 1;
  record.rect = {300, 600, 520, 720};
  std::vector<render::CommentRecord> comments{record};
  c.comments = comments;
  CommentComposer edit = note;
  edit.kind = ComposerKind::EditComment;
  edit.comment_id = 1;
  const auto pinned = composer_position(tab, c, edit);
  ASSERT_TRUE(pinned);
  EXPECT_FLOAT_EQ((*pinned)[0], 400);
}

// ---- comment pop-ups ----

TEST(CommentPopups, SizesColoursAndTheWindowsThatShow) {
  EXPECT_EQ(clamp_popup_size(popup_default_size({0, 0, 150, 90})), (std::array<float, 2>{200, 120}));
  EXPECT_EQ(clamp_popup_size(popup_default_size({0, 0, 1000, 300})), (std::array<float, 2>{800, 300}));
  const PopupColours yellow = popup_colours(std::nullopt);
  EXPECT_EQ(yellow.comment, toolkit::Color32::rgb(255, 214, 92));
  EXPECT_EQ(yellow.title, toolkit::Color32::rgb(255, 222, 125));  // 255 + (c - 255) × 0.8
  EXPECT_EQ(yellow.title_text, toolkit::Color32::rgb(20, 20, 20));
  EXPECT_EQ(popup_colours(render::Color{0, 0, 0.5f}).title_text, toolkit::Color32::rgb(255, 255, 255));

  render::CommentRecord note;
  note.subtype = "Text";
  note.popup = render::PopupInfo{{0, 0, 100, 100}, true};
  EXPECT_TRUE(popup_window_shown(note));
  render::CommentRecord free_text = note;
  free_text.subtype = "FreeText";
  EXPECT_FALSE(popup_window_shown(free_text));
  render::CommentRecord reply = note;
  reply.in_reply_to = render::RecordKey{0, 0};
  EXPECT_FALSE(popup_window_shown(reply));
}

TEST(CommentPopups, ResizesUnderTwoPixelsOrWithoutTheRightMakeNoOperation) {
  std::vector<render::PageInfo> pages{letter()};
  const PlacedPage placed{0, {{0, 0, 612, 792}, 612, 792, 0}};
  EXPECT_FALSE(popup_resize_op(placed, pages, 4, {10, 10}, {201, 120}, {150, 90}, true));
  const auto op = popup_resize_op(placed, pages, 4, {10, 10}, {203, 120}, {150, 90}, true);
  ASSERT_TRUE(op);
  const auto* popup = op->as<engine::ops::CommentPopup>();
  ASSERT_NE(popup, nullptr);
  EXPECT_NEAR(popup->rect->x0, 10, 1e-4);
  EXPECT_NEAR(popup->rect->x1, 213, 1e-4);
  EXPECT_NEAR(popup->rect->y1, 782, 1e-4);
  EXPECT_EQ(op->label().text, "Move comment pop-up");
  EXPECT_FALSE(popup_resize_op(placed, pages, 4, {10, 10}, {300, 120}, {150, 90}, false));
}

TEST(CommentPopups, OperationsJoinTheTabsPendingEditInOneBatch) {
  panes::DocTab tab;
  tab.pending_edit = engine::EditOp(engine::ops::EditComment{"first", {0, 1}});
  std::vector<engine::EditOp> ops;
  ops.emplace_back(engine::ops::CommentPopup{OpRect{0, 0, 1, 1}, {0, 2}, true});
  queue_popup_ops(tab, std::move(ops));
  const auto* batch = tab.pending_edit->as<engine::ops::Batch>();
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(batch->label, "Edit comment");
  ASSERT_EQ(batch->ops.size(), 2u);
  EXPECT_NE(batch->ops[0].as<engine::ops::EditComment>(), nullptr);
}

render::CommentRecord reply_to(std::uint64_t index, std::uint64_t answered) {
  render::CommentRecord r;
  r.index = index;
  r.in_reply_to = render::RecordKey{0, answered};
  r.contents = "r" + std::to_string(index);
  return r;
}

TEST(CommentPopups, ThreadsNestAtMostEightLevelsAndSkipStatesAndGroupMembers) {
  std::vector<render::CommentRecord> list;
  render::CommentRecord root;
  root.index = 0;
  list.push_back(root);
  for (std::uint64_t i = 1; i <= 12; ++i) list.push_back(reply_to(i, i - 1));
  render::CommentRecord state = reply_to(13, 0);
  state.state = "Accepted";
  list.push_back(state);
  render::CommentRecord answer_to_state = reply_to(14, 13);
  list.push_back(answer_to_state);
  render::CommentRecord caret = reply_to(15, 0);
  caret.group_member = true;
  caret.contents = "replacement";
  list.push_back(caret);

  const render::ReplyRoots roots = render::index_annotation_replies(list);
  const PopupThread thread = build_popup_thread(list, roots, list[0]);
  ASSERT_EQ(thread.rows.size(), 13u);  // twelve in the chain and the answer to the state
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(thread.rows[i].level, i);
  for (std::size_t i = 7; i < 12; ++i) {
    EXPECT_EQ(thread.rows[i].level, 7u);
    EXPECT_EQ(thread.rows[i].record->index, i + 1);
  }
  EXPECT_EQ(thread.rows[6].children.size(), 5u);
  // The answer to a review state shows as a direct reply.
  EXPECT_EQ(thread.rows[12].record->index, 14u);
  EXPECT_EQ(thread.rows[12].level, 0u);
  // The root has no text: its grouped caret's text is shown.
  EXPECT_EQ(thread.displayed.contents, "replacement");
}

// ---- form fields ----

FieldView field(std::string name, FieldKind kind, std::vector<std::int64_t> tabs, std::uint32_t flags = 0) {
  FieldView f;
  f.full_name = std::move(name);
  f.kind = kind;
  f.flags = flags;
  for (std::int64_t t : tabs) {
    WidgetView w;
    w.page = 0;
    w.rect = {10, 10, 50, 30};
    w.tab_number = t;
    w.on_state = "On";
    f.widgets.push_back(w);
  }
  return f;
}

TEST(FieldTabOrder, SortsByTabNumberThenFieldAndWidgetAndSkipsWhatCantBeFilled) {
  std::vector<render::PageInfo> pages{letter()};
  std::vector<FieldView> fields{field("a", FieldKind::Text, {2}), field("b", FieldKind::Text, {1, 1}),
                                field("ro", FieldKind::Text, {0}, kFieldReadOnly),
                                field("button", FieldKind::PushButton, {0}), field("c", FieldKind::CheckBox, {1})};
  fields[4].widgets[0].rect = {700, 10, 720, 30};  // off the page
  const auto order = fillable_widgets_in_tab_order(fields, pages);
  const std::vector<std::pair<std::size_t, std::size_t>> want{{1, 0}, {1, 1}, {0, 0}};
  EXPECT_EQ(order, want);
}

struct FieldFixture : ::testing::Test {
  std::vector<render::PageInfo> pages{letter()};
  std::vector<FieldView> fields;
  RecordingServices services;
  panes::DocTab tab;
  PageInputContext context() {
    PageInputContext c;
    c.pages = pages;
    c.fields = fields;
    c.services = &services;
    return c;
  }
};

TEST_F(FieldFixture, TabWrapsAroundAndShiftTabFromTheFirstGoesToTheLast) {
  fields = {field("a", FieldKind::Text, {0}), field("b", FieldKind::Text, {1}), field("c", FieldKind::Text, {2})};
  for (std::size_t i = 0; i < fields.size(); ++i) fields[i].id = cos::ObjectId{static_cast<std::uint32_t>(i + 1), 0};
  tab.form_field_editor = begin_field_edit(fields[0], 0);
  tab.form_field_editor->value.text = "typed";
  const auto op = move_field_focus(tab, context(), fields[0], 0, false, std::nullopt);
  ASSERT_TRUE(tab.form_field_editor);
  EXPECT_EQ(tab.form_field_editor->field_name, "c");
  EXPECT_TRUE(tab.form_field_editor->select_all);
  // The left field's typed value is the operation made pending.
  ASSERT_TRUE(op);
  EXPECT_EQ(op->label().text, "Fill in a");
  EXPECT_EQ(services.fills.back().text, "typed");
  // The page isn't on screen: the view goes to the widget.
  EXPECT_TRUE(tab.pending_point_scroll || tab.pending_page_reveal);

  move_field_focus(tab, context(), fields[2], 0, true, std::nullopt);
  EXPECT_EQ(tab.form_field_editor->field_name, "a");
}

TEST_F(FieldFixture, TabFromAFieldOutsideTheOrderContinuesFromItsTabNumber) {
  fields = {field("a", FieldKind::Text, {0}), field("b", FieldKind::Text, {5}), field("off", FieldKind::Text, {3})};
  fields[2].widgets[0].rect = {900, 10, 950, 30};
  move_field_focus(tab, context(), fields[2], 0, true, std::nullopt);
  EXPECT_EQ(tab.form_field_editor->field_name, "b");
  move_field_focus(tab, context(), fields[2], 0, false, std::nullopt);
  EXPECT_EQ(tab.form_field_editor->field_name, "a");
}

TEST(FieldToggles, CheckBoxesAndRadioButtons) {
  FieldView box = field("box", FieldKind::CheckBox, {0});
  box.widgets[0].on = true;
  EXPECT_EQ(toggle_widget_fill(box, 0)->kind, FieldFill::Kind::Check);
  EXPECT_FALSE(toggle_widget_fill(box, 0)->check);
  box.widgets[0].on = false;
  EXPECT_EQ(toggle_widget_fill(box, 0)->kind, FieldFill::Kind::Text);
  EXPECT_EQ(toggle_widget_fill(box, 0)->text, "On");
  box.widgets[0].on_state.reset();
  EXPECT_TRUE(toggle_widget_fill(box, 0)->check);  // no value yet
  box.values = {"Off"};
  EXPECT_FALSE(toggle_widget_fill(box, 0)->check);

  FieldView radio = field("group", FieldKind::Radio, {0, 0, 0}, kFieldNoToggleToOff);
  radio.widgets[1].on = true;
  EXPECT_FALSE(toggle_widget_fill(radio, 1));  // NoToggleToOff: the selected button stays
  EXPECT_EQ(toggle_widget_fill(radio, 0)->kind, FieldFill::Kind::Widget);
  radio.flags = 0;
  EXPECT_EQ(toggle_widget_fill(radio, 1)->kind, FieldFill::Kind::Radio);
  radio.widgets[0].locked = true;
  EXPECT_FALSE(select_radio_fill(radio, 0));
}

TEST_F(FieldFixture, ArrowKeysWalkARadioGroupWrapping) {
  fields = {field("group", FieldKind::Radio, {0, 0, 0})};
  const auto op = step_radio_selection(tab, context(), fields[0], 2, true);
  ASSERT_TRUE(tab.form_field_editor);
  EXPECT_EQ(tab.form_field_editor->widget_index, 0u);
  ASSERT_TRUE(op);
  EXPECT_EQ(services.fills.back().kind, FieldFill::Kind::Widget);
  EXPECT_EQ(services.fills.back().widget, 0u);
}

TEST(FieldEdits, TextAndEditableComboValues) {
  std::vector<FieldView> fields{field("name", FieldKind::Text, {0})};
  fields[0].values = {"old"};
  panes::FormFieldEditor editor = begin_field_edit(fields[0], 0);
  EXPECT_FALSE(field_edit_fill(editor, fields));  // unchanged
  editor.value.text = "new";
  EXPECT_EQ(field_edit_fill(editor, fields)->text, "new");
  fields[0].widgets[0].locked = true;
  EXPECT_FALSE(field_edit_fill(editor, fields));

  FieldView combo = field("pick", FieldKind::Combo, {0}, kFieldComboEdit);
  combo.options = {{"fr", "France"}};
  combo.values = {"fr"};
  std::vector<FieldView> combos{combo};
  panes::FormFieldEditor picked = begin_field_edit(combo, 0);
  EXPECT_EQ(picked.value.text, "France");
  EXPECT_FALSE(field_edit_fill(picked, combos));
  picked.value.text = "";
  const auto cleared = field_edit_fill(picked, combos);
  ASSERT_TRUE(cleared);
  EXPECT_EQ(cleared->kind, FieldFill::Kind::Choice);
  EXPECT_TRUE(cleared->choices.empty());
}

class DateServices : public RecordingServices {
 public:
  std::optional<std::array<int, 3>> parse_field_date(std::string_view text, std::string_view) override {
    if (text == "3/15/2024") return std::array<int, 3>{2024, 3, 15};
    return std::nullopt;
  }
};

TEST(DatePicker, ShowsTheParsedMonthAndKeepsItWhenTheTextIsCleared) {
  FieldView date = field("date", FieldKind::Text, {0});
  date.date_format = "m/d/yyyy";
  DateServices services;
  PageInputContext c;
  c.services = &services;
  c.today = {2025, 7, 1};
  panes::FormFieldEditor editor = begin_field_edit(date, 0);
  ShownMonth month = date_picker_month(editor, c, date);
  EXPECT_EQ(month.year, 2025);
  EXPECT_EQ(month.month, 7);
  editor.shown_month = month;
  editor.value.text = "3/15/2024";
  month = date_picker_month(editor, c, date);
  EXPECT_EQ(month.month, 3);
  editor.shown_month = month;
  editor.value.text = "";
  month = date_picker_month(editor, c, date);
  EXPECT_EQ(month.year, 2024);
  EXPECT_EQ(month.month, 3);
}

// ---- text editors ----

TEST(TextEditorGeometry, SizesColoursAndWidths) {
  EXPECT_FLOAT_EQ(line_editor_font_pixels(line_editor_scale(200, 100), 12, {}), 24);
  EXPECT_FLOAT_EQ(line_editor_font_pixels(100, 12, {}), 300);
  EXPECT_FLOAT_EQ(line_editor_font_pixels(0.01f, 12, {}), 1);
  EXPECT_FLOAT_EQ(line_editor_scale(10, 0), 1000);
  EXPECT_FLOAT_EQ(line_editor_scale(0, 0), 0.01f);
  const std::vector<double> runs{10, 20};
  EXPECT_FLOAT_EQ(line_editor_font_pixels(2, 12, runs), 10);

  const auto white = toolkit::Color32::rgb(255, 255, 255);
  const auto grey = toolkit::Color32::rgb(38, 38, 38);
  EXPECT_EQ(editor_backdrop(toolkit::Color32::rgb(0, 0, 0)), white);
  EXPECT_EQ(editor_backdrop(white), grey);
  EXPECT_EQ(editor_backdrop(toolkit::Color32::rgb(119, 119, 119)), white);

  // Typing past the block widens up to the room, never under the block.
  EXPECT_FLOAT_EQ(line_editor_width(false, 100, 500, 12, 300), 300);
  EXPECT_FLOAT_EQ(line_editor_width(false, 100, 50, 12, 80), 50);
  EXPECT_FLOAT_EQ(line_editor_width(false, 100, 500, 12, 80), 100);
  EXPECT_FLOAT_EQ(line_editor_width(true, 100, 500, 12, 300), 100);

  EXPECT_FLOAT_EQ(fill_text_font_pixels(10, 0.5f), 8);
  EXPECT_FLOAT_EQ(fill_text_box_width(0, 0.5f, 10), 60);
  EXPECT_FLOAT_EQ(fill_text_box_width(5000, 1, 10), 600);
}

TEST(FillTextBorders, CirclesAndEllipsesAroundTheText) {
  // Text 100 points wide at 10 points with a 2-point border: a block of
  // 112 × 22 points; the circle's radius is half its width.
  const BorderOutline circle = fill_text_border(BorderShape::Circle, {10, 20, 200, 50}, 2, 2, 100, 10, 2);
  EXPECT_FLOAT_EQ(circle.radius_x, 112);
  EXPECT_FLOAT_EQ(circle.centre[0], 10 + 54 * 2);
  EXPECT_FLOAT_EQ(circle.centre[1], 20 + 9 * 2);
  const BorderOutline ellipse = fill_text_border(BorderShape::Ellipse, {0, 0, 100, 20}, 2, 1, 0, 10, 2);
  EXPECT_FLOAT_EQ(ellipse.radius_x, std::sqrt(2.0f) * 52 + 3);
  EXPECT_FLOAT_EQ(ellipse.radius_y, std::sqrt(2.0f) * 12 + 3);
}

TEST(AddedTextBoxes, GrowRightToThePageEdgeAndAlignByTheirLines) {
  // 100 points from the right edge: grows up to 100 points, then stops.
  EXPECT_DOUBLE_EQ(added_text_right_edge(512, 612, 40, 0, 20), 512 + 42);
  EXPECT_DOUBLE_EQ(added_text_right_edge(512, 612, 400, 0, 20), 612);
  EXPECT_DOUBLE_EQ(added_text_right_edge(612, 612, 400, 0, 20), 613);  // at the edge: 1 point
  const std::vector<std::uint8_t> same{3, 2}, mixed{0, 2};
  EXPECT_FLOAT_EQ(alignment_anchor(2, same, 2), 1);
  EXPECT_FLOAT_EQ(alignment_anchor(1, {}, 3), 0.5f);
  EXPECT_FLOAT_EQ(alignment_anchor(2, mixed, 2), 0);
}

TEST(EditTextFonts, ClassesStylesFromFontNames) {
  struct Case {
    const char* name;
    TypefaceClass typeface;
    bool bold, italic;
  };
  const Case cases[] = {
      {"Courier New", TypefaceClass::Monospace, false, false},
      {"DejaVu Sans Mono", TypefaceClass::Monospace, false, false},
      {"Times New Roman", TypefaceClass::Serif, false, false},
      {"Microsoft Sans Serif", TypefaceClass::Sans, false, false},
      {"Arial-BoldItalicMT", TypefaceClass::Sans, true, true},
      {"Helvetica-Oblique", TypefaceClass::Sans, false, true},
      {"Garamond-Semibold", TypefaceClass::Serif, true, false},
  };
  for (const Case& c : cases) {
    const EditTextStyle style = classify_font_name(c.name, 12, {0, 0, 0}, false, false);
    EXPECT_EQ(style.typeface, c.typeface) << c.name;
    EXPECT_EQ(style.bold, c.bold) << c.name;
    EXPECT_EQ(style.italic, c.italic) << c.name;
  }
  EXPECT_DOUBLE_EQ(classify_font_name("x", 11.96, {}, false, false).size, 12.0);
  EXPECT_DOUBLE_EQ(classify_font_name("x", 9.04, {}, false, false).size, 9.0);
}

TEST(EditTextFonts, CentredParagraphsAndLinePitch) {
  ParagraphGeometry p;
  p.left = 100;
  p.right = 300;
  p.font_size = 10;
  for (double half : {50.0, 80.0}) {
    TextRunGeometry run;
    run.box = {200 - half, 0, 200 + half, 10};
    run.baseline = 700 - 14 * p.runs.size();
    p.runs.push_back(run);
    p.lines.push_back({p.runs.size() - 1});
  }
  EXPECT_TRUE(paragraph_centred(p));
  p.runs[1].box = {150, 0, 400, 10};  // left edges equal: left-aligned whatever the centres
  EXPECT_FALSE(paragraph_centred(p));
  EXPECT_DOUBLE_EQ(line_pitch(p, 10, 0, false), 14);
  EXPECT_DOUBLE_EQ(line_pitch(p, 10, 2, false), 20);
}

TEST(EditTextFonts, UnchangedTextSnapsToWhereThePageDrawsIt) {
  ParagraphGeometry p;
  p.left = 100;
  TextRunGeometry run;
  run.box = {100, 0, 200, 10};
  run.word_boxes = {{100, 130}, {150, 200}};
  p.runs.push_back(run);
  p.split.push_back({0, 6, 0});  // "ab cde"
  const std::vector<float> advances{1, 1, 1, 1, 1, 3};
  const auto targets = page_glyph_targets("ab cde", advances, p, 2);
  ASSERT_EQ(targets.size(), 6u);
  EXPECT_FLOAT_EQ(targets[0]->left, 0);
  EXPECT_FLOAT_EQ(targets[1]->left, 30);  // "ab" shares the first word's 60 pixels
  EXPECT_FALSE(targets[2]);
  EXPECT_FLOAT_EQ(targets[3]->left, 100);
  EXPECT_FLOAT_EQ(targets[5]->width, 60);  // its advance is 3 of 5
  const std::u32string chars = U"ab cde";
  const auto row = snap_row(std::span<const char32_t>(chars.data(), chars.size()), targets);
  ASSERT_TRUE(row);
  EXPECT_FLOAT_EQ((*row)[2].left, 60);  // the space fills the gap between the words
  EXPECT_FLOAT_EQ((*row)[2].width, 40);
  // A character without a target leaves the row as laid out.
  auto missing = targets;
  missing[4].reset();
  EXPECT_FALSE(snap_row(std::span<const char32_t>(chars.data(), chars.size()), missing));
}

// ---- editing previews ----

TEST(EditingPreviews, ScalesAndKeys) {
  const double background = preview_scale(612, 792, 16384, 4096, 8);
  EXPECT_NEAR(background, 4096.0 / 792, 1e-9);
  EXPECT_EQ(preview_render_key(background), 5171u);
  EXPECT_EQ(preview_render_key(preview_scale(612, 792, 16384, 2048, 4)), 2585u);
  EXPECT_EQ(preview_render_key(-1), 0u);
  EXPECT_EQ(preview_render_key(1e30), UINT64_MAX);
  EXPECT_DOUBLE_EQ(preview_scale(612, 792, 16384, 4096, 1), 1);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
