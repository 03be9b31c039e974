// What the canvas and the tools read of one page of a session without
// changing it: the pictures drawn on it, its selectable content items, copies
// of objects and formatted text, a widget's text style, and render sources of
// a changed copy for editing previews.
//
// Pictures and their geometry come from the object model's page content.
// What needs the editing core (text items, object copies, paragraph drafts,
// preview edits, image export beyond plain samples) goes through
// PageEditServices, which the editing component registers with the engine;
// without it those reads answer that they are not available.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/content/geometry.h"
#include "engine/cos/document.h"
#include "engine/cos/object_id.h"
#include "engine/engine/edit_op.h"
#include "engine/engine/engine_error.h"

namespace pdfdrell::render {
struct PageText;
}

namespace pdfdrell::engine {

inline constexpr std::string_view kDocumentUnreadable = "the document can't be read";
inline constexpr std::string_view kTooManyObjects = "this page has too many objects to select together";
inline constexpr std::string_view kMoveNotFinite = "the move must be finite and non-zero";
inline constexpr std::string_view kPageGone = "the page no longer exists";
inline constexpr std::string_view kFormNotBitmap =
    "grouped Form artwork is not a bitmap; Save Image As is only available for raster images";
inline constexpr std::string_view kImageWithoutObject = "the image has no object";
inline constexpr std::string_view kAddedItemNotText = "the selected added item is not text";
inline constexpr std::string_view kParagraphGone = "the paragraph no longer exists";
inline constexpr std::string_view kCopyPhrase = "copying text and images";
// More selectable objects than this on one page can't be selected together.
inline constexpr std::size_t kMaxSelectableObjects = 10000;

enum class PlacedImageKind : std::uint8_t {
  Raster,       // an image XObject or an inline image
  FormArtwork,  // a Form XObject drawn as one piece
};

// A clipping that applies to a placed picture.
struct ImageClip {
  // A crop this program made (rather than one the file came with).
  bool own_crop = false;
  std::optional<OpRect> rect;
};

// One picture drawn on a page; its index in the page's list is the picture
// index the image edits use.
struct PlacedImage {
  PlacedImageKind kind = PlacedImageKind::Raster;
  std::string resource_name;            // empty for an inline image
  std::optional<cos::ObjectId> object;  // none for an inline image
  // The part that shows after the page's box and clipping; none when hidden.
  std::optional<OpRect> visible_rect;
  OpRect rect;    // the whole placement
  OpRect bounds;  // what the picture covers on the page
  content::Matrix matrix;
  std::vector<ImageClip> clips;
  float pixel_width = 0;  // 0 for Form artwork
  float pixel_height = 0;
  bool placed = true;
};
using PagePicture = PlacedImage;

// An image as a file to save.
struct ImageFile {
  std::string extension;  // "jpg": the stream's own JPEG data; "png"
  ByteVector bytes;
};

enum class ContentItemKind : std::uint8_t { Image = 0, Form = 1, Text = 2 };

// One selectable item of a page's content.
struct ContentItem {
  std::uint64_t index = 0;  // within the page
  ContentItemKind kind = ContentItemKind::Image;
  std::string identifier;
  std::optional<std::string> name;
  // Why the item can't be ungrouped or selected, when it can't.
  std::optional<std::string> reason;
  // Two values the editing core attaches to the item.
  std::array<double, 2> values{};
  OpRect rect;
};

// One selected object of the editor: kind 0 added item, 1 paragraph, 2 image
// or Form artwork, with its index within the kind.
struct SelectedObject {
  std::uint8_t kind = 0;
  std::uint64_t index = 0;
};

// Objects copied for pasting: the editing core's copy (objects with their
// optional texts, resources, bounding box) and where it came from.
struct ObjectsCopy {
  Shared<ObjectClipboardCopy> copy;
  std::uint64_t count = 0;
  std::uint64_t document_id = 0;
  PageIndex page = 0;
};

// Selected text for the clipboard with its formatting.
struct RichTextCopy {
  std::string html;
  std::string rtf;
  bool styles_incomplete = false;
  bool truncated = false;
};

// The font, size and colour a text field's widget writes with.
struct WidgetTextStyle {
  std::string font;  // the font resource name of its appearance
  double size = 0;   // 0: fitted to the box
  OpColour colour;
};

// Where a paragraph is now and where its draft text would put it, PDF space.
struct ParagraphDraftBox {
  OpRect present;
  std::optional<OpRect> draft;
  bool overflow = false;
};

// The reads and preview edits the editing core provides. Each works on the
// document it is given; the preview edits change only that copy.
class PageEditServices {
 public:
  virtual ~PageEditServices() = default;
  // The page's text items for selection, after its pictures.
  virtual Expected<std::vector<ContentItem>, std::string> text_items(const cos::Document& document,
                                                                      PageIndex page) = 0;
  virtual Expected<Shared<ObjectClipboardCopy>, EngineError> copy_objects(
      const cos::Document& document, PageIndex page, std::span<const SelectedObject> objects) = 0;
  virtual Expected<RichTextCopy, EngineError> copy_rich_text(const cos::Document& document,
                                                             PageIndex page,
                                                             const render::PageText& text,
                                                             std::uint64_t first,
                                                             std::uint64_t last) = 0;
  virtual Expected<ParagraphDraftBox, std::string> measure_paragraph_draft(
      const cos::Document& document, PageIndex page, std::uint64_t region, std::string_view draft,
      const ParagraphEdit& edit) = 0;
  // An image the plain export can't write (other colour spaces, depths,
  // masks, filters): the file, or the decoder's text.
  virtual Expected<ImageFile, std::string> export_image(const cos::Document& document,
                                                        cos::ObjectId image) = 0;
  // Preview edits of a copy.
  virtual Expected<void, std::string> remove_paragraph(cos::Document& copy, PageIndex page,
                                                       std::uint64_t region) = 0;
  // Whether the n-th added item of the page is text; none when there is none.
  virtual std::optional<bool> added_item_is_text(const cos::Document& document, PageIndex page,
                                                 std::uint64_t index) = 0;
  virtual Expected<void, std::string> remove_added_item(cos::Document& copy, PageIndex page,
                                                        std::uint64_t index) = 0;
  virtual Expected<void, std::string> remove_content_item(cos::Document& copy, PageIndex page,
                                                          std::uint64_t item) = 0;
  virtual Expected<void, std::string> keep_only_content_item(cos::Document& copy, PageIndex page,
                                                             std::uint64_t item) = 0;
};

// The pictures of a page in drawing order, read from the page's content and
// its XObject resources; empty for a page that doesn't exist or can't be read.
std::vector<PlacedImage> read_page_images(const cos::Document& document, PageIndex page);

// The view-space offset (x right, y down, in view units) as a PDF-space
// offset: divided by the view size (each side at least 0.001), turned back by
// the rotation and scaled by the crop box.
Expected<OpPoint, std::string> view_delta_to_pdf(const std::array<float, 4>& crop_box,
                                                 float view_width, float view_height, int rotation,
                                                 OpPoint view_delta);

// The font, size and colour of a default-appearance text ("/Helv 12 Tf 0 g");
// none when it sets no font.
std::optional<WidgetTextStyle> parse_default_appearance(ByteSpan appearance);

}  // namespace pdfdrell::engine
