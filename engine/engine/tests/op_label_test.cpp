#include <gtest/gtest.h>

#include <string>

#include "engine/engine/edit_op.h"
#include "engine/engine/op_label.h"

namespace pdfdrell::engine {
namespace {

TEST(RenderLabelTemplate, ReplacesTheFirstPlaceholderOnly) {
  struct Case {
    std::string_view tmpl;
    std::optional<std::string_view> arg;
    std::string_view out;
  };
  const Case cases[] = {
      {"Insert pages from {name}", "scan.pdf", "Insert pages from scan.pdf"},
      {"{batch}", "Combine", "Combine"},
      {"Change {key}", "", "Change "},  // an empty argument removes only the placeholder
      {"Remove {standard} identification", "PDF/X", "Remove PDF/X identification"},
      {"Rotate page", "x", "Rotate page"},       // no placeholder
      {"a } b { c", "x", "a } b { c"},           // "}" before "{" is no pair
      {"open { only", "x", "open { only"},
      {"{a}{b}", "{b}", "{b}{b}"},               // braces in the argument stay as they are
      {"Fill in {name}", std::nullopt, "Fill in {name}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpl);
    EXPECT_EQ(render_label_template(c.tmpl, c.arg), c.out);
  }
}

TEST(OpLabel, WithArgumentKeepsArgumentAndTemplate) {
  const OpLabel l = OpLabel::with_argument("Insert pages from {name}", "scan.pdf");
  EXPECT_EQ(l.text, "Insert pages from scan.pdf");
  EXPECT_EQ(l.argument, "scan.pdf");
  EXPECT_EQ(l.source_template, "Insert pages from {name}");
  EXPECT_EQ(l.format("Seiten aus {name} einfügen"), "Seiten aus scan.pdf einfügen");

  const OpLabel p = OpLabel::plain("Rotate page");
  EXPECT_EQ(p.text, "Rotate page");
  EXPECT_FALSE(p.argument);
  EXPECT_EQ(p.format("Seite drehen"), "Seite drehen");
}

ops::AnnotationOpSummary annotation(std::uint8_t kind, std::uint8_t style = 0) {
  ops::AnnotationOpSummary s;
  s.kind = kind;
  s.style = style;
  return s;
}

TEST(EditOpLabel, LabelsOfTheKinds) {
  ops::AnnotationOpSummary arrow = annotation(4);
  arrow.line_end_ending = 4;
  ops::AnnotationOpSummary swapped = annotation(4);
  swapped.line_start_ending = 4;
  ops::AnnotationOpSummary cloud = annotation(15);
  cloud.cloud = true;

  struct Case {
    EditOp op;
    std::string text;
  };
  const Case cases[] = {
      {ops::RotatePages{{0}, 90}, "Rotate page"},
      {ops::RotatePages{{0, 1, 2}, 90}, "Rotate pages"},
      {ops::RotatePages{{}, 90}, "Rotate pages"},  // zero is plural
      {ops::SetPageBoxes{nullptr, {0, 1}, 1}, "Crop pages"},
      {ops::SetPageBoxes{nullptr, {0}, 1}, "Crop page"},
      {ops::SetPageBoxes{nullptr, {0}, 0}, "Set page boxes"},
      {ops::SetDocumentInfo{"Title", "x"}, "Change Title"},
      {ops::SetDocumentInfo{"title", "x"}, "Change title"},
      {ops::SetDocumentInfo{"Producer", "x"}, "Change Producer"},
      {ops::InsertPagesFromFile{"a.pdf", std::nullopt, nullptr, 0, false},
       "Insert pages from a.pdf"},
      {ops::Measure{nullptr, 2}, "Measure area"},
      {ops::AddAnnotation{arrow, nullptr}, "Add arrow"},
      {ops::AddAnnotation{swapped, nullptr}, "Add line"},
      {ops::AddAnnotation{annotation(1, 3), nullptr}, "Add squiggly underline"},
      {ops::AddAnnotation{annotation(9, 2), nullptr}, "Add dot"},
      {ops::AddAnnotation{annotation(14), nullptr}, "Add redaction mark"},
      {ops::AddAnnotation{cloud, nullptr}, "Add cloud"},
      {ops::AddAnnotation{annotation(12), nullptr}, "Add signature"},
      {ops::SetCommentStatus{"me", {}, 4}, "Set status Completed"},
      {ops::MarkComment{"me", {}, false}, "Remove checkmark"},
      {ops::CommentPopup{OpRect{}, {}, false}, "Move comment pop-up"},
      {ops::CommentPopup{std::nullopt, {}, true}, "Open comment pop-up"},
      {ops::SetCommentBorder{{}, true}, "Change comment properties"},
      {ops::FillField{"Total", nullptr}, "Fill in Total"},
      {ops::SetWidgetImage{"Photo", {}, {}}, "Set the image of Photo"},
      {ops::DeleteAttachment{"notes.txt"}, "Delete attachment notes.txt"},
      {ops::MoveTag{}, "Move object"},
      {ops::SetDocumentJavaScript{"init", std::nullopt}, "Delete document JavaScript"},
      {ops::ConvertToPdfA{true}, "Save as PDF/A-3b"},
      {ops::ConvertToPdfA{false}, "Save as PDF/A-2b"},
      {ops::RemoveStandardIdentification{true}, "Remove PDF/X identification"},
      {ops::RemoveStandardIdentification{false}, "Remove PDF/A identification"},
      {ops::EditImage{nullptr, 8, 3, 0, 0}, "Send backward"},
      {ops::EditImage{nullptr, 2, 0, 0, 0}, "Rotate image"},
      {ops::MoveObjects{{nullptr}, 0, 1, 1}, "Move object"},
      {ops::DeleteObjects{}, "Delete content"},
      {ops::EditParagraphs{}, "Edit text"},
      {ops::HeaderFooter{{}, nullptr, true}, "Update header & footer"},
      {ops::RemovePageMarks{3}, "Remove printer marks"},
      {ops::PasteObjects{}, "Paste"},
      {ops::CreateWebLinks{{3}, nullptr}, "Create link"},
      {ops::ImportData{"data.xfdf", nullptr}, "Import data.xfdf"},
      {ops::Flatten{true, false}, "Flatten comments"},
      {ops::Flatten{false, true}, "Flatten form fields"},
      {ops::Flatten{true, true}, "Flatten"},
      {ops::Flatten{false, false}, "Flatten"},
      {ops::FlattenFillAndRado{}, "Flatten Duze & Dido"},
      {ops::ApplyRedactions{}, "Apply redactions"},
      {ops::RemoveSecurity{}, "Remove security"},
      {make_batch("Combine", {}), "Combine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.op.label().text, c.text);
  }
}

TEST(EditOpLabel, TemplatesCarryTheirArgument) {
  const OpLabel batch = make_batch("Combine", {}).label();
  EXPECT_EQ(batch.source_template, "{batch}");
  EXPECT_EQ(batch.argument, "Combine");
  const OpLabel info = EditOp(ops::SetDocumentInfo{"title", "x"}).label();
  EXPECT_EQ(info.source_template, "Change {key}");
  EXPECT_EQ(info.argument, "title");
  EXPECT_FALSE(EditOp(ops::SetDocumentInfo{"Title", "x"}).label().argument);
}

TEST(EditOpLabel, KindNumbersFollowTheirOrder) {
  EXPECT_EQ(static_cast<int>(EditOp(ops::RotatePages{}).kind()), 0);
  EXPECT_EQ(static_cast<int>(EditOp(ops::FillField{}).kind()), 46);
  EXPECT_EQ(static_cast<int>(EditOp(ops::DeleteObjects{}).kind()), 82);
  EXPECT_EQ(static_cast<int>(EditOp(ops::ApplyRedactions{}).kind()), 99);
  EXPECT_EQ(static_cast<int>(make_batch("x", {}).kind()), 115);
}

}  // namespace
}  // namespace pdfdrell::engine
