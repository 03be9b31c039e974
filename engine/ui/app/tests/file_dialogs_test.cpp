#include "engine/ui/app/file_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/tests/pdf_fixture.h"
#include "tools/testing/peer.h"

namespace pdfdrell::ui::app {
namespace {

using namespace std::chrono_literals;

TEST(FileDialogs, OpenAndChooseImagesFilters) {
  const auto open = open_dialog_filters();
  ASSERT_EQ(open.filters.size(), 5u);
  EXPECT_EQ(open.filters[0], (toolkit::FileFilter{"PDF", {"pdf"}}));
  EXPECT_EQ(open.filters[1].name, "Images");
  EXPECT_EQ(open.filters[1].extensions.back(), "pcx");
  EXPECT_EQ(open.filters[2].extensions.size(), 28u);
  EXPECT_EQ(open.filters[4], (toolkit::FileFilter{"All files", {"*"}}));
  // Every file, also one without an extension.
  EXPECT_EQ(toolkit::zenity_arguments(toolkit::PickerKind::OpenFiles, open).back(),
            "--file-filter=All files | *");
  const auto images = choose_images_filter();
  EXPECT_EQ(images.extensions.size(), 10u);
  EXPECT_EQ(std::count(images.extensions.begin(), images.extensions.end(), "pcx"), 0);
}

void frames_until(AppState& app, toolkit::Context& context, const std::function<bool()>& done) {
  for (int i = 0; i < 4000 && !done(); ++i) {
    app.logic(context);
    std::this_thread::sleep_for(2ms);
  }
}

TEST(FileDialogs, EachCommandsAnswerGoesWhereItBelongs) {
  pdfdrell::testing::TempDir dir;
  pdfdrell::testing::write_file(dir / "a.pdf", testing::pdf_with_pages(2));
  pdfdrell::testing::write_file(dir / "notes.txt", "hello");
  std::vector<std::optional<std::string>> titles;
  std::vector<std::string> answer;
  auto app = AppState::start_services();
  app->set_picker_runner([&](toolkit::PickerKind, const toolkit::DialogSettings& settings)
                             -> Expected<std::vector<std::string>, std::string> {
    titles.push_back(settings.title);
    return answer;
  });
  toolkit::Context context;
  app->logic(context);

  // Attach a file needs an active tab.
  app->choose_file_to_attach();
  for (int i = 0; i < 20; ++i) app->logic(context);
  EXPECT_TRUE(titles.empty());
  EXPECT_EQ(app->queued_pickers(), 0u);

  answer = {(dir / "a.pdf").string()};
  app->show_open_dialog();
  frames_until(*app, context, [&] { return app->tabs().size() == 1; });
  ASSERT_EQ(app->tabs().size(), 1u);

  // The engine of this build refuses changes; the refusal names the change.
  answer = {(dir / "notes.txt").string()};
  app->choose_file_to_attach();
  frames_until(*app, context, [&] { return app->notice() && app->notice()->text.starts_with("Attach "); });
  ASSERT_TRUE(app->notice());
  EXPECT_TRUE(app->notice()->text.starts_with("Attach notes.txt failed: ")) << app->notice()->text;

  answer = {(dir / "missing.png").string()};
  app->choose_images();
  frames_until(*app, context, [&] { return app->notice() && app->notice()->text.starts_with("Couldn't read"); });
  EXPECT_TRUE(app->notice()->text.starts_with("Couldn't read missing.png: ")) << app->notice()->text;
  EXPECT_EQ(titles, (std::vector<std::optional<std::string>>{std::nullopt, "Attach a file", "Choose images"}));
}

TEST(FileDialogs, AttachmentMediaTypes) {
  EXPECT_EQ(attachment_media_type("a.PDF"), "application/pdf");
  EXPECT_EQ(attachment_media_type("photo.jpeg"), "image/jpeg");
  EXPECT_EQ(attachment_media_type("README"), std::nullopt);
  EXPECT_EQ(attachment_media_type("trailing."), std::nullopt);
  EXPECT_EQ(attachment_media_type("x.unknownext"), std::nullopt);
}

}  // namespace
}  // namespace pdfdrell::ui::app
