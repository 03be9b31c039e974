#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/tests/test_services.h"
#include "tools/testing/pdf_builder.h"

namespace pdfdrell::ui::app {
namespace {

panes::ObjectEntry entry(std::uint8_t kind, std::string id, double x, std::optional<std::string> name = {}) {
  return panes::ObjectEntry{kind, 0, std::move(name), std::move(id), {x, 0, x + 1, 1}};
}

TEST(SelectPasted, OnlyTheObjectsThePasteAddedAreSelected) {
  DocTab tab;
  const std::vector<panes::ObjectEntry> before = {entry(2, "img", 0), entry(1, "p", 5)};
  // The same image twice after the paste: one of them is new.
  std::vector<panes::ObjectEntry> after = {entry(2, "img", 0), entry(1, "p", 5.005), entry(2, "img", 0),
                                           entry(1, "p", 23)};
  tab.select_pasted_objects(4, before, after);
  ASSERT_TRUE(tab.object_selection);
  EXPECT_EQ(tab.object_selection->page, 4u);
  ASSERT_EQ(tab.object_selection->objects.size(), 2u);
  EXPECT_EQ(tab.object_selection->objects[0].bbox[0], 0);
  EXPECT_EQ(tab.object_selection->objects[1].bbox[0], 23);

  // Names must agree too: a name on one side only is another object.
  tab.select_pasted_objects(0, {{entry(1, "p", 0, "n")}}, {{entry(1, "p", 0)}});
  EXPECT_EQ(tab.object_selection->objects.size(), 1u);

  // 1001 new objects leave the selection empty; 1000 are selected.
  std::vector<panes::ObjectEntry> many;
  for (int i = 0; i < 1001; ++i) many.push_back(entry(1, "p", 10.0 * i));
  tab.select_pasted_objects(0, {}, many);
  EXPECT_FALSE(tab.object_selection);
  many.pop_back();
  tab.select_pasted_objects(0, {}, many);
  ASSERT_TRUE(tab.object_selection);
  EXPECT_EQ(tab.object_selection->objects.size(), 1000u);
}

class ClipboardOps : public ::testing::Test {
 protected:
  void SetUp() override {
    features = std::make_shared<testing::FakeFeatures>();
    app.engine().set_feature_services(features);
    app.engine().set_dispatcher(std::make_shared<testing::AcceptingDispatcher>());
    ASSERT_TRUE(app.open_pdf_bytes_now("doc.pdf", std::nullopt, testing::pdf_bytes(3), std::nullopt, true));
  }
  DocTab& tab() { return app.tabs_for_testing()[0]; }
  std::shared_ptr<testing::FakeFeatures> features;
  AppState app;
  toolkit::Context context;
};

TEST_F(ClipboardOps, CopyingCommentsKeepsTheirXfdf) {
  EXPECT_FALSE(app.copy_comments(0));  // nothing selected
  EXPECT_FALSE(app.copy_comments(5));
  tab().selected_comment = 2;
  tab().selected_comment_page = 1;
  EXPECT_TRUE(app.copy_comments(0));
  ASSERT_TRUE(app.comment_clipboard());
  EXPECT_EQ(app.comment_clipboard()->xfdf, "<xfdf><annots><text page=\"1\"/></annots></xfdf>");
  EXPECT_EQ(app.comment_clipboard()->count, 1u);

  // Without the exchange component the engine's refusal is shown and the text copy may follow.
  app.engine().set_feature_services(nullptr);
  EXPECT_FALSE(app.copy_comments(0));
  EXPECT_EQ(app.notice()->text, "exporting comments is not available in this program yet");
}

TEST_F(ClipboardOps, TheWholeDocumentsTextArrivesFromItsWorker) {
  const std::string pdf = pdfdrell::testing::text_pages_pdf(3);
  ASSERT_TRUE(app.open_pdf_bytes_now("text.pdf", std::nullopt,
                                     std::make_shared<const ByteVector>(pdf.begin(), pdf.end()), std::nullopt, true));
  DocTab& text_tab = app.tabs_for_testing()[1];
  text_tab.all_text_selected = true;
  // A page whose text could not be read adds nothing, not even a line feed;
  // a cached page gives its cached text.
  text_tab.image_cache.text_failed.insert(1);
  ASSERT_TRUE(app.copy_selected_text(1, &context));
  ASSERT_TRUE(app.clipboard_job());
  std::vector<toolkit::ViewportCommand> commands;
  for (int i = 0; i < 500 && commands.empty(); ++i) {
    app.pump_clipboard_job(context);
    commands = context.take_commands();
    if (commands.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(app.clipboard_job());
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].text, "A line of page text\nA line of page text");
}

TEST_F(ClipboardOps, ASecondCopyCancelsTheFirst) {
  tab().all_text_selected = true;
  ASSERT_TRUE(app.copy_selected_text(0, &context));
  const auto first_cancel = app.clipboard_job()->cancel;
  tab().all_text_selected = false;
  tab().selected_text = "second";
  ASSERT_TRUE(app.copy_selected_text(0, &context));
  EXPECT_TRUE(first_cancel->load());
  EXPECT_FALSE(app.clipboard_job());
  const auto commands = context.take_commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].text, "second");
}

TEST_F(ClipboardOps, AJobWhoseDocumentIsNoLongerShownIsDropped) {
  tab().all_text_selected = true;
  ASSERT_TRUE(app.copy_selected_text(0, &context));
  const auto cancel = app.clipboard_job()->cancel;
  app.remove_tab(0);
  app.pump_clipboard_job(context);
  EXPECT_FALSE(app.clipboard_job());
  EXPECT_TRUE(cancel->load());
}

TEST_F(ClipboardOps, PasteImageLimits) {
  struct Case {
    std::uint32_t w, h;
    bool ok;
  };
  const Case cases[] = {{16384, 1024, true}, {16385, 1, false}, {0, 10, false}, {8192, 8193, false}};
  for (const Case& c : cases) {
    const std::uint64_t bytes = c.ok ? std::uint64_t{c.w} * c.h * 4 : 16;
    const PasteImage image{c.w, c.h, std::make_shared<const ByteVector>(bytes)};
    EXPECT_EQ(checked_paste_image(image).has_value(), c.ok) << c.w << "x" << c.h;
  }
  // A bad picture's notice is the program's own text, shown as it is.
  const PasteItem bad = PasteImage{2, 2, std::make_shared<const ByteVector>(3)};
  app.paste_clipboard_items(0, std::span(&bad, 1), true);
  EXPECT_EQ(app.notice()->text, kBadPasteImage);
}

TEST_F(ClipboardOps, PastingObjectsStepsTheirPlaceOnTheirOwnPage) {
  engine::ObjectsCopy copy;
  copy.document_id = tab().document_id;
  copy.page = 0;
  app.object_clipboard() = ObjectClipboard{copy};
  // Page 0 is the page they came from: counts 1, 2, 3; page 1 starts at 0.
  EXPECT_EQ(app.paste_counters().take(tab().document_id, 0, copy.document_id, 0), 1u);
  EXPECT_EQ(app.paste_counters().take(tab().document_id, 0, copy.document_id, 0), 2u);
  EXPECT_EQ(app.paste_counters().take(tab().document_id, 1, copy.document_id, 0), 0u);
  const std::size_t before = app.engine().find(tab().document_id)->undo_stack().size();
  app.paste_objects(0);
  EXPECT_EQ(app.engine().find(tab().document_id)->undo_stack().size(), before + 1);
  app.paste_objects(9);  // no such tab
  EXPECT_EQ(app.engine().find(tab().document_id)->undo_stack().size(), before + 1);
}

}  // namespace
}  // namespace pdfdrell::ui::app
