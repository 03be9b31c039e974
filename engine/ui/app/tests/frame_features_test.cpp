// The frame's document operations with stand-ins for the feature
// components: camera pages, find and replace, web links and made documents.
#include <gtest/gtest.h>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/frame_document_ops.h"
#include "engine/ui/app/tests/test_services.h"
#include "tools/testing/peer.h"

namespace pdfdrell::ui::app {
namespace {

class FrameFeatures : public ::testing::Test {
 protected:
  void SetUp() override {
    features = std::make_shared<testing::FakeFeatures>();
    app.engine().set_feature_services(features);
    app.engine().set_dispatcher(std::make_shared<testing::AcceptingDispatcher>());
    ASSERT_TRUE(app.open_pdf_bytes_now("doc.pdf", std::nullopt, testing::pdf_bytes(3), std::nullopt, true));
  }
  DocTab& tab() { return app.tabs_for_testing()[0]; }
  const engine::Session& session() { return *app.engine().find(tab().document_id); }
  std::vector<std::string> undo_labels() {
    std::vector<std::string> out;
    for (const auto& e : session().undo_stack()) out.push_back(e.label.text);
    return out;
  }
  std::shared_ptr<testing::FakeFeatures> features;
  AppState app;
};

TEST_F(FrameFeatures, CameraEnhancementOpensAPreviewThatCanBeAppliedAgain) {
  app.start_camera_enhancement(0);  // no corners: nothing
  EXPECT_TRUE(features->enhancements.empty());
  tab().camera_corners = panes::CameraCorners{0, {{{0, 0}, {612, 0}, {612, 792}, {0, 792}}}};
  app.start_camera_enhancement(0);
  ASSERT_EQ(features->enhancements.size(), 1u);
  EXPECT_EQ(features->enhancements[0], std::pair(engine::CameraMode::Colour, std::uint8_t{50}));
  EXPECT_FALSE(tab().camera_corners);
  ASSERT_TRUE(tab().camera_preview);
  EXPECT_EQ(tab().camera_preview->points[0], (std::array<double, 2>{0, 792}));
  EXPECT_EQ(tab().camera_preview->steps, 1);

  // Rotated twice in the preview, then another mode: the three steps are
  // taken back, the enhancement applied, then one rotation of 180 degrees.
  ASSERT_TRUE(app.engine().try_apply_batch(tab().document_id, engine::EditOp(engine::ops::RotatePages{{0}, 90})));
  ASSERT_TRUE(app.engine().try_apply_batch(tab().document_id, engine::EditOp(engine::ops::RotatePages{{0}, 90})));
  tab().camera_preview->steps = 3;
  tab().camera_preview->rotation_sum = 180;
  tab().camera_preview->requested_mode = 2;
  tab().camera_preview->requested_level = 70;
  app.reapply_camera_enhancement(0);
  EXPECT_EQ(undo_labels(), (std::vector<std::string>{"Enhance camera image", "Rotate page"}));
  EXPECT_EQ(tab().camera_preview->steps, 2);
  EXPECT_EQ(tab().camera_preview->applied_mode, 2);
  EXPECT_EQ(features->enhancements.back(), std::pair(engine::CameraMode::Greyscale, std::uint8_t{70}));

  // An unrelated change on top: the document stays and the settings go back.
  ASSERT_TRUE(app.engine().try_apply_batch(tab().document_id, engine::EditOp(engine::ops::SetDocumentInfo{"Title", "t"})));
  const auto before = undo_labels();
  tab().camera_preview->requested_mode = 3;
  app.reapply_camera_enhancement(0);
  EXPECT_EQ(undo_labels(), before);
  EXPECT_EQ(tab().camera_preview->requested_mode, 2);
  EXPECT_EQ(features->enhancements.size(), 2u);
}

TEST_F(FrameFeatures, ARefusedEnhancementIsReported) {
  features->refuse_enhancement = true;
  tab().camera_corners = panes::CameraCorners{1, {}};
  app.start_camera_enhancement(0);
  EXPECT_EQ(app.notice()->text, "Enhance camera image failed: the corners make no page");
  EXPECT_TRUE(tab().camera_corners);
  EXPECT_FALSE(tab().camera_preview);
}

TEST_F(FrameFeatures, ReplaceAllAndTheCurrentMatch) {
  panes::FindReplaceState state;
  state.query = "   ";
  tab().find_replace = state;
  app.replace_text_in_document(0, true);
  EXPECT_TRUE(features->replace_targets.empty());  // a blank query does nothing

  tab().find_replace->query = "cat";
  tab().find_replace->matches = {{2, 0, 3}, {2, 4, 7}};
  auto cached = std::make_shared<render::PageText>();
  tab().image_cache.page_texts[0] = cached;
  features->replace_answer.op = engine::EditOp(engine::ops::SetDocumentInfo{"Subject", "s"});
  features->replace_answer.replaced = 2;
  features->replace_answer.changed_pages = {2};
  app.replace_text_in_document(0, true);
  ASSERT_EQ(features->replace_targets.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<engine::ReplaceEveryMatch>(features->replace_targets[0]));
  constexpr auto unknown = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(features->expected_seen[0], (std::vector<std::uint64_t>{0, unknown, 2}));
  EXPECT_EQ(undo_labels().size(), 1u);
  EXPECT_EQ(app.notice()->text, "Replaced 2 on 1 page");

  // The current match needs results shown and the page's text.
  app.replace_text_in_document(0, false);
  EXPECT_EQ(features->replace_targets.size(), 1u);

  app.engine().set_feature_services(nullptr);
  app.replace_text_in_document(0, true);
  EXPECT_EQ(app.notice()->text, "Replace failed: find and replace is not available in this program yet");
}

TEST_F(FrameFeatures, GlyphsByByteOffset) {
  render::PageText text;
  for (const char* g : {"a", "b", "\xc3\xa9", "c"}) {
    render::PageGlyph glyph;
    glyph.text = g;
    text.glyphs.push_back(glyph);
  }
  text.lines = {0, 0, 0, 1};
  text.space_before = {0, 0, 1, 0};
  ASSERT_EQ(text.text(), "ab \xc3\xa9\nc");
  EXPECT_EQ(glyph_at_byte(text, 0), 0u);
  EXPECT_EQ(glyph_at_byte(text, 1), 1u);
  EXPECT_EQ(glyph_at_byte(text, 2), std::nullopt);  // the space
  EXPECT_EQ(glyph_at_byte(text, 4), 2u);            // inside the two-byte letter
  EXPECT_EQ(glyph_at_byte(text, 5), std::nullopt);  // the line feed
  EXPECT_EQ(glyph_at_byte(text, 6), 3u);
  EXPECT_EQ(glyph_at_byte(text, 7), std::nullopt);
}

TEST_F(FrameFeatures, WebAddressesBecomeLinks) {
  app.create_links_from_urls();
  EXPECT_EQ(app.notice()->text, "No unlinked web addresses were found in the text");
  features->addresses = {{0, {}, "https://a.example"}, {2, {}, "https://b.example"}};
  app.create_links_from_urls();
  EXPECT_EQ(app.notice()->text, "Created 2 links");
  EXPECT_EQ(undo_labels().size(), 1u);
  features->addresses.pop_back();
  app.create_links_from_urls();
  EXPECT_EQ(app.notice()->text, "Created 1 link");
}

TEST_F(FrameFeatures, MadeDocumentsOpenUnsavedInTheirOwnTab) {
  EXPECT_EQ(app.add_new_document("x.pdf", make_unexpected(std::string("no pages"))), "no pages");
  EXPECT_EQ(app.open_converted_pdf("archive", testing::pdf_bytes(2)), std::nullopt);
  ASSERT_EQ(app.tabs().size(), 2u);
  EXPECT_EQ(app.tabs()[1].name, "archive.pdf");
  EXPECT_EQ(app.active_tab(), 1u);
  EXPECT_TRUE(app.engine().find(app.tabs()[1].document_id)->dirty());
  const auto bad = std::make_shared<const ByteVector>(ByteVector{'x'});
  EXPECT_TRUE(app.open_converted_pdf("bad.txt", bad).has_value());

  // Images: one gives "{stem}.pdf", several "Images.pdf" with one page each.
  app.create_pdf_from_images({{"scan.PNG", ByteVector{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}}});
  EXPECT_EQ(app.tabs().back().name, "scan.pdf");
  const ByteVector png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  app.create_pdf_from_images({{"a.png", png}, {"b.png", png}, {"c.png", png}});
  EXPECT_EQ(app.tabs().back().name, "Images.pdf");
  EXPECT_EQ(app.engine().find(app.tabs().back().document_id)->undo_stack().size(), 0u);

  app.create_pdf_from_images({{"notes.txt", ByteVector{'h', 'i'}}});
  EXPECT_EQ(app.notice()->text, "Couldn't create a PDF: “notes.txt” is not an image");
}

TEST_F(FrameFeatures, ImagesNamedAtStartUp) {
  pdfdrell::testing::TempDir dir;
  const std::string missing = (dir / "gone.png").string();
  const auto error = app.create_pdf_from_image_files(std::vector<std::string>{missing});
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->starts_with("Couldn't read " + missing + ": ")) << *error;
  EXPECT_EQ(app.tabs().size(), 1u);
}

TEST_F(FrameFeatures, TheClipboardWithoutContentMakesNoDocument) {
  app.create_pdf_from_clipboard();
  EXPECT_EQ(app.notice()->text, "The clipboard has no image or text");
}

class CombineApp : public AppState {
 public:
  using AppState::undo_combine_change;
};

TEST(CombineUndo, UndoAndRedoSwapWholeStates) {
  CombineApp app;
  app.undo_combine_change(true);  // empty: nothing
  EXPECT_EQ(app.combine_revision(), 0u);
  app.add_combine_undo_entry();
  app.combine_list().files = {"a.pdf"};
  app.add_combine_undo_entry();
  app.combine_list().files = {"a.pdf", "b.pdf"};
  app.undo_combine_change(true);
  EXPECT_EQ(app.combine_list().files, std::vector<std::string>{"a.pdf"});
  app.undo_combine_change(false);
  EXPECT_EQ(app.combine_list().files, (std::vector<std::string>{"a.pdf", "b.pdf"}));
  app.combine_change_in_progress() = true;
  app.undo_combine_change(true);
  EXPECT_EQ(app.combine_list().files.size(), 2u);
  app.combine_change_in_progress() = false;
  app.undo_combine_change(true);
  app.undo_combine_change(true);
  EXPECT_TRUE(app.combine_list().files.empty());
  EXPECT_EQ(app.combine_revision(), 4u);
}

}  // namespace
}  // namespace pdfdrell::ui::app
