// The canvas actions step: each request applied once, in its order, through
// a fake application that records the calls; and the image and page menu
// actions.
#include "engine/ui/canvas/canvas_actions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

using Calls = std::vector<std::string>;

struct FakeHost final : CanvasActionHost {
  Calls calls;
  std::optional<std::uint64_t> pages = 12;
  std::uint8_t tool = 0;
  bool highlight = false;
  std::optional<std::array<double, 4>> bounds;
  bool redaction_applied = true;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> image_selection;
  std::optional<std::uint64_t> image_under_point;
  std::array<double, 8> last_quad{};

  void log(std::string s) { calls.push_back(std::move(s)); }
  std::vector<std::string> form_field_names() override { return {"Table1", "Table2"}; }
  std::variant<engine::EditOp, std::string> field_hidden_change(std::span<const std::string>, bool) override {
    return std::string("no forms");
  }
  void close_field_editor() override { log("close editor"); }
  void open_print_dialog() override { log("print"); }
  void invoke_command(std::string_view id) override { log("invoke " + std::string(id)); }
  void request_open_link(std::string_view a) override { log("link " + std::string(a)); }
  void show_plain_notice(std::string text) override { log("plain " + text); }
  void show_notice_fmt(std::string_view source, std::span<const std::pair<std::string_view, std::string>> v) override {
    log("fmt " + std::string(source) + " " + (v.empty() ? "" : v[0].second));
  }
  bool apply_layer_states(const widget_actions::SetLayers&) override { return false; }
  void choose_field_icon(std::string_view, std::uint64_t) override {}
  void run_field_script(std::string_view, std::uint64_t, std::string_view) override {}
  std::optional<std::uint64_t> page_count() override { return pages; }
  std::uint8_t canvas_tool() override { return tool; }
  void set_canvas_tool(std::uint8_t t) override { tool = t; }
  bool highlight_tool_active() override { return highlight; }
  void request_attach_file(const PagePosition& at) override { log("attach " + std::to_string(at.page)); }
  void open_comment_properties(const CommentId&) override { log("comment properties"); }
  void restyle_selected_comments(const std::array<std::uint64_t, 3>&) override { log("restyle"); }
  void adopt_comment_look(const CommentId&) override { log("look"); }
  void open_attachment_of_comment(const CommentId&, bool as_pdf) override {
    log(std::string("attachment ") + (as_pdf ? "pdf" : "file"));
  }
  void apply_field_properties(std::string_view f, std::uint64_t w) override {
    log("field properties " + std::string(f) + " " + std::to_string(w));
  }
  void open_duplicate_field_dialog(std::string_view f, std::uint64_t last) override {
    log("duplicate " + std::string(f) + " 1-" + std::to_string(last));
  }
  void open_link_dialog(std::uint64_t page, std::optional<std::array<double, 4>> rect,
                        std::optional<std::uint64_t> existing) override {
    log("link dialog " + std::to_string(page) + (rect ? " rect" : "") + (existing ? " existing" : ""));
  }
  std::variant<engine::EditOp, std::string> text_marks_op(bool h, const TextMarks& m) override {
    log(std::string(h ? "highlight " : "redaction mark ") + std::to_string(m.quads.size()));
    return engine::EditOp{engine::ops::Flatten{}};
  }
  void open_signature_dialog(bool initials) override { log(initials ? "initials dialog" : "signature dialog"); }
  void open_page_boxes_for_current_page() override { log("page boxes"); }
  void open_field_table_dialog(std::string_view name, const NewFieldTable&) override {
    log("field table " + std::string(name));
  }
  void show_catalog_notice(std::string_view s) override { log("notice " + std::string(s)); }
  void execute_command(std::string_view id) override { log("run " + std::string(id)); }
  void paste_comments(const PagePosition& at) override { log("paste comments " + std::to_string(at.page)); }
  void draw_hotbar(const std::optional<SurfaceRect>&) override { log("hotbar"); }
  void follow_linked_pdf(const LinkedPdf& l) override { log("follow " + l.file); }
  void replace_image(const ImageAction&) override { log("replace image"); }
  void save_image(const ImageAction&) override { log("save image"); }
  void copy_image(std::uint64_t p, std::uint64_t i) override {
    log("copy image " + std::to_string(p) + "/" + std::to_string(i));
  }
  void copy_original_image(std::uint64_t, std::uint64_t) override { log("copy original"); }
  void cut_image(std::uint64_t, std::uint64_t) override { log("cut image"); }
  std::optional<std::array<double, 4>> image_bounds(std::uint64_t, std::uint64_t) override { return bounds; }
  bool apply_redaction_mark(std::uint64_t, const std::array<double, 8>& q) override {
    last_quad = q;
    log("redact");
    return redaction_applied;
  }
  void open_recognition_dialog(std::uint64_t a, std::uint64_t b) override {
    log("ocr " + std::to_string(a) + "-" + std::to_string(b));
  }
  void paste_image(std::uint64_t p, std::optional<std::array<double, 2>> at) override {
    log("paste image " + std::to_string(p) + (at ? " at" : ""));
  }
  void set_comment_tool_ink() override { log("ink"); }
  void open_sticky_note_composer(const PagePosition& at) override {
    log("note " + std::to_string(at.page) + " " + std::to_string(static_cast<int>(at.x)) + "," +
        std::to_string(static_cast<int>(at.y)));
  }
  std::optional<std::uint64_t> image_at_point(const PagePosition&) override { return image_under_point; }
  void add_bookmark_for_current_page() override { log("bookmark"); }
  void add_image_from_file(std::uint64_t) override { log("add image"); }
  void switch_mode(std::string_view m) override { log("mode " + std::string(m)); }
  void open_document_properties() override { log("properties"); }
  void clear_comment_selection() override { log("clear comments"); }
  std::optional<std::pair<std::uint64_t, std::uint64_t>> selected_image() override { return image_selection; }
};

struct CanvasActions : ::testing::Test {
  panes::DocTab tab;
  FakeHost host;
  void SetUp() override { tab.page_count = 12; }
};

TEST_F(CanvasActions, NoRequestsOnlyDrawTheHotbar) {
  EXPECT_TRUE(canvas_actions(tab, {}, host));
  EXPECT_EQ(host.calls, Calls{"hotbar"});
  EXPECT_FALSE(tab.pending_edit);
}

TEST_F(CanvasActions, EveryRequestOnceInItsOrder) {
  tab.pending_attach_file = PagePosition{3, 1, 2};
  tab.pending_comment_look = CommentId{0, 1};
  tab.pending_attachment = std::pair{CommentId{0, 2}, true};
  tab.pending_new_link = std::pair{std::uint64_t{2}, std::array<double, 4>{0, 0, 10, 10}};
  tab.pending_link_edit = std::pair{std::uint64_t{2}, std::uint64_t{9}};
  tab.pending_text_marks = TextMarks{1, {{}, {}}};
  tab.pending_widget_action = PendingWidgetAction{"Go", 0, widget_actions::Named{"LastPage"}};
  FrameRequests r;
  r.comment_properties = CommentId{0, 0};
  r.comment_restyle = std::array<std::uint64_t, 3>{1, 2, 3};
  r.field_properties = std::pair{std::string("Name"), std::uint64_t{1}};
  r.duplicate_field_dialog = "Name";
  r.new_field_table = NewFieldTable{};
  r.document_fields = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"Table1", "Table2_N.0", "Table4"});
  r.page_action = PageAction{PageActionKind::Print};
  r.plain_notice = "From the page";
  r.ask_signature = true;
  r.ask_initials = true;
  r.open_page_boxes = true;
  r.field_notice = FieldNotice{FieldNotice::Kind::ReadOnly, "Name"};
  r.copy_selection = true;
  r.copy_comments = true;
  r.paste_comments_at = PagePosition{4, 0, 0};
  r.catalog_notice = "Done";
  r.linked_pdf = LinkedPdf{"other.pdf", 1, {}};
  EXPECT_FALSE(canvas_actions(tab, r, host)) << "a followed link to another PDF";
  EXPECT_EQ(host.calls, (Calls{"attach 3", "comment properties", "restyle", "look", "attachment pdf",
                               "field properties Name 1", "duplicate Name 1-12", "link dialog 2 rect",
                               "link dialog 2 existing", "redaction mark 2", "print", "plain From the page",
                               "initials dialog", "page boxes", "field table Table3", "fmt {name} is read-only Name",
                               "run edit.copy", "run comment.copy", "paste comments 4", "notice Done", "hotbar",
                               "follow other.pdf"}));
  EXPECT_EQ(tab.current_page, 11u) << "the widget action ran";
  EXPECT_TRUE(tab.pending_edit) << "the text marks";
  // The slots were taken: a second frame finds nothing.
  host.calls.clear();
  EXPECT_TRUE(canvas_actions(tab, {}, host));
  EXPECT_EQ(host.calls, Calls{"hotbar"});
}

TEST_F(CanvasActions, TextMarksWithTheHighlightToolAndAGoneSession) {
  host.highlight = true;
  tab.pending_text_marks = TextMarks{0, {{}}};
  FrameRequests r;
  r.duplicate_field_dialog = "F";
  r.field_notice = FieldNotice{FieldNotice::Kind::FillingRefused, "F"};
  host.pages.reset();
  canvas_actions(tab, r, host);
  EXPECT_EQ(host.calls, (Calls{"duplicate F 1-1", "highlight 1",
                               "notice The document's security settings don't allow filling in form fields",
                               "hotbar"}));
}

TEST(ImageRedactionQuad, AnyCornerOrderAndNaN) {
  const std::array<double, 8> want{10, 40, 30, 40, 10, 20, 30, 20};
  EXPECT_EQ(image_redaction_quad({30, 20, 10, 40}), want);
  EXPECT_EQ(image_redaction_quad({10, 40, 30, 20}), want);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto q = image_redaction_quad({nan, 20, 30, 40});
  EXPECT_EQ(q[0], 30);
  EXPECT_EQ(q[2], 30);
}

TEST(SavedImageName, OneBasedNumbers) { EXPECT_EQ(saved_image_name(0, 0, "jpg"), "Image page 1 #1.jpg"); }

TEST_F(CanvasActions, ImageActions) {
  host.bounds = std::array<double, 4>{100, 200, 50, 150};
  run_image_action(tab, {ImageActionKind::RedactImage, 2, 0, {}}, host);
  EXPECT_EQ(host.last_quad, (std::array<double, 8>{50, 200, 100, 200, 50, 150, 100, 150}));
  host.redaction_applied = false;
  run_image_action(tab, {ImageActionKind::RedactImage, 2, 0, {}}, host);
  run_image_action(tab, {ImageActionKind::CommentOnImage, 2, 0, {}}, host);
  EXPECT_EQ(tab.context_image_point, (PagePosition{2, 75, 175}));
  run_image_action(tab, {ImageActionKind::RecognizePage, 2, 0, {}}, host);
  run_image_action(tab, {ImageActionKind::LinkImage, 2, 0, {}}, host);
  host.bounds.reset();
  run_image_action(tab, {ImageActionKind::LinkImage, 2, 0, {}}, host);
  run_image_action(tab, {ImageActionKind::CommentOnImage, 2, 0, {}}, host);
  EXPECT_EQ(host.calls, (Calls{"redact", "notice " + std::string(kImageMarkedForRedaction), "redact", "note 2 75,175",
                               "ocr 3-3", "link dialog 2 rect"}));
}

TEST_F(CanvasActions, PageActions) {
  tab.rotation = 0;
  run_page_action(tab, {PageActionKind::RotateViewLeft, 0, {}}, host);
  EXPECT_EQ(tab.rotation, 270);
  run_page_action(tab, {PageActionKind::RotateViewRight, 0, {}}, host);
  EXPECT_EQ(tab.rotation, 0);
  run_page_action(tab, {PageActionKind::MarqueeZoom, 0, {}}, host);
  EXPECT_EQ(host.tool, kToolMarqueeZoom);
  run_page_action(tab, {PageActionKind::DeletePage, 5, {}}, host);
  ASSERT_TRUE(tab.pending_edit);
  EXPECT_EQ(std::get<engine::ops::DeletePages>(tab.pending_edit->value).pages, (engine::PageList{5}));
  run_page_action(tab, {PageActionKind::FlattenComments, 0, {}}, host);
  const auto& flatten = std::get<engine::ops::Flatten>(tab.pending_edit->value);
  EXPECT_TRUE(flatten.comments);
  EXPECT_FALSE(flatten.form_fields);
  run_page_action(tab, {PageActionKind::Find, 0, {}}, host);
  ASSERT_TRUE(tab.find);
  EXPECT_TRUE(tab.find->focus_request);
  // Copy prefers the selected image, then selected text, then the image
  // under the context point.
  host.calls.clear();
  tab.text_selection = TextSelection::range(0, 0, 1);
  host.image_selection = std::pair{std::uint64_t{1}, std::uint64_t{2}};
  run_page_action(tab, {PageActionKind::Copy, 0, {}}, host);
  host.image_selection.reset();
  run_page_action(tab, {PageActionKind::Copy, 0, {}}, host);
  tab.text_selection.reset();
  tab.context_image_point = PagePosition{3, 1, 1};
  host.image_under_point = 4;
  run_page_action(tab, {PageActionKind::Copy, 0, {}}, host);
  EXPECT_EQ(host.calls, (Calls{"copy image 1/2", "run edit.copy", "copy image 3/4"}));
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
