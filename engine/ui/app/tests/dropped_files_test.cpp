#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/engine/session.h"
#include "engine/ui/app/app_state.h"
#include "engine/ui/app/tests/pdf_fixture.h"
#include "engine/ui/app/tests/recording_dispatcher.h"

namespace pdfdrell::ui::app {
namespace {

namespace fs = std::filesystem;

class DroppedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.engine().set_dispatcher(dispatcher_);
    dir_ = fs::temp_directory_path() / ("drop-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    const std::string pdf = testing::pdf_with_pages(2);
    std::ofstream(dir_ / "two.pdf", std::ios::binary) << pdf;
    ASSERT_TRUE(app_.open_pdf_bytes_now("doc.pdf", std::nullopt,
                                        std::make_shared<const ByteVector>(pdf.begin(), pdf.end()),
                                        std::nullopt, true));
    tab().view_rect = {0, 0, 500, 500};
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  DocTab& tab() { return app_.tabs_for_testing()[0]; }
  std::string path(const char* name) const { return (dir_ / name).string(); }

  fs::path dir_;
  std::shared_ptr<testing::RecordingDispatcher> dispatcher_ = std::make_shared<testing::RecordingDispatcher>();
  AppState app_;
};

TEST_F(DroppedFiles, ADropOnThePageViewWaitsForItsPlaceAtMostOneSecond) {
  app_.handle_dropped_files({path("two.pdf")}, std::array<float, 2>{100, 100}, 10.0);
  ASSERT_TRUE(app_.pending_drop());
  EXPECT_TRUE(app_.pending_drop()->on_page_view);
  app_.apply_pending_drop(10.9);
  ASSERT_TRUE(app_.pending_drop());  // still waiting for the view
  EXPECT_TRUE(dispatcher_->inserted().empty());
  app_.apply_pending_drop(11.0);
  EXPECT_FALSE(app_.pending_drop());
  // No place reported: after the last page.
  EXPECT_EQ(dispatcher_->inserted(), (std::vector<std::pair<std::string, std::uint64_t>>{{"two.pdf", 2}}));
  EXPECT_FALSE(tab().drop_positions.last);
}

TEST_F(DroppedFiles, AReportedPlaceIsUsedAtOnce) {
  app_.handle_dropped_files({path("two.pdf"), path("two.pdf")}, std::array<float, 2>{1, 1}, 0);
  tab().drop_positions.view = 1;
  app_.apply_pending_drop(0.1);
  // One undo step; the files keep their order at the place.
  EXPECT_EQ(dispatcher_->batches, 1);
  EXPECT_EQ(dispatcher_->inserted().size(), 2u);
  EXPECT_EQ(dispatcher_->inserted()[0].second, 1u);
  EXPECT_EQ(dispatcher_->inserted()[1].second, 1u);
  EXPECT_EQ(tab().drop_positions.last, 1u);
}

TEST_F(DroppedFiles, LinksAndOtherFilesAreNotRead) {
  fs::create_symlink(dir_ / "two.pdf", dir_ / "link.pdf");
  std::ofstream(dir_ / "notes.txt") << "hello";
  app_.handle_dropped_files({path("link.pdf")}, std::array<float, 2>{1, 1}, 0);
  app_.apply_pending_drop(5);
  EXPECT_TRUE(dispatcher_->inserted().empty());
  ASSERT_TRUE(app_.notice());
  EXPECT_EQ(app_.notice()->text.rfind("Couldn't read link.pdf: ", 0), 0u) << app_.notice()->text;

  app_.handle_dropped_files({path("notes.txt")}, std::array<float, 2>{1, 1}, 0);
  app_.apply_pending_drop(5);
  EXPECT_TRUE(dispatcher_->inserted().empty());
  EXPECT_EQ(app_.notice()->text, "Couldn't read notes.txt: not a PDF file");
}

TEST_F(DroppedFiles, ADropWhoseDocumentChangedIsDiscarded) {
  app_.handle_dropped_files({path("two.pdf")}, std::array<float, 2>{1, 1}, 0);
  tab().organize_view = true;  // now shows the grid, not the page view
  app_.apply_pending_drop(0.5);
  EXPECT_FALSE(app_.pending_drop());
  EXPECT_TRUE(dispatcher_->inserted().empty());
  ASSERT_TRUE(app_.notice());
  EXPECT_EQ(app_.notice()->text, "The document changed while you were choosing a file, so nothing was changed.");
}

TEST_F(DroppedFiles, ADropOutsideThePagesOpensTheFile) {
  app_.handle_dropped_files({path("two.pdf")}, std::array<float, 2>{900, 900}, 0);
  EXPECT_FALSE(app_.pending_drop());
  EXPECT_TRUE(app_.tabs().size() == 2 || !app_.pending_opens().empty());
}

TEST_F(DroppedFiles, ThePhotoDialogTakesTheFirstFileAndRefusesBigPhotos) {
  std::ofstream(dir_ / "big.jpg", std::ios::binary) << std::string(5 * 1024 * 1024, '\xff');
  app_.signature_dialog().open = true;
  app_.signature_dialog().waiting = SignaturePictureWait::Photo;
  app_.handle_dropped_files({path("big.jpg"), path("two.pdf")}, std::array<float, 2>{1, 1}, 0);
  EXPECT_FALSE(app_.pending_drop());
  EXPECT_EQ(app_.signature_dialog().error_line,
            "Choose a photo smaller than 4 MiB and 32 megapixels (at most 8192 pixels per side).");
  app_.signature_dialog().waiting = SignaturePictureWait::Image;
  app_.handle_dropped_files({path("two.pdf")}, std::array<float, 2>{1, 1}, 0);
  EXPECT_EQ(app_.signature_dialog().error_line, "Choose a PNG or JPEG image.");
}

}  // namespace
}  // namespace pdfdrell::ui::app
