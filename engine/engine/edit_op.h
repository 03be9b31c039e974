// One change to an open document. Every change the program makes, from a
// canvas tool, a menu, a panel, an action preset, an automation tool or the
// engine itself, is one EditOp; a list that must undo as one step is one
// EditOp of the kind Batch. Engine::apply_batch carries it out on a working
// copy and labels the undo step with EditOp::label.
//
// The kinds are numbered in the order of EditOpKind; that number identifies
// the operation for everything that inspects a batch. Records that another
// component defines (the measurement, the comment spec, the page-box change,
// the header and footer settings ...) are held by shared pointer to their
// type, which that component's code completes; the fields a label needs are
// kept beside them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/cos/object_id.h"
#include "engine/engine/op_label.h"

namespace pdfdrell::engine {

// Records of other components, completed by them.
struct PageBoxChange;
struct PageTransition;
struct BookmarkNode;
struct MeasurementSpec;
struct MeasurementScale;
struct AnnotationSpec;
struct FieldValue;
struct NewFieldSpec;
struct FieldPropertiesChange;
struct InitialView;
struct PrinterMarkSettings;
struct HairlineSettings;
struct ColourConversion;
struct ScriptFieldChange;
struct PlacedOcrWord;
struct ImageEditRequest;
struct PageObjectRef;
struct ParagraphEdit;
struct HeaderFooterSettings;
struct WatermarkSettings;
struct BackgroundSettings;
struct ContentTextItem;
struct ContentItemChange;
struct ObjectClipboardCopy;
struct LinkTarget;
struct LinkOptions;
struct LinkAppearance;
struct LinkAction;
struct LinkDetection;
struct HiddenInfoKind;
struct ProtectionRequest;
struct StampPicture;
struct ReplaceTextMarkup;

template <class T>
using Shared = std::shared_ptr<const T>;

using PageIndex = std::uint64_t;
using PageList = std::vector<PageIndex>;
// Child positions from the outline root down to one bookmark; empty is the root.
using BookmarkPath = std::vector<std::uint64_t>;
using SharedBytes = std::shared_ptr<const ByteVector>;

struct OpRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const OpRect&, const OpRect&) = default;
};
struct OpPoint {
  double x = 0, y = 0;
};
// A comment: its page and its index on that page as the comment list gives it.
struct CommentRef {
  PageIndex page = 0;
  std::uint64_t index = 0;
};
struct OpColour {
  double red = 0, green = 0, blue = 0;
};
// A picture or file given by the user: its bytes and what describes them.
struct PictureFile {
  SharedBytes bytes;
  Shared<StampPicture> source;
};

// Kinds in their fixed order; the value is the kind number.
enum class EditOpKind : std::uint8_t {
  RotatePages, DeletePages, MovePages, ReversePages, InsertBlankPage, DuplicatePages,
  ReplacePages, SetPageBoxes, SetPageTransitions, SetDocumentInfo, InsertPagesFromFile,
  AddBookmark, RenameBookmark, DeleteBookmark, MoveBookmark, SetBookmarkDestination,
  SetBookmarkColour, SetBookmarkStyle, ImportBookmarks, BookmarksFromStructure,
  BookmarksFromTextStyles, NumberPages, Measure, SetMeasurementScale, AddAnnotation, AddStamp,
  Add3DModel, DeleteComment, EditComment, ReplyToComment, SetCommentStatus, EraseInk,
  ReplaceText, MarkComment, LockComment, MoveComment, ReshapeComment, CommentPopup,
  ResizeComment, SetCommentStyle, SetCommentFill, SetCommentOpacities, SetCommentFontSize,
  SetCommentBorderColour, SetCommentBorder, SetNoteProperties, FillField, ClearForm, AddField,
  SetFieldProperties, SetFieldImage, SetWidgetImage, DuplicateField, DeleteFieldByName,
  DeleteField, SetPageTabs, SetInitialView, AddPrinterMarks, FixHairlines, AttachFile,
  DeleteAttachment, ConvertColours, EditAttachmentDescription, AutoTag, SetAlternateText,
  TagFormFields, SetTagProperty, MoveTag, MarkDecorative, MarkArtifact, ChangeTagRole,
  SetDocumentJavaScript, SetFieldScript, ConvertToPdfA, RemoveStandardIdentification,
  ApplyScriptChanges, RunFormScript, RecognizeText, EnhanceScans, EditTextRun, EditImage,
  MoveObjects, DeleteObjects, EditParagraphs, PrepareGroupedText, LoadDocumentFont,
  MoveFieldInTabOrder, SetCalculationOrder, HeaderFooter, Watermark, Background,
  RemovePageMarks, AddText, AddImage, EditContentItem, DeleteContentItem, ReplaceItemImage,
  PasteItem, PasteObjects, ApplyRedactions, RemoveRedactionMarks, AddLink, ChangeLink,
  DeleteLink, RemoveAllLinks, CreateWebLinks, ImportData, PasteComments,
  RemoveHiddenInformation, SanitizeDocument, ConvertToStaticForm, Flatten, FlattenFillAndRado,
  ProtectWithPassword, RemoveSecurity, Batch,
};
inline constexpr std::size_t kEditOpKindCount = 116;

struct EditOp;

namespace ops {

// Pages and document information.
struct RotatePages { PageList pages; std::int64_t degrees = 0; };
struct DeletePages { PageList pages; };
struct MovePages { PageList pages; std::uint64_t position = 0; };
struct ReversePages { PageList pages; };
struct InsertBlankPage { std::uint64_t position = 0; double width = 612, height = 792; };
struct DuplicatePages { std::optional<std::uint64_t> at; PageList pages; };
struct ReplacePages { PageList pages; std::string source_name; PageList source_pages; SharedBytes source_bytes; };
struct SetPageBoxes { Shared<PageBoxChange> boxes; PageList pages; std::uint8_t mode = 0; };  // mode 1 = crop
struct SetPageTransitions { PageList pages; Shared<PageTransition> transition; };
struct SetDocumentInfo { std::string key; std::string value; };
struct InsertPagesFromFile { std::string name; std::optional<PageList> pages; SharedBytes source_bytes; std::uint64_t position = 0; bool bookmark = false; };

// Bookmarks and page labels.
struct AddBookmark { std::optional<double> top, left; BookmarkPath parent; std::string title; std::uint64_t position = 0; PageIndex page = 0; };
struct RenameBookmark { BookmarkPath bookmark; std::string title; };
struct DeleteBookmark { BookmarkPath bookmark; };
struct MoveBookmark { BookmarkPath bookmark; BookmarkPath parent; std::uint64_t position = 0; };
struct SetBookmarkDestination { BookmarkPath bookmark; PageIndex page = 0; };
struct SetBookmarkColour { std::optional<OpColour> colour; BookmarkPath bookmark; };
struct SetBookmarkStyle { BookmarkPath bookmark; bool bold = false, italic = false; };
struct ImportBookmarks { BookmarkPath parent; Shared<BookmarkNode> nodes; std::uint64_t position = 0; bool replace = false; };
struct BookmarksFromStructure {};
struct TextStyleLevel { std::string font; double size = 0; bool bold = false, italic = false; };
struct BookmarksFromTextStyles { std::vector<TextStyleLevel> levels; };
struct NumberPages { std::string prefix; PageIndex first = 0, last = 0; std::uint32_t start = 1; std::uint8_t style = 0; };

// Measurements and comments.
struct Measure { Shared<MeasurementSpec> measurement; std::uint8_t kind = 0; };  // 0 distance, 1 perimeter, 2 area
struct SetMeasurementScale { std::string name; Shared<MeasurementScale> scale; PageIndex page = 0; OpRect rect; };
// What the label of an added comment depends on; the full spec is the
// annotation component's.
struct AnnotationOpSummary {
  std::uint8_t kind = 0;   // 0 to 19
  std::uint8_t style = 0;  // markup style of kind 1, mark shape of kind 9
  std::optional<std::uint8_t> line_start_ending, line_end_ending;  // kind 4
  bool cloud = false;      // kind 15
};
struct AddAnnotation { AnnotationOpSummary summary; Shared<AnnotationSpec> spec; };
struct AddStamp { std::string name; PictureFile picture; std::string second_text; std::optional<std::string> label; PageIndex page = 0; OpRect rect; };
struct Add3DModel { std::string name; std::optional<PictureFile> poster; SharedBytes model; PageIndex page = 0; OpRect rect; bool option = false; };
struct DeleteComment { CommentRef comment; };
struct EditComment { std::string text; CommentRef comment; };
struct ReplyToComment { std::string text; std::string author; CommentRef comment; };
struct SetCommentStatus { std::string author; CommentRef comment; std::uint8_t status = 0; };
struct EraseInk { std::vector<OpPoint> eraser_path; CommentRef comment; double width = 0; };
struct ReplaceText { Shared<ReplaceTextMarkup> markup; };
struct MarkComment { std::string author; CommentRef comment; bool marked = false; };
struct LockComment { CommentRef comment; bool locked = false; };
struct MoveComment { CommentRef comment; double dx = 0, dy = 0; };
struct ReshapeComment { std::vector<OpPoint> points; CommentRef comment; };
struct CommentPopup { std::optional<OpRect> rect; CommentRef comment; bool open = false; };
struct ResizeComment { OpRect rect; CommentRef comment; };
struct SetCommentStyle { std::optional<OpColour> colour; std::optional<double> opacity, line_width; std::optional<std::string> border_shape; CommentRef comment; };
struct SetCommentFill { std::optional<OpColour> fill; CommentRef comment; };
struct SetCommentOpacities { std::optional<double> fill_opacity, text_opacity; CommentRef comment; };
struct SetCommentFontSize { CommentRef comment; double size = 0; };
struct SetCommentBorderColour { std::optional<OpColour> colour; CommentRef comment; };  // absent: the text's colour
struct SetCommentBorder { CommentRef comment; bool border = false; };
struct SetNoteProperties { std::optional<std::string> author, subject; CommentRef comment; std::uint8_t icon = 0; };

// Form fields and the initial view.
struct FillField { std::string name; Shared<FieldValue> value; };
struct ClearForm { std::optional<std::vector<std::string>> fields; };
struct AddField { std::optional<std::string> name; Shared<NewFieldSpec> spec; PageIndex page = 0; OpRect rect; };
struct SetFieldProperties { std::string name; Shared<FieldPropertiesChange> properties; };
struct SetFieldImage { std::string name; PictureFile picture; };
struct SetWidgetImage { std::string name; PictureFile picture; cos::ObjectId widget; };
struct DuplicateField { std::string name; PageList pages; };
struct DeleteFieldByName { std::string name; };
struct DeleteField { std::string name; std::uint64_t widget = 0; };
struct SetPageTabs { PageList pages; std::uint8_t order = 0; };
struct SetInitialView { Shared<InitialView> view; };

// Prepress and attachments.
struct AddPrinterMarks { Shared<PrinterMarkSettings> marks; PageList pages; std::uint8_t flag = 0; };
struct FixHairlines { PageList pages; Shared<HairlineSettings> settings; };
struct AttachFile { std::string name; SharedBytes contents; std::optional<std::string> description, media_type; };
struct DeleteAttachment { std::string key; };
struct ConvertColours { PageList pages; Shared<ColourConversion> settings; };
struct EditAttachmentDescription { std::string key; std::optional<std::string> description; };

// Tags.
struct AutoTag {};
struct SetAlternateText { std::optional<std::string> text; std::uint32_t element = 0; };
struct TagFormFields {};
struct SetTagProperty { std::optional<std::string> value; cos::ObjectId element; std::uint8_t property = 0; };
struct MoveTag { cos::ObjectId element, sibling; bool after = false; };
struct MarkDecorative { std::uint32_t element = 0; };
struct MarkArtifact { cos::ObjectId element; };
struct ChangeTagRole { cos::ObjectId element; };

// Scripts and standards.
struct SetDocumentJavaScript { std::string name; std::optional<std::string> script; };
struct SetFieldScript { std::string name; std::string event; std::optional<std::string> script; };
struct ConvertToPdfA { bool pdfa_3b = false; };
struct RemoveStandardIdentification { bool pdfx = false; };
struct ApplyScriptChanges { std::vector<Shared<ScriptFieldChange>> changes; };
struct RunFormScript { std::string target; std::string event; };

// Recognition and content editing.
struct RecognizeText { std::vector<Shared<PlacedOcrWord>> words; PageIndex page = 0; };
struct EnhanceScans { PageList pages; };
struct EditTextRun { std::string text; PageIndex page = 0; std::uint64_t run = 0; };
struct EditImage { Shared<ImageEditRequest> request; std::uint8_t action = 0; std::uint8_t arrange = 0; PageIndex page = 0; std::uint64_t image = 0; };
struct MoveObjects { std::vector<Shared<PageObjectRef>> objects; PageIndex page = 0; double dx = 0, dy = 0; };
// A selected object: kind 0 an added item, 1 a paragraph, 2 and above an
// image or form artwork; its index among the page's objects of that kind.
struct SelectedObject { std::uint8_t kind = 0; std::uint64_t index = 0; };
struct DeleteObjects { std::vector<SelectedObject> objects; PageIndex page = 0; };
struct EditParagraphs { Shared<ParagraphEdit> edit; std::string text; PageIndex page = 0; std::uint64_t paragraph = 0; };
struct PrepareGroupedText { PageIndex page = 0; };
struct LoadDocumentFont { SharedBytes font; PageIndex page = 0; };
struct MoveFieldInTabOrder { std::string name; bool earlier = false; };
struct SetCalculationOrder { std::vector<std::string> names; };
struct HeaderFooter { PageList pages; Shared<HeaderFooterSettings> settings; bool update = false; };
struct Watermark { PageList pages; Shared<WatermarkSettings> settings; std::optional<PictureFile> picture; bool update = false; };
struct Background { PageList pages; std::optional<PictureFile> picture; Shared<BackgroundSettings> settings; bool update = false; };
struct RemovePageMarks { std::uint8_t mark = 0; };  // 0 header & footer, 1 watermark, 2 background, 3 printer marks
struct AddText { Shared<ContentTextItem> item; PageIndex page = 0; };
struct AddImage { std::uint8_t placement = 0; OpRect rect; PictureFile picture; PageIndex page = 0; };
struct EditContentItem { Shared<ContentItemChange> item; PageIndex page = 0; std::uint64_t index = 0; };
struct DeleteContentItem { PageIndex page = 0; std::uint64_t index = 0; };
struct ReplaceItemImage { PictureFile picture; PageIndex page = 0; std::uint64_t index = 0; };
struct PasteItem { Shared<ContentTextItem> text_item; std::optional<PictureFile> picture; PageIndex page = 0; };
struct PasteObjects { Shared<ObjectClipboardCopy> copy; PageIndex page = 0; double dx = 0, dy = 0; };

// Redaction, links, data, clean-up and flattening.
struct ApplyRedactions { std::optional<PageList> pages; };
struct RemoveRedactionMarks {};
struct AddLink { Shared<LinkTarget> target; Shared<LinkOptions> options; PageIndex page = 0; OpRect rect; };
struct ChangeLink { Shared<LinkTarget> target; Shared<LinkAppearance> appearance; Shared<LinkAction> action; PageIndex page = 0; std::uint64_t index = 0; };
struct DeleteLink { PageIndex page = 0; std::uint64_t index = 0; };
struct RemoveAllLinks { std::optional<PageList> pages; };
struct CreateWebLinks { PageList pages; Shared<LinkDetection> options; };
struct ImportData { std::string name; SharedBytes file; };
struct PasteComments { std::optional<OpPoint> at; SharedBytes clipboard; PageIndex page = 0; };
struct RemoveHiddenInformation { std::vector<Shared<HiddenInfoKind>> kinds; };
struct SanitizeDocument {};
struct ConvertToStaticForm {};
struct Flatten { bool comments = false, form_fields = false; };
struct FlattenFillAndRado {};

// Security and batches.
struct ProtectWithPassword { Shared<ProtectionRequest> request; };
struct RemoveSecurity {};
struct Batch { std::string label; std::vector<EditOp> ops; };

}  // namespace ops

struct EditOp {
  // In EditOpKind order: index() is the kind number.
  using Value = std::variant<
      ops::RotatePages, ops::DeletePages, ops::MovePages, ops::ReversePages, ops::InsertBlankPage,
      ops::DuplicatePages, ops::ReplacePages, ops::SetPageBoxes, ops::SetPageTransitions,
      ops::SetDocumentInfo, ops::InsertPagesFromFile, ops::AddBookmark, ops::RenameBookmark,
      ops::DeleteBookmark, ops::MoveBookmark, ops::SetBookmarkDestination, ops::SetBookmarkColour,
      ops::SetBookmarkStyle, ops::ImportBookmarks, ops::BookmarksFromStructure,
      ops::BookmarksFromTextStyles, ops::NumberPages, ops::Measure, ops::SetMeasurementScale,
      ops::AddAnnotation, ops::AddStamp, ops::Add3DModel, ops::DeleteComment, ops::EditComment,
      ops::ReplyToComment, ops::SetCommentStatus, ops::EraseInk, ops::ReplaceText,
      ops::MarkComment, ops::LockComment, ops::MoveComment, ops::ReshapeComment,
      ops::CommentPopup, ops::ResizeComment, ops::SetCommentStyle, ops::SetCommentFill,
      ops::SetCommentOpacities, ops::SetCommentFontSize, ops::SetCommentBorderColour,
      ops::SetCommentBorder, ops::SetNoteProperties, ops::FillField, ops::ClearForm,
      ops::AddField, ops::SetFieldProperties, ops::SetFieldImage, ops::SetWidgetImage,
      ops::DuplicateField, ops::DeleteFieldByName, ops::DeleteField, ops::SetPageTabs,
      ops::SetInitialView, ops::AddPrinterMarks, ops::FixHairlines, ops::AttachFile,
      ops::DeleteAttachment, ops::ConvertColours, ops::EditAttachmentDescription, ops::AutoTag,
      ops::SetAlternateText, ops::TagFormFields, ops::SetTagProperty, ops::MoveTag,
      ops::MarkDecorative, ops::MarkArtifact, ops::ChangeTagRole, ops::SetDocumentJavaScript,
      ops::SetFieldScript, ops::ConvertToPdfA, ops::RemoveStandardIdentification,
      ops::ApplyScriptChanges, ops::RunFormScript, ops::RecognizeText, ops::EnhanceScans,
      ops::EditTextRun, ops::EditImage, ops::MoveObjects, ops::DeleteObjects,
      ops::EditParagraphs, ops::PrepareGroupedText, ops::LoadDocumentFont,
      ops::MoveFieldInTabOrder, ops::SetCalculationOrder, ops::HeaderFooter, ops::Watermark,
      ops::Background, ops::RemovePageMarks, ops::AddText, ops::AddImage, ops::EditContentItem,
      ops::DeleteContentItem, ops::ReplaceItemImage, ops::PasteItem, ops::PasteObjects,
      ops::ApplyRedactions, ops::RemoveRedactionMarks, ops::AddLink, ops::ChangeLink,
      ops::DeleteLink, ops::RemoveAllLinks, ops::CreateWebLinks, ops::ImportData,
      ops::PasteComments, ops::RemoveHiddenInformation, ops::SanitizeDocument,
      ops::ConvertToStaticForm, ops::Flatten, ops::FlattenFillAndRado, ops::ProtectWithPassword,
      ops::RemoveSecurity, ops::Batch>;

  Value value;

  template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, EditOp>)
  EditOp(T op) : value(std::move(op)) {}  // NOLINT(google-explicit-constructor)

  EditOpKind kind() const noexcept { return static_cast<EditOpKind>(value.index()); }
  template <class T>
  const T* as() const noexcept { return std::get_if<T>(&value); }

  // The undo label of the operation. Never fails.
  OpLabel label() const;
};

static_assert(std::variant_size_v<EditOp::Value> == kEditOpKindCount);

// The label of adding one comment, by its spec's kind.
std::string_view annotation_label(const ops::AnnotationOpSummary& summary);

// A batch of operations that undoes as one step under the caller's label.
inline EditOp make_batch(std::string label, std::vector<EditOp> ops) {
  return EditOp(ops::Batch{std::move(label), std::move(ops)});
}

}  // namespace pdfdrell::engine
