// The page picture behind the in-place text editor: rendered from the
// engine's copy without the edited paragraph, replaced when the edited
// paragraph changes, kept with the committed text over it after the edit
// is applied, and never made when the engine can't make the copy.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/engine/engine.h"
#include "engine/ui/canvas/editor_background.h"
#include "engine/ui/canvas/tests/fake_textures.h"
#include "engine/ui/panes/doc_tab.h"
#include "tools/testing/pdf_builder.h"

namespace pdfdrell::ui::canvas {
namespace {

// An editing core that can only take paragraphs away (leaving the copy as
// it is) and refuses paragraph 9.
class RemovingServices : public engine::PageEditServices {
 public:
  Expected<std::vector<engine::ContentItem>, std::string> text_items(const cos::Document&, engine::PageIndex) override {
    return make_unexpected(std::string("no"));
  }
  Expected<engine::Shared<engine::ObjectClipboardCopy>, engine::EngineError> copy_objects(
      const cos::Document&, engine::PageIndex, std::span<const engine::SelectedObject>) override {
    return make_unexpected(engine::EngineError::no_such_document());
  }
  Expected<engine::RichTextCopy, engine::EngineError> copy_rich_text(const cos::Document&, engine::PageIndex,
                                                                     const render::PageText&, std::uint64_t,
                                                                     std::uint64_t) override {
    return make_unexpected(engine::EngineError::no_such_document());
  }
  Expected<engine::ParagraphDraftBox, std::string> measure_paragraph_draft(const cos::Document&, engine::PageIndex,
                                                                           std::uint64_t, std::string_view,
                                                                           const engine::ParagraphEdit&) override {
    return make_unexpected(std::string("no"));
  }
  Expected<engine::ImageFile, std::string> export_image(const cos::Document&, cos::ObjectId) override {
    return make_unexpected(std::string("no"));
  }
  Expected<void, std::string> remove_paragraph(cos::Document&, engine::PageIndex, std::uint64_t region) override {
    ++removals;
    if (region == 9) return make_unexpected(std::string(engine::kParagraphGone));
    return {};
  }
  std::optional<bool> added_item_is_text(const cos::Document&, engine::PageIndex, std::uint64_t) override {
    return std::nullopt;
  }
  Expected<void, std::string> remove_added_item(cos::Document&, engine::PageIndex, std::uint64_t) override {
    return make_unexpected(std::string("no"));
  }
  Expected<void, std::string> remove_content_item(cos::Document&, engine::PageIndex, std::uint64_t) override {
    return make_unexpected(std::string("no"));
  }
  Expected<void, std::string> keep_only_content_item(cos::Document&, engine::PageIndex, std::uint64_t) override {
    return make_unexpected(std::string("no"));
  }
  int removals = 0;
};

class EditorBackgroundTest : public ::testing::Test {
 protected:
  EditorBackgroundTest() {
    services_ = std::make_shared<RemovingServices>();
    engine_.set_page_services(services_);
    const std::string pdf = pdfdrell::testing::text_pages_pdf(2);
    id_ = *engine_.open_bytes("two.pdf", std::nullopt, std::make_shared<const ByteVector>(pdf.begin(), pdf.end()),
                              std::nullopt);
    tab_.document_id = id_;
  }

  // Frames until the background's texture arrived (or a few seconds passed).
  void run_until_received() {
    for (int i = 0; i < 400; ++i) {
      prepare_editor_background(window_.context, tab_, *engine_.find(id_), 1.0);
      if (tab_.editor_background.received) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  void edit_paragraph(std::uint64_t paragraph) {
    panes::TextLineEditor editor;
    editor.page = 0;
    editor.paragraph = paragraph;
    editor.text = editor.original = "line";
    tab_.text_line_editor = editor;
  }

  std::shared_ptr<RemovingServices> services_;
  engine::Engine engine_;
  std::uint64_t id_ = 0;
  panes::DocTab tab_;
  testing::FakeWindow window_;
};

TEST_F(EditorBackgroundTest, RendersThePageWithoutTheParagraphAndFollowsTheEditedParagraph) {
  edit_paragraph(3);
  run_until_received();
  const EditorBackground& b = tab_.editor_background;
  ASSERT_TRUE(b.texture);
  EXPECT_EQ(b.received, std::optional<std::uint64_t>(1000));  // scale 1: key 1000
  EXPECT_EQ(window_.uploader->live.at(b.texture->id()).name, kEditorBackgroundTexture);
  EXPECT_EQ(window_.uploader->live.at(b.texture->id()).width, 612u);

  // Another paragraph of the same page: the old picture goes at once.
  edit_paragraph(4);
  prepare_editor_background(window_.context, tab_, *engine_.find(id_), 1.0);
  EXPECT_FALSE(tab_.editor_background.texture);
  EXPECT_EQ(tab_.editor_background.target->index, 4u);
  EXPECT_EQ(services_->removals, 2);
}

TEST_F(EditorBackgroundTest, ACommittedEditKeepsThePictureWithItsTextUntilThePageIsDrawnAgain) {
  edit_paragraph(3);
  run_until_received();
  tab_.last_text_edit = *tab_.text_line_editor;
  tab_.last_text_edit->text = "committed";
  tab_.text_line_editor.reset();
  editor_background_after_edit(tab_, true);
  ASSERT_TRUE(tab_.editor_background.overlay);
  EXPECT_EQ(tab_.editor_background.overlay->text, "committed");
  EXPECT_FALSE(tab_.editor_background.pool);
  // The editor is closed and the overlay is up: the frames leave it be.
  prepare_editor_background(window_.context, tab_, *engine_.find(id_), 1.0);
  EXPECT_TRUE(tab_.editor_background.texture);
  // Opening the editor on another paragraph drops the overlay at once.
  edit_paragraph(5);
  prepare_editor_background(window_.context, tab_, *engine_.find(id_), 1.0);
  EXPECT_FALSE(tab_.editor_background.overlay);
}

TEST_F(EditorBackgroundTest, NoCopyNoBackground) {
  edit_paragraph(9);
  prepare_editor_background(window_.context, tab_, *engine_.find(id_), 1.0);
  EXPECT_FALSE(tab_.editor_background.pool);
  EXPECT_TRUE(tab_.editor_background.target);
  // Any other applied edit drops the whole state.
  editor_background_after_edit(tab_, false);
  EXPECT_FALSE(tab_.editor_background.target);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
