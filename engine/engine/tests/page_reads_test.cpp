// Layer visibility and hidden comments, the page reads of a session and the
// feature operations' answers before their components are in.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/cos/document/objects.h"
#include "engine/engine/engine.h"
#include "engine/engine/page_reads.h"
#include "engine/engine/tests/fixtures.h"
#include "engine/page_tree/walker.h"
#include "tools/testing/pdf_builder.h"

namespace pdfdrell::engine {
namespace {

using testing::shared_bytes;

Engine engine() {
  Engine e;
  e.set_inline_rendering(true);
  return e;
}

// Three layers: 5 and 6 form a radio group with 5 on, 7 is on its own and off.
std::string layered_pdf() {
  pdfdrell::testing::PdfBuilder b;
  b.object(1,
           "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R 6 0 R 7 0 R] /D << "
           "/OFF [6 0 R 7 0 R] /RBGroups [[5 0 R 6 0 R]] >> >> >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  b.object(5, "<< /Type /OCG /Name (English) >>");
  b.object(6, "<< /Type /OCG /Name (French) >>");
  b.object(7, "<< /Type /OCG /Name (Notes) >>");
  b.trailer("/Root 1 0 R");
  return b.build();
}

std::vector<bool> shown(const Session& s) {
  std::vector<bool> out;
  for (const LayerEntry& l : s.layers()) out.push_back(l.shown);
  return out;
}

TEST(LayerStates, ChangesRadioGroupsAndRedraws) {
  Engine e = engine();
  const auto id = *e.open_bytes("layers.pdf", std::nullopt, shared_bytes(layered_pdf()), std::nullopt);
  const Session& s = *e.find(id);
  ASSERT_EQ(s.layers().size(), 3u);
  EXPECT_EQ(s.layers()[0].name, "English");
  EXPECT_EQ(shown(s), (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(s.render_source().options.hidden_layers);  // the file's own configuration

  using Change = std::pair<render::OcgMode, cos::ObjectId>;
  const Change french_on[] = {{render::OcgMode::On, {6, 0}}};
  ASSERT_TRUE(e.set_layer_states(id, french_on, true));
  EXPECT_EQ(shown(s), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(s.generation(), 1u);
  EXPECT_EQ(*s.render_source().options.hidden_layers, (std::vector<cos::ObjectId>{{5, 0}, {7, 0}}));

  // Nothing changes: no redraw.
  EXPECT_FALSE(e.apply_layer_states(id, french_on, true));
  EXPECT_EQ(s.generation(), 1u);
  // Without preserving the group both may show; a toggle flips; a group the
  // file doesn't list is passed over.
  const Change more[] = {{render::OcgMode::On, {5, 0}},
                         {render::OcgMode::Toggle, {7, 0}},
                         {render::OcgMode::Off, {99, 0}}};
  ASSERT_TRUE(e.set_layer_states(id, more, false));
  EXPECT_EQ(shown(s), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(s.render_source().options.hidden_layers->size(), 0u);
  EXPECT_FALSE(e.set_layer_states(id + 1, more, false));

  EXPECT_FALSE(e.set_layer_visible(id, 3, false));  // past the list
  EXPECT_FALSE(e.set_layer_visible(id, 0, true));   // already shown
  EXPECT_TRUE(e.set_layer_visible(id, 0, false));
  EXPECT_EQ(*s.render_source().options.hidden_layers, (std::vector<cos::ObjectId>{{5, 0}}));
  EXPECT_EQ(s.generation(), 3u);
}

TEST(CommentsHidden, ChangedOnceAndCarriedToRendering) {
  Engine e = engine();
  const auto id = *e.open_bytes("a.pdf", std::nullopt, shared_bytes(testing::pages_pdf(1)), std::nullopt);
  EXPECT_FALSE(e.set_comments_hidden(id, false));
  EXPECT_TRUE(e.set_comments_hidden(id, true));
  EXPECT_TRUE(e.find(id)->comments_hidden());
  EXPECT_TRUE(e.find(id)->render_source().options.hide_comments);
  EXPECT_EQ(e.find(id)->generation(), 1u);
  EXPECT_FALSE(e.set_comments_hidden(id, true));
  EXPECT_FALSE(e.set_comments_hidden(id + 1, true));
}

// One page: a 2 x 1 RGB image drawn 100 x 50 at (10, 20), a Form drawn at
// (200, 300), a JPEG (its data only has to look like one), an inline image,
// and the RGB image again under a clip and clipped away; two comments 10
// and 11.
std::string pictures_pdf() {
  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [10 0 R 11 0 R] "
           "/Resources << /XObject << /Im1 5 0 R /Fm1 6 0 R /Jp 7 0 R >> >> >>");
  b.stream(4, "",
           "q 100 0 0 50 10 20 cm /Im1 Do Q q 1 0 0 1 200 300 cm /Fm1 Do Q "
           "q 10 0 0 10 600 780 cm /Jp Do Q /Missing Do "
           "q 5 0 0 5 0 0 cm BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI Q "
           "q 10 410 30 30 re W n 100 0 0 100 0 400 cm /Im1 Do Q "
           "q 0 0 5 5 re W n q 100 0 0 100 0 400 cm /Im1 Do Q Q");
  b.stream(5, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
           std::string("\xff\x00\x00\x00\x00\xff", 6));
  b.stream(6, "/Type /XObject /Subtype /Form /BBox [0 0 40 30] /Matrix [2 0 0 2 0 0]", "0 0 40 30 re f");
  b.stream(7, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /DCTDecode",
           "\xff\xd8\xff\xe0jpegdata");
  b.object(10, "<< /Type /Annot /Subtype /Square /Rect [0 0 50 50] >>");
  b.object(11, "<< /Type /Annot /Subtype /Circle /Rect [60 60 90 90] >>");
  b.trailer("/Root 1 0 R");
  return b.build();
}

TEST(PageImages, PlacementsInDrawingOrder) {
  Engine e = engine();
  const auto id = *e.open_bytes("p.pdf", std::nullopt, shared_bytes(pictures_pdf()), std::nullopt);
  const Session& s = *e.find(id);
  const auto images = s.page_images(0);
  ASSERT_EQ(images.size(), 6u);
  EXPECT_EQ(images[0].kind, PlacedImageKind::Raster);
  EXPECT_EQ(images[0].resource_name, "Im1");
  EXPECT_EQ(images[0].object, (cos::ObjectId{5, 0}));
  EXPECT_EQ(images[0].rect, (OpRect{10, 20, 110, 70}));
  EXPECT_EQ(images[0].visible_rect, (OpRect{10, 20, 110, 70}));
  EXPECT_EQ(images[0].pixel_width, 2.0f);
  EXPECT_EQ(images[1].kind, PlacedImageKind::FormArtwork);
  EXPECT_EQ(images[1].rect, (OpRect{200, 300, 280, 360}));  // BBox through Matrix and placement
  EXPECT_EQ(images[1].pixel_width, 0.0f);
  // Partly off the page: the visible part is cut to the page's box.
  EXPECT_EQ(images[2].visible_rect, (OpRect{600, 780, 610, 790}));
  EXPECT_EQ(images[2].visible_rect->x1, 610);
  EXPECT_FALSE(images[3].object);  // inline
  EXPECT_EQ(images[3].rect, (OpRect{0, 0, 5, 5}));
  EXPECT_EQ(images[4].rect, (OpRect{0, 400, 100, 500}));
  EXPECT_EQ(images[4].visible_rect, (OpRect{10, 410, 40, 440}));
  ASSERT_EQ(images[4].clips.size(), 1u);
  EXPECT_EQ(images[4].clips[0].rect, (OpRect{10, 410, 40, 440}));
  EXPECT_FALSE(images[5].visible_rect);  // the clip and the picture don't meet
  EXPECT_TRUE(images[3].clips.empty());  // a restored state drops the clip

  EXPECT_TRUE(s.page_images(1).empty());
  EXPECT_EQ(s.image_at_point(0, {50, 40}), 0u);
  EXPECT_EQ(s.image_at_point(0, {2, 2}), 3u);
  EXPECT_EQ(s.image_at_point(0, {300, 100}), std::nullopt);
  EXPECT_EQ(s.image_at_point(0, {20, 420}), 4u);
  EXPECT_EQ(s.image_at_point(0, {50, 450}), std::nullopt);  // placed there but clipped

  const auto items = s.check_ungroup(0);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 6u);
  EXPECT_EQ((*items)[1].kind, ContentItemKind::Form);
  EXPECT_EQ((*items)[1].identifier, "Fm1");
}

TEST(PageImages, SavedAsFiles) {
  Engine e = engine();
  const auto id = *e.open_bytes("p.pdf", std::nullopt, shared_bytes(pictures_pdf()), std::nullopt);
  const Session& s = *e.find(id);
  auto png = s.image_file(0, 0);
  ASSERT_TRUE(png) << png.error().text();
  EXPECT_EQ(png->extension, "png");
  ASSERT_GE(png->bytes.size(), 8u);
  EXPECT_EQ(std::string(as_chars(ByteSpan(png->bytes).first(4))), "\x89PNG");
  auto jpg = s.image_file(0, 2);
  ASSERT_TRUE(jpg) << jpg.error().text();
  EXPECT_EQ(jpg->extension, "jpg");
  EXPECT_EQ(std::string(as_chars(jpg->bytes)), "\xff\xd8\xff\xe0jpegdata");

  struct Case {
    std::uint64_t n;
    std::string text;
  };
  const Case refusals[] = {
      {1, std::string(kFormNotBitmap)},
      {3, std::string(kImageWithoutObject)},
      {6, "page 1 has no image 7"},
  };
  for (const Case& c : refusals) {
    auto r = s.image_file(0, c.n);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), c.text);
  }
}

TEST(ViewDelta, RotationsAndRefusals) {
  const std::array<float, 4> crop{0, 0, 200, 100};
  struct Case {
    int rotation;
    float vw, vh;
    OpPoint expected;
  };
  // A move of (10, 5) view units on a view the size of the displayed page.
  const Case cases[] = {
      {0, 200, 100, {10, -5}},
      {90, 100, 200, {5, 10}},
      {180, 200, 100, {-10, 5}},
      {270, 100, 200, {-5, -10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    auto r = view_delta_to_pdf(crop, c.vw, c.vh, c.rotation, {10, 5});
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->x, c.expected.x);
    EXPECT_DOUBLE_EQ(r->y, c.expected.y);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(view_delta_to_pdf(crop, 200, 100, 0, {nan, 1}).error(), kMoveNotFinite);
  // A zero-sized view counts as 0.001 wide; the move stays finite.
  EXPECT_TRUE(view_delta_to_pdf(crop, 0, 0, 0, {1, 1}));

  Engine e = engine();
  const auto id = *e.open_bytes("a.pdf", std::nullopt, shared_bytes(testing::pages_pdf(1)), std::nullopt);
  EXPECT_EQ(e.find(id)->view_delta_to_pdf(1, {1, 1}).error(), kPageGone);
  auto on_page = e.find(id)->view_delta_to_pdf(0, {612, 792});
  ASSERT_TRUE(on_page);
  EXPECT_NEAR(on_page->x, 612, 1e-3);
  EXPECT_NEAR(on_page->y, -792, 1e-3);
}

TEST(CommentPreview, CopyWithoutTheCommentAndTheSessionUnchanged) {
  Engine e = engine();
  const auto id = *e.open_bytes("p.pdf", std::nullopt, shared_bytes(pictures_pdf()), std::nullopt);
  const Session& s = *e.find(id);
  const cos::ObjectId first{10, 0};
  auto source = s.render_source_without_comment(0, std::span(&first, 1));
  ASSERT_TRUE(source) << source.error();
  const cos::Document copy = testing::open_text(as_chars(*source->bytes));
  const auto pages = page_tree::walk_page_tree(copy);
  ASSERT_EQ(pages.size(), 1u);
  const cos::Array* annots = pages[0].dict.find_array("Annots");
  ASSERT_TRUE(annots);
  ASSERT_EQ(annots->size(), 1u);
  EXPECT_EQ((*annots)[0].as_reference(), (cos::ObjectId{11, 0}));
  // The open document keeps both.
  EXPECT_EQ(page_tree::walk_page_tree(*s.document())[0].dict.find_array("Annots")->size(), 2u);

  const cos::ObjectId other{3, 0};
  EXPECT_EQ(s.render_source_without_comment(0, std::span(&other, 1)).error(), "the comment no longer exists");
  EXPECT_EQ(s.render_source_without_comment(4, std::span(&first, 1)).error(), kPageGone);
}

// A text field (10) that is its own widget with an appearance, and one (11)
// with two kid widgets that takes the form's.
std::string fields_pdf() {
  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 11 0 R] /DA (/Cour 0 Tf 0 0 0 1 k) >> >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  b.object(10, "<< /FT /Tx /T (name) /Subtype /Widget /Rect [0 0 100 20] /DA (/Helv 9 Tf 1 0 0 rg) >>");
  b.object(11, "<< /FT /Tx /T (city) /Kids [12 0 R 13 0 R] >>");
  b.object(12, "<< /Subtype /Widget /Parent 11 0 R /Rect [0 30 100 50] >>");
  b.object(13, "<< /Subtype /Widget /Parent 11 0 R /Rect [0 60 100 80] /DA (/Helv 14 Tf 0.5 g) >>");
  b.trailer("/Root 1 0 R");
  return b.build();
}

TEST(WidgetTextStyle, OwnInheritedAndFormAppearances) {
  Engine e = engine();
  e.set_field_reader([](const cos::Document&) {
    return std::vector<FormFieldRecord>{{"name", {10, 0}, FormFieldKind::Text},
                                        {"city", {11, 0}, FormFieldKind::Text}};
  });
  const auto id = *e.open_bytes("f.pdf", std::nullopt, shared_bytes(fields_pdf()), std::nullopt);
  const Session& s = *e.find(id);
  auto own = s.widget_text_style("name", 0);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->font, "Helv");
  EXPECT_EQ(own->size, 9);
  EXPECT_EQ(own->colour.red, 1);
  auto form = s.widget_text_style("city", 0);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->font, "Cour");
  EXPECT_EQ(form->size, 0);
  EXPECT_EQ(form->colour.red, 0);
  auto second = s.widget_text_style("city", 1);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->size, 14);
  EXPECT_EQ(second->colour.green, 0.5);
  EXPECT_FALSE(s.widget_text_style("city", 2));
  EXPECT_FALSE(s.widget_text_style("name", 1));
  EXPECT_FALSE(s.widget_text_style("nobody", 0));
}

TEST(DefaultAppearance, Parsed) {
  EXPECT_FALSE(parse_default_appearance(as_bytes("0 g")));
  auto s = parse_default_appearance(as_bytes("0 0 1 rg /F1 -3 Tf"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->size, 0);  // a negative size counts as fitted
  EXPECT_EQ(s->colour.blue, 1);
}

// The editing core's part, answering only what the previews ask.
class FakeEditing : public PageEditServices {
 public:
  Expected<std::vector<ContentItem>, std::string> text_items(const cos::Document&, PageIndex) override {
    ContentItem t;
    t.kind = ContentItemKind::Text;
    t.identifier = "text";
    return std::vector<ContentItem>{t};
  }
  Expected<Shared<ObjectClipboardCopy>, EngineError> copy_objects(const cos::Document&, PageIndex,
                                                                  std::span<const SelectedObject>) override {
    return Shared<ObjectClipboardCopy>();
  }
  Expected<RichTextCopy, EngineError> copy_rich_text(const cos::Document&, PageIndex, const render::PageText&,
                                                     std::uint64_t, std::uint64_t) override {
    return RichTextCopy{};
  }
  Expected<ParagraphDraftBox, std::string> measure_paragraph_draft(const cos::Document&, PageIndex,
                                                                   std::uint64_t, std::string_view,
                                                                   const ParagraphEdit&) override {
    throw std::runtime_error("rewriter broke");
  }
  Expected<ImageFile, std::string> export_image(const cos::Document&, cos::ObjectId) override {
    return make_unexpected(std::string("unsupported colour space"));
  }
  Expected<void, std::string> remove_paragraph(cos::Document&, PageIndex, std::uint64_t) override {
    return make_unexpected(std::string(kParagraphGone));
  }
  std::optional<bool> added_item_is_text(const cos::Document&, PageIndex, std::uint64_t index) override {
    if (index == 0) return true;
    if (index == 1) return false;
    return std::nullopt;
  }
  Expected<void, std::string> remove_added_item(cos::Document& copy, PageIndex, std::uint64_t) override {
    ++removed;
    copy.push_warning("edited copy");
    return {};
  }
  Expected<void, std::string> remove_content_item(cos::Document&, PageIndex, std::uint64_t) override {
    return {};
  }
  Expected<void, std::string> keep_only_content_item(cos::Document&, PageIndex, std::uint64_t) override {
    return {};
  }
  int removed = 0;
};

TEST(PageEditContracts, NotAvailableUntilTheEditingCoreComes) {
  Engine e = engine();
  const auto id = *e.open_bytes("p.pdf", std::nullopt, shared_bytes(pictures_pdf()), std::nullopt);
  const Session& s = *e.find(id);
  const SelectedObject one{2, 0};
  EXPECT_EQ(s.copy_objects(0, std::span(&one, 1)).error().text(),
            "copying objects is not available in this program yet");
  EXPECT_EQ(s.source_without_paragraph(0, 0).error(), "this preview is not available in this program yet");

  auto editing = std::make_shared<FakeEditing>();
  e.set_page_services(editing);
  EXPECT_EQ(s.check_ungroup(0)->size(), 7u);  // six pictures, then the text
  EXPECT_EQ(s.check_ungroup(0)->back().index, 6u);
  auto copied = s.copy_objects(0, std::span(&one, 1));
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->document_id, id);
  EXPECT_EQ(copied->count, 1u);
  EXPECT_EQ(s.source_without_paragraph(0, 3).error(), kParagraphGone);
  EXPECT_EQ(s.render_source_without_added_text(0, 1).error(), kAddedItemNotText);
  EXPECT_EQ(s.render_source_without_added_text(0, 2).error(), kAddedItemNotText);
  auto preview = s.render_source_without_added_text(0, 0);
  ASSERT_TRUE(preview) << preview.error();
  EXPECT_EQ(editing->removed, 1);
  EXPECT_NE(preview->bytes, s.display_bytes());
  EXPECT_TRUE(s.warnings().empty());  // only the copy was edited
  // A crash of the editing core is caught with its text.
  // The edit record belongs to the editing core; the fake never reads it.
  alignas(std::max_align_t) const unsigned char edit[64] = {};
  EXPECT_EQ(s.measure_paragraph_draft(0, 0, "draft", *reinterpret_cast<const ParagraphEdit*>(edit)).error(),
            "rewriter broke");
}

TEST(FeatureContracts, RefusalsBeforeTheFeaturesAreIn) {
  Engine e = engine();
  const auto id = *e.open_bytes("a.pdf", std::nullopt, shared_bytes(testing::pages_pdf(2)), std::nullopt);
  const PageIndex pages[] = {0, 1};
  EXPECT_EQ(e.replace_text(id + 1, pages, {"a", "b"}, ReplaceEveryMatch{}).error().text(), "no such document");
  EXPECT_EQ(e.replace_text(id, pages, {"a", "b"}, ReplaceEveryMatch{}).error().text(),
            "find and replace is not available in this program yet");
  EXPECT_TRUE(e.find_unlinked_web_addresses(id).empty());
  const CommentRef c{0, 0};
  EXPECT_EQ(e.export_comments_xfdf(id, std::span(&c, 1)).error().text(),
            "exporting comments is not available in this program yet");
  const std::array<OpPoint, 4> corners{OpPoint{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(e.enhance_camera_pages(id + 1, 0, corners, CameraMode::Colour, 50).error().text(),
            "no such document");
  EXPECT_EQ(e.enhance_camera_pages(id, 2, corners, CameraMode::Colour, 50).error().text(),
            "the page no longer exists");
  EXPECT_EQ(e.enhance_camera_pages(id, 0, corners, CameraMode::Colour, 50).error().text(),
            "enhancing photographed pages is not available in this program yet");
  EXPECT_TRUE(e.find(id)->undo_stack().empty());
}

TEST(CreateFromFile, KindsAndTheirAnswers) {
  Engine e;
  const auto pdf = shared_bytes(testing::pages_pdf(1));
  auto kept = e.create_from_file("in.pdf", pdf, false);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->input_kind, 0u);
  EXPECT_EQ(kept->bytes, pdf);  // the same buffer

  struct Case {
    std::string name;
    std::string bytes;
    bool refuse_office;
    std::string text;
  };
  const Case cases[] = {
      {"notes.xyz", "hello", false,
       "notes.xyz: this file type can't be converted; use a PDF, an image, a .txt file or a Word, Excel or "
       "PowerPoint file"},
      {"Report.DOCX", "PK\x03\x04", true,
       "Report.DOCX: Word, Excel and PowerPoint files can't be added here yet; open it with File \u25b8 Open, "
       "which converts it to a PDF"},
      {"Report.docx", "PK\x03\x04", false, "converting Report.docx to a PDF is not available in this program yet"},
      {"scan.png", "\x89PNG\r\n\x1a\n", false, "converting scan.png to a PDF is not available in this program yet"},
      {"broken.pdf", "%PDF-1.7 nothing else", false, "broken.pdf: the file is not a readable PDF: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = e.create_from_file(c.name, shared_bytes(c.bytes), c.refuse_office);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().text().starts_with(c.text)) << r.error().text();
  }
}

TEST(DetectInputKind, ByBytesThenByName) {
  EXPECT_EQ(detect_input_kind("x.txt", as_bytes("junk %PDF-1.4")), InputKind::Pdf);
  EXPECT_EQ(detect_input_kind("x", as_bytes(std::string_view("II*\0", 4))), InputKind::Image);
  EXPECT_EQ(detect_input_kind("x", as_bytes("II*")), InputKind::Unsupported);
  EXPECT_EQ(detect_input_kind("README.TXT", as_bytes("hello")), InputKind::Text);
  EXPECT_EQ(detect_input_kind("deck.ppt", as_bytes("\xd0\xcf")), InputKind::Office);
}

}  // namespace
}  // namespace pdfdrell::engine
