#include "engine/ui/app/pickers.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {
namespace {

using namespace std::chrono_literals;

TEST(FilePickerFilters, ByPurpose) {
  const auto wide = file_picker_filters(PickerPurpose::Combine);
  ASSERT_EQ(wide.filters.size(), 2u);
  EXPECT_EQ(wide.filters[0].name, "PDF, images and text");
  EXPECT_EQ(wide.filters[0].extensions.size(), 14u);
  EXPECT_EQ(wide.filters[1], (toolkit::FileFilter{"PDF", {"pdf"}}));
  for (auto purpose : {PickerPurpose::InsertPages, PickerPurpose::CreateFromFiles, PickerPurpose::ConvertColors}) {
    EXPECT_EQ(file_picker_filters(purpose), wide);
  }
  for (auto purpose : {PickerPurpose::Other, PickerPurpose::ReplacePages, PickerPurpose::RecognizeBatch,
                       static_cast<PickerPurpose>(9)}) {
    EXPECT_EQ(file_picker_filters(purpose).filters, (std::vector<toolkit::FileFilter>{{"PDF", {"pdf"}}}));
  }
  EXPECT_EQ(file_picker_filters(PickerPurpose::TextFile).filters,
            (std::vector<toolkit::FileFilter>{{"Text", {"txt"}}}));
}

TEST(ZenityArguments, AreAVectorWithTheDialogsSettings) {
  toolkit::DialogSettings settings;
  settings.title = "Save the spreadsheet; rm -rf ~";
  settings.filters = {{"CSV", {"csv"}}};
  settings.file_name = "report.csv";
  EXPECT_EQ(toolkit::zenity_arguments(toolkit::PickerKind::SaveFile, settings),
            (std::vector<std::string>{"zenity", "--file-selection", "--save", "--confirm-overwrite",
                                      "--separator=\n", "--title=Save the spreadsheet; rm -rf ~",
                                      "--filename=report.csv", "--file-filter=CSV | *.csv"}));
  const auto folder = toolkit::zenity_arguments(toolkit::PickerKind::PickFolder, {});
  EXPECT_EQ(folder[2], "--directory");
}

TEST(PickerProgram, ReadsPathsAndTellsCancelFromFailure) {
  auto chosen = toolkit::run_picker_program({"sh", "-c", "printf '/a b.pdf\\n/c|d.pdf\\n'"});
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, (std::vector<std::string>{"/a b.pdf", "/c|d.pdf"}));
  auto cancelled = toolkit::run_picker_program({"sh", "-c", "exit 1"});
  ASSERT_TRUE(cancelled);
  EXPECT_TRUE(cancelled->empty());
  EXPECT_FALSE(toolkit::run_picker_program({"sh", "-c", "exit 5"}));
  EXPECT_FALSE(toolkit::run_picker_program({"/nonexistent/zenity"}));
}

TEST(Names, DroppedAndExtracted) {
  EXPECT_EQ(dropped_file_display_name("/tmp/a.pdf"), "a.pdf");
  EXPECT_EQ(dropped_file_display_name(""), "dropped.pdf");
  EXPECT_EQ(dropped_file_display_name("/tmp/\xFF.pdf"), "\xEF\xBF\xBD.pdf");
  EXPECT_EQ(extract_pages_proposed_name("Report.PDF"), "Report");
  EXPECT_EQ(extract_pages_proposed_name("a.pdf"), "a");
  EXPECT_EQ(extract_pages_proposed_name("Report.Pdf"), "Report.Pdf");
  EXPECT_EQ(extract_pages_proposed_name(".pdf"), "");
}

// Runs frames until the dialogs answered; the picker threads run meanwhile.
void frames_until(AppState& app, toolkit::Context& context, const std::function<bool()>& done) {
  for (int i = 0; i < 4000 && !done(); ++i) {
    app.logic(context);
    std::this_thread::sleep_for(2ms);
  }
}

TEST(Pickers, OneDialogAtATimeInOrder) {
  auto app = AppState::start_services();
  toolkit::Context context;
  app->logic(context);
  std::mutex mutex;
  std::condition_variable release;
  bool let_go = false;
  std::vector<std::string> shown;
  app->set_picker_runner([&](toolkit::PickerKind, const toolkit::DialogSettings& settings)
                             -> Expected<std::vector<std::string>, std::string> {
    std::unique_lock lock(mutex);
    shown.push_back(settings.filters[0].name);
    release.wait(lock, [&] { return let_go; });
    return std::vector<std::string>{"/chosen/" + settings.filters[0].name};
  });
  std::vector<std::string> answers;
  app->request_picker_for_purpose(PickerPurpose::Combine, [&](AppState&, std::vector<std::string> files) {
    answers.insert(answers.end(), files.begin(), files.end());
  });
  app->request_picker_for_purpose(PickerPurpose::TextFile, [&](AppState&, std::vector<std::string> files) {
    answers.insert(answers.end(), files.begin(), files.end());
  });
  ASSERT_TRUE(app->notice());
  EXPECT_EQ(app->notice()->text, "Another file dialog is still open. This one will open when it closes.");
  EXPECT_EQ(app->queued_pickers(), 1u);
  EXPECT_TRUE(app->frame_is_modal());
  {
    std::lock_guard lock(mutex);
    let_go = true;
  }
  release.notify_all();
  frames_until(*app, context, [&] { return answers.size() == 2; });
  EXPECT_EQ(answers, (std::vector<std::string>{"/chosen/PDF, images and text", "/chosen/Text"}));
  std::lock_guard lock(mutex);
  EXPECT_EQ(shown, (std::vector<std::string>{"PDF, images and text", "Text"}));
}

TEST(Pickers, PageRequestsNeedADocument) {
  auto app = AppState::start_services();
  app->request_insert_pages(std::nullopt);
  ASSERT_TRUE(app->notice());
  EXPECT_EQ(app->notice()->text, "Open a document first");
  EXPECT_FALSE(app->frame_is_modal());
}

TEST(Pickers, AnAnswerForAClosedDocumentIsDropped) {
  auto app = AppState::start_services();
  toolkit::Context context;
  app->logic(context);
  app->set_picker_runner([](toolkit::PickerKind, const toolkit::DialogSettings&)
                             -> Expected<std::vector<std::string>, std::string> {
    return std::vector<std::string>{"/x.pdf"};
  });
  bool ran = false;
  PickerRequest request;
  request.document = 12345;  // no such document
  request.follow_up = [&](AppState&, std::vector<std::string>) { ran = true; };
  app->request_picker_for_tab(std::move(request));
  frames_until(*app, context, [&] { return !app->frame_is_modal(); });
  EXPECT_FALSE(ran);
  ASSERT_TRUE(app->notice());
  EXPECT_EQ(app->notice()->text, "The document changed while you were choosing a file, so nothing was changed.");
}

}  // namespace
}  // namespace pdfdrell::ui::app
