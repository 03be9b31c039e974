#include "engine/engine/edit_op.h"

#include <array>

namespace pdfdrell::engine {

std::string_view annotation_label(const ops::AnnotationOpSummary& s) {
  static constexpr std::array<std::string_view, 4> kMarkup = {
      "Add highlight", "Add underline", "Add strikethrough", "Add squiggly underline"};
  static constexpr std::array<std::string_view, 4> kMarks = {"Add checkmark", "Add cross",
                                                             "Add dot", "Add line"};
  switch (s.kind) {
    case 0: return "Add sticky note";
    case 1: return s.style < kMarkup.size() ? kMarkup[s.style] : kMarkup[0];
    case 2: return "Add rectangle";
    case 3: return "Add oval";
    case 4:
      return !s.line_start_ending && s.line_end_ending == std::uint8_t{4} ? "Add arrow" : "Add line";
    case 5: return "Add freehand highlight";
    case 6: return "Add drawing";
    case 7: return "Add text box";
    case 8: return "Add text";
    case 9: return s.style < kMarks.size() ? kMarks[s.style] : kMarks[0];
    case 10:
    case 12: return "Add signature";
    case 11:
    case 13: return "Add stamp";
    case 14: return "Add redaction mark";
    case 15: return s.cloud ? "Add cloud" : "Add polygon";
    case 16: return "Add connected lines";
    case 17: return "Add callout";
    case 18: return "Add inserted text";
    case 19: return "Add file attachment";
    default: return "Add comment";
  }
}

namespace {

// Labels of the kinds whose text never varies, by kind number; empty where
// the label depends on the operation's fields.
constexpr std::array<std::string_view, kEditOpKindCount> kFixedLabels = {
    "", "", "", "Reverse pages", "Insert blank page", "", "", "", "Set page transitions", "", "",
    // 11
    "Add bookmark", "Rename bookmark", "Delete bookmark", "Move bookmark",
    "Set bookmark destination", "Colour", "Style", "Import bookmarks",
    "New bookmarks from structure", "New bookmarks from text styles", "Number pages",
    // 22
    "", "Set measurement scale", "", "Add stamp", "Add 3D model", "Delete comment",
    "Edit comment", "Reply", "", "Erase", "Replace text", "", "", "Move comment",
    "Reshape comment", "", "Resize comment",
    // 39
    "Change comment properties", "Change comment properties", "Change comment properties",
    "Change comment properties", "Change comment properties", "Change comment properties",
    "Change comment properties",
    // 46
    "", "Clear form", "Add field", "Change field properties", "", "", "Duplicate field",
    "Delete field", "Delete field", "Set tab order", "Change initial view",
    // 57
    "Add printer marks", "Fix hairlines", "", "", "Convert colours", "Edit attachment description",
    // 63
    "Automatically tag text", "Set alternate text", "Tag form fields", "Change tag properties",
    "Move object", "Mark figure as decorative", "Mark content as artifact",
    "Change tag properties",
    // 71
    "", "", "", "", "Run JavaScript", "Run form script",
    // 77
    "Recognize text", "Enhance scanned file", "Edit text", "", "", "Delete content", "Edit text",
    "Prepare grouped text", "Load document font", "Set tab order", "Set calculation order",
    // 88
    "", "", "", "", "Add text", "Add image", "Edit content", "Delete content", "Replace image",
    "Paste", "Paste",
    // 99
    "Apply redactions", "Remove redaction marks", "Add link", "Change link properties",
    "Delete link", "Remove all links", "", "", "Paste comments", "Remove hidden information",
    "Sanitize document", "Convert to a static form", "", "Flatten Duze & Dido",
    "Protect with password", "Remove security", "",
};

OpLabel image_label(const ops::EditImage& op) {
  static constexpr std::array<std::string_view, 4> kArrange = {"Bring to front", "Send to back",
                                                               "Bring forward", "Send backward"};
  switch (op.action) {
    case 0: return OpLabel::plain("Move image");
    case 1:
    case 2: return OpLabel::plain("Rotate image");
    case 3: return OpLabel::plain("Flip image");
    case 4: return OpLabel::plain("Crop image");
    case 5: return OpLabel::plain("Replace image");
    case 6: return OpLabel::plain("Delete image");
    case 8: return OpLabel::plain(op.arrange < kArrange.size() ? kArrange[op.arrange] : kArrange[0]);
    case 9: return OpLabel::plain("Remove crop");
    case 10: return OpLabel::plain("Ungroup artwork");
    default: return OpLabel::plain("Transform image");  // 7, and actions a newer caller adds
  }
}

OpLabel info_label(const ops::SetDocumentInfo& op) {
  for (std::string_view fixed : {"Title", "Author", "Subject", "Keywords"}) {
    if (op.key == fixed) {
      if (fixed == "Title") return OpLabel::plain("Change Title");
      if (fixed == "Author") return OpLabel::plain("Change Author");
      if (fixed == "Subject") return OpLabel::plain("Change Subject");
      return OpLabel::plain("Change Keywords");
    }
  }
  return OpLabel::with_argument("Change {key}", op.key);
}

}  // namespace

OpLabel EditOp::label() const {
  const auto index = static_cast<std::size_t>(kind());
  if (!kFixedLabels[index].empty()) return OpLabel::plain(kFixedLabels[index]);
  using K = EditOpKind;
  switch (kind()) {
    case K::RotatePages:
      return plural_label("Rotate page", "Rotate pages", as<ops::RotatePages>()->pages.size());
    case K::DeletePages:
      return plural_label("Delete page", "Delete pages", as<ops::DeletePages>()->pages.size());
    case K::MovePages:
      return plural_label("Move page", "Move pages", as<ops::MovePages>()->pages.size());
    case K::DuplicatePages:
      return plural_label("Duplicate page", "Duplicate pages",
                          as<ops::DuplicatePages>()->pages.size());
    case K::ReplacePages:
      return plural_label("Replace page", "Replace pages", as<ops::ReplacePages>()->pages.size());
    case K::SetPageBoxes: {
      const auto* op = as<ops::SetPageBoxes>();
      if (op->mode == 1) return plural_label("Crop page", "Crop pages", op->pages.size());
      return OpLabel::plain("Set page boxes");
    }
    case K::SetDocumentInfo: return info_label(*as<ops::SetDocumentInfo>());
    case K::InsertPagesFromFile:
      return OpLabel::with_argument("Insert pages from {name}",
                                    as<ops::InsertPagesFromFile>()->name);
    case K::Measure: {
      static constexpr std::array<std::string_view, 3> kMeasure = {
          "Measure distance", "Measure perimeter", "Measure area"};
      const std::uint8_t k = as<ops::Measure>()->kind;
      return OpLabel::plain(k < kMeasure.size() ? kMeasure[k] : kMeasure[0]);
    }
    case K::AddAnnotation: return OpLabel::plain(annotation_label(as<ops::AddAnnotation>()->summary));
    case K::SetCommentStatus: {
      static constexpr std::array<std::string_view, 5> kStatus = {
          "Set status None", "Set status Accepted", "Set status Rejected", "Set status Cancelled",
          "Set status Completed"};
      const std::uint8_t s = as<ops::SetCommentStatus>()->status;
      return OpLabel::plain(s < kStatus.size() ? kStatus[s] : kStatus[0]);
    }
    case K::MarkComment:
      return OpLabel::plain(as<ops::MarkComment>()->marked ? "Mark with checkmark"
                                                           : "Remove checkmark");
    case K::LockComment:
      return OpLabel::plain(as<ops::LockComment>()->locked ? "Lock comment" : "Unlock comment");
    case K::CommentPopup: {
      const auto* op = as<ops::CommentPopup>();
      if (op->rect) return OpLabel::plain("Move comment pop-up");
      return OpLabel::plain(op->open ? "Open comment pop-up" : "Close comment pop-up");
    }
    case K::FillField: return OpLabel::with_argument("Fill in {name}", as<ops::FillField>()->name);
    case K::SetFieldImage:
      return OpLabel::with_argument("Set the image of {name}", as<ops::SetFieldImage>()->name);
    case K::SetWidgetImage:
      return OpLabel::with_argument("Set the image of {name}", as<ops::SetWidgetImage>()->name);
    case K::AttachFile: return OpLabel::with_argument("Attach {name}", as<ops::AttachFile>()->name);
    case K::DeleteAttachment:
      return OpLabel::with_argument("Delete attachment {key}", as<ops::DeleteAttachment>()->key);
    case K::SetDocumentJavaScript:
      return OpLabel::plain(as<ops::SetDocumentJavaScript>()->script ? "Edit document JavaScript"
                                                                     : "Delete document JavaScript");
    case K::SetFieldScript:
      return OpLabel::with_argument("Edit script of {name}", as<ops::SetFieldScript>()->name);
    case K::ConvertToPdfA:
      return OpLabel::with_argument("Save as {level}",
                                    as<ops::ConvertToPdfA>()->pdfa_3b ? "PDF/A-3b" : "PDF/A-2b");
    case K::RemoveStandardIdentification:
      return OpLabel::with_argument("Remove {standard} identification",
                                    as<ops::RemoveStandardIdentification>()->pdfx ? "PDF/X"
                                                                                  : "PDF/A");
    case K::EditImage: return image_label(*as<ops::EditImage>());
    case K::MoveObjects:
      return plural_label("Move object", "Move objects", as<ops::MoveObjects>()->objects.size());
    case K::HeaderFooter:
      return OpLabel::plain(as<ops::HeaderFooter>()->update ? "Update header & footer"
                                                            : "Add header & footer");
    case K::Watermark:
      return OpLabel::plain(as<ops::Watermark>()->update ? "Update watermark" : "Add watermark");
    case K::Background:
      return OpLabel::plain(as<ops::Background>()->update ? "Update background"
                                                          : "Add background");
    case K::RemovePageMarks: {
      static constexpr std::array<std::string_view, 4> kRemove = {
          "Remove header & footer", "Remove watermark", "Remove background",
          "Remove printer marks"};
      const std::uint8_t m = as<ops::RemovePageMarks>()->mark;
      return OpLabel::plain(m < kRemove.size() ? kRemove[m] : kRemove[0]);
    }
    case K::CreateWebLinks:
      return plural_label("Create link", "Create links", as<ops::CreateWebLinks>()->pages.size());
    case K::ImportData: return OpLabel::with_argument("Import {name}", as<ops::ImportData>()->name);
    case K::Flatten: {
      const auto* op = as<ops::Flatten>();
      if (op->comments && !op->form_fields) return OpLabel::plain("Flatten comments");
      if (op->form_fields && !op->comments) return OpLabel::plain("Flatten form fields");
      return OpLabel::plain("Flatten");
    }
    case K::Batch: return OpLabel::with_argument("{batch}", as<ops::Batch>()->label);
    default: break;
  }
  return OpLabel::plain("Edit");  // unreachable: every kind is covered above
}

}  // namespace pdfdrell::engine
