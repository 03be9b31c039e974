#include "engine/ui/app/pickers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/tests/pdf_fixture.h"
#include "tools/testing/peer.h"

namespace pdfdrell::ui::app {
namespace {

using namespace std::chrono_literals;

// Dialogs that stay open until the test answers them, in the order asked.
class ScriptedPickers {
 public:
  toolkit::PickerRunner runner() {
    return [this](const toolkit::FileDialog& dialog) -> toolkit::PickerAnswer {
      std::unique_lock lock(mutex_);
      shown_.push_back(dialog.title.value_or(""));
      changed_.notify_all();
      changed_.wait(lock, [&] { return !answers_.empty(); });
      auto answer = std::move(answers_.front());
      answers_.erase(answers_.begin());
      return answer;
    };
  }
  void answer(toolkit::PickerAnswer a) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(a));
    changed_.notify_all();
  }
  // Waits (bounded) until `count` dialogs have been shown.
  std::vector<std::string> wait_shown(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 20s, [&] { return shown_.size() >= count; });
    return shown_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> shown_;
  std::vector<toolkit::PickerAnswer> answers_;
};

// Runs the frame's picker step until `done` holds (bounded).
template <class Done>
void poll_until(AppState& app, Done done) {
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < end) {
    app.poll_file_pickers();
    if (done()) return;
    std::this_thread::sleep_for(5ms);
  }
}

TEST(Pickers, OpenAndChooseImagesFilters) {
  const auto open = open_dialog_filters();
  ASSERT_EQ(open.filters.size(), 5u);
  EXPECT_EQ(open.kind, toolkit::PickerKind::OpenMany);
  EXPECT_EQ(open.filters[0], (toolkit::FileFilter{"PDF", {"pdf"}}));
  EXPECT_EQ(open.filters[1].extensions.back(), "pcx");
  EXPECT_EQ(open.filters[2].extensions.size(), 28u);
  EXPECT_EQ(open.filters[4], (toolkit::FileFilter{"All files", {"*"}}));
  const auto images = choose_images_filter();
  EXPECT_EQ(images.extensions.size(), 10u);
  EXPECT_EQ(std::count(images.extensions.begin(), images.extensions.end(), "pcx"), 0);
}

TEST(Pickers, OneDialogAtATimeInTheOrderAsked) {
  pdfdrell::testing::TempDir dir;
  pdfdrell::testing::write_file(dir / "a.pdf", testing::pdf_with_pages(2));
  ScriptedPickers pickers;
  AppState app;
  app.set_picker_runner(pickers.runner());

  app.show_open_dialog();
  EXPECT_EQ(pickers.wait_shown(1), std::vector<std::string>{""});
  app.choose_images();
  EXPECT_EQ(app.notice()->text, "Another file dialog is still open. This one will open when it closes.");
  app.show_notice("reset");
  app.choose_images();
  EXPECT_EQ(app.notice()->text, "Another file dialog is still open. This one will open when it closes.");
  EXPECT_EQ(app.queued_pickers(), 2u);

  // The Open dialog answers: the file opens, and the first queued dialog shows.
  pickers.answer(std::vector<std::string>{(dir / "a.pdf").string()});
  poll_until(app, [&] { return app.queued_pickers() == 1; });
  EXPECT_EQ(pickers.wait_shown(2), (std::vector<std::string>{"", "Choose images"}));
  EXPECT_EQ(app.tabs().size(), 1u);

  // Cancelled, then a file that cannot be read.
  pickers.answer(std::vector<std::string>{});
  poll_until(app, [&] { return app.queued_pickers() == 0; });
  EXPECT_EQ(pickers.wait_shown(3).size(), 3u);
  pickers.answer(std::vector<std::string>{(dir / "missing.png").string()});
  poll_until(app, [&] { return app.notice()->text.starts_with("Couldn't read"); });
  ASSERT_TRUE(app.notice());
  EXPECT_TRUE(app.notice()->text.starts_with("Couldn't read missing.png: ")) << app.notice()->text;
  poll_until(app, [&] { return !app.picker_open(); });
  EXPECT_FALSE(app.picker_open());
}

TEST(Pickers, AttachNeedsATabAndAnUnchangedDocument) {
  pdfdrell::testing::TempDir dir;
  pdfdrell::testing::write_file(dir / "notes.txt", "hello");
  ScriptedPickers pickers;
  AppState app;
  app.set_picker_runner(pickers.runner());
  app.choose_file_to_attach();  // no tab: nothing
  EXPECT_FALSE(app.picker_open());

  const std::string pdf = testing::pdf_with_pages(1);
  ASSERT_TRUE(app.open_pdf_bytes_now("a.pdf", std::nullopt,
                                     std::make_shared<const ByteVector>(pdf.begin(), pdf.end()),
                                     std::nullopt, true));
  app.choose_file_to_attach();
  EXPECT_EQ(pickers.wait_shown(1), std::vector<std::string>{"Attach a file"});
  pickers.answer(std::vector<std::string>{(dir / "notes.txt").string()});
  poll_until(app, [&] { return app.notice().has_value(); });
  // The engine of this build refuses changes; the refusal is shown with the change's label.
  ASSERT_TRUE(app.notice());
  EXPECT_TRUE(app.notice()->text.starts_with("Attach notes.txt failed: ")) << app.notice()->text;
}

TEST(Pickers, AttachmentMediaTypes) {
  EXPECT_EQ(attachment_media_type("a.PDF"), "application/pdf");
  EXPECT_EQ(attachment_media_type("photo.jpeg"), "image/jpeg");
  EXPECT_EQ(attachment_media_type("README"), std::nullopt);
  EXPECT_EQ(attachment_media_type("trailing."), std::nullopt);
  EXPECT_EQ(attachment_media_type("x.unknownext"), std::nullopt);
}

TEST(Pickers, LiftingRestrictionsWithTheOwnerPassword) {
  if (!pdfdrell::testing::peer_available("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  pdfdrell::testing::TempDir dir;
  pdfdrell::testing::write_file(dir / "plain.pdf", testing::pdf_with_pages(1));
  const auto made = pdfdrell::testing::run_peer({"qpdf", "--encrypt", "", "owner", "256", "--extract=n",
                                                 "--", (dir / "plain.pdf").string(),
                                                 (dir / "locked.pdf").string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const std::string locked = pdfdrell::testing::read_file(dir / "locked.pdf");
  AppState app;
  app.finish_unlock(Secret("owner"));  // no prompt: the answer is dropped
  EXPECT_FALSE(app.notice());
  ASSERT_TRUE(app.open_pdf_bytes_now("locked.pdf", std::nullopt,
                                     std::make_shared<const ByteVector>(locked.begin(), locked.end()),
                                     std::nullopt, true));
  const std::uint64_t id = app.tabs()[0].document_id;

  app.ask_to_unlock(std::nullopt);
  ASSERT_TRUE(app.unlock_prompt());
  EXPECT_EQ(app.unlock_prompt()->name, "locked.pdf");
  app.finish_unlock(std::nullopt);  // cancelled: nothing shown, nothing changed
  EXPECT_FALSE(app.unlock_prompt());
  EXPECT_FALSE(app.notice());

  app.ask_to_unlock(std::string("protect.remove"));
  app.finish_unlock(Secret("wrong"));
  ASSERT_TRUE(app.unlock_prompt());
  EXPECT_EQ(app.unlock_prompt()->message, "Incorrect password. Try again.");
  EXPECT_TRUE(app.unlock_prompt()->typed.empty());
  EXPECT_EQ(app.unlock_prompt()->command, "protect.remove");
  EXPECT_FALSE(app.check_copy_allowed(id));

  // The tab is no longer the active one, so the command is not run again.
  app.set_active_tab(std::nullopt);
  app.show_notice("reset");
  app.finish_unlock(Secret("owner"));
  EXPECT_FALSE(app.unlock_prompt());
  EXPECT_EQ(app.notice()->text, "Restrictions lifted");
  EXPECT_TRUE(app.check_copy_allowed(id));
}

TEST(FilePickerFilters, ByPurpose) {
  const auto wide = file_picker_filters(PickerPurpose::Combine);
  EXPECT_EQ(wide.kind, toolkit::PickerKind::OpenMany);
  ASSERT_EQ(wide.filters.size(), 2u);
  EXPECT_EQ(wide.filters[0].label, "PDF, images and text");
  EXPECT_EQ(wide.filters[0].extensions.size(), 14u);
  EXPECT_EQ(wide.filters[1], (toolkit::FileFilter{"PDF", {"pdf"}}));
  for (auto purpose : {PickerPurpose::InsertPages, PickerPurpose::CreateFromFiles, PickerPurpose::ConvertColors}) {
    EXPECT_EQ(file_picker_filters(purpose).filters, wide.filters);
  }
  for (auto purpose : {PickerPurpose::Other, PickerPurpose::ReplacePages, PickerPurpose::RecognizeBatch}) {
    EXPECT_EQ(file_picker_filters(purpose).filters, (std::vector<toolkit::FileFilter>{{"PDF", {"pdf"}}}));
  }
  EXPECT_EQ(file_picker_filters(PickerPurpose::TextFile).filters,
            (std::vector<toolkit::FileFilter>{{"Text", {"txt"}}}));
}

TEST(PickerNames, DroppedAndExtracted) {
  EXPECT_EQ(dropped_file_display_name("/tmp/a.pdf"), "a.pdf");
  EXPECT_EQ(dropped_file_display_name(""), "dropped.pdf");
  EXPECT_EQ(dropped_file_display_name("/tmp/\xFF.pdf"), "\xEF\xBF\xBD.pdf");
  EXPECT_EQ(extract_pages_proposed_name("Report.PDF"), "Report");
  EXPECT_EQ(extract_pages_proposed_name("a.pdf"), "a");
  EXPECT_EQ(extract_pages_proposed_name("Report.Pdf"), "Report.Pdf");
  EXPECT_EQ(extract_pages_proposed_name(".pdf"), "");
}

TEST(Pickers, PageRequestsNeedADocument) {
  AppState app;
  app.request_insert_pages(std::nullopt);
  ASSERT_TRUE(app.notice());
  EXPECT_EQ(app.notice()->text, "Open a document first");
  EXPECT_FALSE(app.picker_open());
  app.request_replace_pages();
  EXPECT_FALSE(app.picker_open());
}

TEST(Pickers, FollowUpsRunInOrderAndOnlyForTheUnchangedDocument) {
  AppState app;
  ScriptedPickers pickers;
  app.set_picker_runner(pickers.runner());
  std::vector<std::string> answers;
  app.request_picker_for_purpose(PickerPurpose::Combine, [&](AppState&, std::vector<std::string> files) {
    answers.insert(answers.end(), files.begin(), files.end());
  });
  app.request_picker_for_purpose(PickerPurpose::TextFile, [&](AppState&, std::vector<std::string> files) {
    answers.insert(answers.end(), files.begin(), files.end());
  });
  EXPECT_EQ(app.queued_pickers(), 1u);
  EXPECT_TRUE(app.frame_is_modal());
  pickers.answer(std::vector<std::string>{"/a.pdf"});
  pickers.answer(std::vector<std::string>{"/b.txt"});
  poll_until(app, [&] { return answers.size() == 2; });
  EXPECT_EQ(answers, (std::vector<std::string>{"/a.pdf", "/b.txt"}));

  bool ran = false;
  PickerRequest request;
  request.target = PickerTarget{12345, 0};  // no such document
  request.follow_up = [&](AppState&, std::vector<std::string>) { ran = true; };
  app.request_picker_for_tab(std::move(request));
  pickers.answer(std::vector<std::string>{"/x.pdf"});
  poll_until(app, [&] { return !app.picker_open(); });
  EXPECT_FALSE(ran);
  ASSERT_TRUE(app.notice());
  EXPECT_EQ(app.notice()->text, kChangedWhileChoosing);
}

}  // namespace
}  // namespace pdfdrell::ui::app
