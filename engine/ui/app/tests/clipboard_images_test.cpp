#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine/picture_decode.h"
#include "engine/ui/app/app_state.h"
#include "engine/ui/app/clipboard_images.h"
#include "engine/ui/app/tests/pdf_fixture.h"
#include "engine/ui/app/tests/recording_dispatcher.h"

namespace pdfdrell::ui::app {
namespace {

// A system clipboard that holds what the test puts there.
class FakeClipboard final : public SystemClipboard {
 public:
  std::optional<ClipboardBitmap> held_image;
  std::optional<std::string> held_text;
  std::optional<ClipboardError> refuse;
  std::optional<ClipboardBitmap> image() override { return held_image; }
  std::optional<std::string> text() override { return held_text; }
  Expected<void, std::pair<ClipboardError, std::string>> set_image(const ClipboardBitmap& bitmap) override {
    if (refuse) return make_unexpected(std::make_pair(*refuse, std::string("busy")));
    held_image = bitmap;
    return {};
  }
};

ClipboardBitmap bitmap(std::uint32_t w, std::uint32_t h, std::size_t bytes, std::uint8_t fill = 7) {
  return {w, h, std::make_shared<const ByteVector>(bytes, fill)};
}

ByteVector png(std::uint32_t w, std::uint32_t h) {
  return *engine::encode_png(ByteVector(std::size_t{w} * h * 4, std::uint8_t{90}), w, h);
}

class ClipboardImages : public ::testing::Test {
 protected:
  void SetUp() override {
    auto fake = std::make_unique<FakeClipboard>();
    fake_ = fake.get();
    set_system_clipboard(std::move(fake));
    app_.engine().set_dispatcher(dispatcher_);
    const std::string pdf = testing::pdf_with_pages(1);
    ASSERT_TRUE(app_.open_pdf_bytes_now("a.pdf", std::nullopt,
                                        std::make_shared<const ByteVector>(pdf.begin(), pdf.end()),
                                        std::nullopt, true));
  }
  void TearDown() override { set_system_clipboard(nullptr); }
  const engine::ops::AddImage* last_add() const {
    return dispatcher_->ops.empty() ? nullptr : dispatcher_->ops.back().as<engine::ops::AddImage>();
  }

  FakeClipboard* fake_ = nullptr;
  std::shared_ptr<testing::RecordingDispatcher> dispatcher_ = std::make_shared<testing::RecordingDispatcher>();
  AppState app_;
};

TEST_F(ClipboardImages, ReadingKeepsTheBitmapLimits) {
  struct Case {
    std::optional<ClipboardBitmap> image;
    std::optional<std::string> text;
    std::size_t kind;  // variant index expected
  };
  const Case cases[] = {
      {bitmap(2, 2, 16), std::nullopt, 2},
      {bitmap(16385, 1, 16385 * 4), "text too", 0},  // too wide, and not offered as text
      {bitmap(2, 2, 15), std::nullopt, 0},
      {bitmap(0, 5, 0), std::nullopt, 0},
      {bitmap(4096, 4097, 4096ull * 4097 * 4), std::nullopt, 0},  // over 64 MiB
      {std::nullopt, " \n\t ", 0},
      {std::nullopt, " hi ", 1},
  };
  for (const Case& c : cases) {
    fake_->held_image = c.image;
    fake_->held_text = c.text;
    EXPECT_EQ(read_clipboard_contents().index(), c.kind);
  }
  EXPECT_TRUE(clipboard_bitmap_fits(16384, 1024, 16384ull * 1024 * 4));
  EXPECT_FALSE(clipboard_bitmap_fits(1ull << 33, 1ull << 33, 0));  // no wrap-around to a small size
}

TEST_F(ClipboardImages, EncodingRefusesWhatItCannotHold) {
  EXPECT_EQ(encode_clipboard_png(1ull << 32, 1, {}).error(), "number too large to fit in target type");
  EXPECT_EQ(encode_clipboard_png(2, 2, ByteVector(15)).error(),
            "the clipboard image is empty, malformed or exceeds size limits");
  const auto encoded = encode_clipboard_png(2, 2, ByteVector(16, 200));
  ASSERT_TRUE(encoded);
  EXPECT_EQ(image_file_size(*encoded), std::make_pair(2u, 2u));
}

TEST_F(ClipboardImages, CopyTellsTheSizeAndRemembersTheBitmap) {
  const ByteVector file = png(20, 10);
  app_.remembered_source() = ClipboardSourceFile{"old.jpg", std::make_shared<const ByteVector>(3, 1)};
  EXPECT_TRUE(app_.copy_image_to_clipboard(file));
  ASSERT_TRUE(app_.notice());
  EXPECT_EQ(app_.notice()->text, "The image has been copied (20 × 10 pixels)");
  ASSERT_TRUE(app_.remembered_bitmap());
  EXPECT_EQ(app_.remembered_bitmap()->width, 20u);
  EXPECT_FALSE(app_.remembered_source());
  EXPECT_FALSE(fake_->held_image);  // the system clipboard is not in use

  app_.use_system_clipboard() = true;
  fake_->refuse = ClipboardError::Occupied;
  app_.remembered_bitmap().reset();
  EXPECT_TRUE(app_.copy_image_to_clipboard(png(3, 3)));
  EXPECT_EQ(app_.notice()->text,
            "Couldn't copy the image: The native clipboard is not accessible due to being held by another party.");
  EXPECT_FALSE(app_.remembered_bitmap());

  EXPECT_TRUE(app_.copy_image_to_clipboard(ByteVector{'n', 'o', 'p', 'e'}));
  EXPECT_EQ(app_.notice()->text, "Couldn't copy the image: Choose a PNG or JPEG image.");
}

TEST_F(ClipboardImages, PasteShrinksToThePageAndPrefersTheRememberedFile) {
  // A 2000 × 1000 bitmap at the middle of a 612 × 792 page: 0.8 of the page's width.
  std::optional<engine::OpRect> rect;
  const std::optional<OwnClipboardEntry> own = bitmap(2000, 1000, 2000ull * 1000 * 4);
  app_.paste_image(0, rect, std::array<double, 2>{306, 396}, std::monostate{}, false, own);
  ASSERT_TRUE(rect);
  EXPECT_NEAR(rect->x1 - rect->x0, 489.6, 1e-6);
  EXPECT_NEAR(rect->y1 - rect->y0, 244.8, 1e-6);
  EXPECT_NEAR((rect->x0 + rect->x1) / 2, 306, 1e-6);
  EXPECT_NEAR((rect->y0 + rect->y1) / 2, 792 - 396, 1e-6);
  ASSERT_TRUE(last_add());
  EXPECT_EQ(image_file_size(*last_add()->picture.bytes), std::make_pair(2000u, 1000u));
  EXPECT_EQ(app_.notice()->text, "Image pasted");
  EXPECT_EQ(app_.canvas_tool(), canvas_tools::kContentEditing);

  // A small image keeps its size.
  rect.reset();
  app_.paste_image(0, rect, std::array<double, 2>{100, 100}, std::monostate{}, false,
                   OwnClipboardEntry(bitmap(100, 50, 100 * 50 * 4)));
  EXPECT_NEAR(rect->x1 - rect->x0, 100, 1e-6);
  EXPECT_NEAR(rect->y1 - rect->y0, 50, 1e-6);

  // The system clipboard shows the bitmap copied from a file: the file goes in.
  app_.use_system_clipboard() = true;
  const ClipboardBitmap copied = bitmap(4, 4, 64);
  app_.remembered_bitmap() = copied;
  const auto jpeg = std::make_shared<const ByteVector>(ByteVector{0xff, 0xd8, 0xff, 0xd9});
  app_.remembered_source() = ClipboardSourceFile{"photo.jpg", jpeg};
  std::optional<engine::OpRect> given = engine::OpRect{1, 2, 3, 4};
  app_.paste_image(0, given, std::nullopt, bitmap(4, 4, 64), true, std::nullopt);
  ASSERT_TRUE(last_add());
  EXPECT_EQ(last_add()->picture.bytes, jpeg);
  EXPECT_EQ(last_add()->rect, (engine::OpRect{1, 2, 3, 4}));

  // Another system image replaces the remembered one and its file.
  app_.paste_image(0, given, std::nullopt, bitmap(4, 4, 64, 9), true, std::nullopt);
  EXPECT_FALSE(app_.remembered_source());
  EXPECT_NE(last_add()->picture.bytes, jpeg);

  // Text on the clipboard: nothing to paste, and nothing remembered any more.
  const std::size_t applied = dispatcher_->ops.size();
  app_.paste_image(0, given, std::nullopt, ClipboardText{"words"}, true, std::nullopt);
  EXPECT_EQ(app_.notice()->text, "No image on clipboard to paste");
  EXPECT_FALSE(app_.remembered_bitmap());
  app_.paste_image(0, given, std::nullopt, std::monostate{}, false, OwnClipboardEntry(std::string("text")));
  EXPECT_EQ(app_.notice()->text, "No image on clipboard to paste");
  EXPECT_EQ(dispatcher_->ops.size(), applied);
}

TEST_F(ClipboardImages, JpegHeadersGiveTheirSize) {
  // SOI, an APP0 segment, then SOF0 with height 0x0102 and width 0x0304.
  const ByteVector jpeg = {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x04, 0x00, 0x00, 0xff, 0xc0, 0x00, 0x11,
                           0x08, 0x01, 0x02, 0x03, 0x04, 0x03};
  EXPECT_EQ(image_file_size(jpeg), std::make_pair(0x0304u, 0x0102u));
  EXPECT_FALSE(image_file_size(ByteVector{0xff, 0xd8, 0xff, 0xe0, 0x00, 0x01}));
  EXPECT_FALSE(image_file_size(ByteVector{1, 2, 3}));
}

}  // namespace
}  // namespace pdfdrell::ui::app
