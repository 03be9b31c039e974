#include "engine/ui/canvas/page_pictures.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/cos/document.h"
#include "engine/engine/engine.h"
#include "engine/ui/toolkit/context.h"
#include "tools/testing/pdf_builder.h"

namespace pdfdrell::ui::canvas {
namespace {

// Two pages: the first draws one 2 x 2 image, the second none.
std::string pdf_with_picture() {
  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>");
  b.object(3,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R"
           " /Resources << /XObject << /Im1 5 0 R >> >> >>");
  b.stream(4, "", "q 100 0 0 50 20 30 cm /Im1 Do Q");
  b.stream(5, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
           std::string("\x00\xff\xff\x00", 4));
  b.object(6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  b.trailer("/Root 1 0 R");
  return b.build();
}

struct PagePicturesTest : ::testing::Test {
  engine::Engine engine;
  engine::Session* session = nullptr;
  void SetUp() override {
    const std::string pdf = pdf_with_picture();
    auto bytes = std::make_shared<ByteVector>(pdf.begin(), pdf.end());
    const auto id = engine.open_bytes("picture.pdf", std::nullopt, bytes, std::nullopt);
    ASSERT_TRUE(id) << id.error().text();
    session = engine.find(*id);
  }
};

// Keeps the worker's body to run when the test says so.
struct HeldStarter {
  std::vector<std::function<void()>> bodies;
  bool refuse = false;
  PictureThreadStarter starter() {
    return [this](std::function<void()> body) -> Expected<void, std::string> {
      if (refuse) return make_unexpected(std::string("Resource temporarily unavailable (11)"));
      bodies.push_back(std::move(body));
      return {};
    };
  }
};

TEST_F(PagePicturesTest, JobListsThePagesPicturesAndFailsEmpty) {
  const cos::Document& document = *session->document();
  const PictureList list = run_page_pictures_job({document.clone(), 0});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].resource_name, "Im1");
  EXPECT_NEAR(list[0].rect.x0, 20, 1e-6);
  EXPECT_NEAR(list[0].rect.x1, 120, 1e-6);
  EXPECT_TRUE(run_page_pictures_job({document.clone(), 1}).empty());
  EXPECT_TRUE(run_page_pictures_job({document.clone(), 99}).empty());  // no such page
}

TEST_F(PagePicturesTest, SmallDocumentsAnswerAtOnceAndFollowTheRevision) {
  PagePictures pictures;
  HeldStarter held;
  const cos::Document* document = session->document();
  const PictureList* list = update_page_pictures(pictures, nullptr, document, 1, 1000, 0, held.starter());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->size(), 1u);
  EXPECT_TRUE(held.bodies.empty());
  // A new revision computes again (here: the same list).
  list = update_page_pictures(pictures, nullptr, document, 2, 1000, 0, held.starter());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(pictures.cached_revision, 2u);
  // No document: an empty list for that page and revision.
  list = update_page_pictures(pictures, nullptr, nullptr, 3, 1000, 0, held.starter());
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->empty());
}

TEST_F(PagePicturesTest, BigDocumentsListOnAWorkerOneJobAtATime) {
  PagePictures pictures;
  HeldStarter held;
  const cos::Document* document = session->document();
  const std::uint64_t big = 20 * 1024 * 1024;
  EXPECT_EQ(update_page_pictures(pictures, nullptr, document, 1, big, 0, held.starter()), nullptr);
  ASSERT_EQ(held.bodies.size(), 1u);
  // Another page while the job runs: nothing, and no second job.
  EXPECT_EQ(update_page_pictures(pictures, nullptr, document, 1, big, 1, held.starter()), nullptr);
  EXPECT_EQ(held.bodies.size(), 1u);
  held.bodies[0]();
  // The finished job fills the cache for page 0; page 1 starts its own job.
  EXPECT_EQ(update_page_pictures(pictures, nullptr, document, 1, big, 1, held.starter()), nullptr);
  ASSERT_EQ(held.bodies.size(), 2u);
  EXPECT_EQ(pictures.cached_page, 0u);
  ASSERT_TRUE(pictures.cached);
  EXPECT_EQ(pictures.cached->size(), 1u);
  // A worker that ends without sending leaves an empty list.
  held.bodies[1] = nullptr;
  held.bodies.clear();
  const PictureList* list = update_page_pictures(pictures, nullptr, document, 1, big, 1, held.starter());
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->empty());
}

TEST_F(PagePicturesTest, ARealWorkerSendsItsListAndAFailedStartIsNotRetried) {
  PagePictures pictures;
  const cos::Document* document = session->document();
  const std::uint64_t big = 20 * 1024 * 1024;
  auto repaint = std::make_shared<toolkit::RepaintSignal>();
  const PictureList* list = update_page_pictures(pictures, repaint, document, 1, big, 0,
                                                 default_picture_thread_starter());
  if (list == nullptr) {
    ASSERT_TRUE(pictures.running);
    pictures.running->result.wait();
    list = update_page_pictures(pictures, repaint, document, 1, big, 0, default_picture_thread_starter());
  }
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->size(), 1u);

  HeldStarter refusing;
  refusing.refuse = true;
  list = update_page_pictures(pictures, nullptr, document, 2, big, 0, refusing.starter());
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->empty());
  refusing.refuse = false;
  list = update_page_pictures(pictures, nullptr, document, 2, big, 0, refusing.starter());
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(refusing.bodies.empty());
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
