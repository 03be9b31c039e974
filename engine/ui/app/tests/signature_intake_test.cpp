#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/signature_intake.h"

namespace pdfdrell::ui::app {
namespace {

engine::DecodedPicture grey_row(std::initializer_list<std::uint8_t> levels) {
  engine::DecodedPicture picture;
  auto rgba = std::make_shared<ByteVector>();
  for (const std::uint8_t level : levels) {
    for (int c = 0; c < 3; ++c) rgba->push_back(level);
    rgba->push_back(255);
  }
  picture.width = static_cast<std::uint32_t>(levels.size());
  picture.height = 1;
  picture.rgba = rgba;
  return picture;
}

engine::DecodedPicture blank(std::uint32_t width, std::uint32_t height) {
  engine::DecodedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.rgba = std::make_shared<ByteVector>(std::size_t{width} * height * 4, std::uint8_t{255});
  return picture;
}

TEST(SignatureIntake, DefaultPhotoRectangle) {
  EXPECT_EQ(default_photo_rect(700, 1000), (PixelRect{100, 350, 500, 300}));
  EXPECT_EQ(default_photo_rect(1, 1), (PixelRect{0, 0, 1, 1}));
  EXPECT_EQ(default_photo_rect(1, 3), (PixelRect{0, 1, 1, 1}));
  // Sides near the 32-bit limit are worked out without overflow.
  const PixelRect wide = default_photo_rect(4000000000u, 10);
  EXPECT_EQ(wide.width, 2857142857u);
  EXPECT_EQ(wide.x, 571428571u);
}

TEST(SignatureIntake, PaperBecomesTransparent) {
  AppState app;
  app.import_signature_image(grey_row({250, 245, 228, 210, 0}));
  const auto& image = app.signature_dialog().image;
  ASSERT_TRUE(image);
  ASSERT_EQ(image->rgba->size(), 20u);
  const ByteVector& px = *image->rgba;
  EXPECT_EQ(px[3], 0);
  EXPECT_EQ(px[7], 0);
  EXPECT_NEAR(px[11], 255.0 * 17 / 35, 1.0);
  EXPECT_EQ(px[15], 255);
  EXPECT_EQ(px[19], 255);
  EXPECT_FALSE(app.notice());

  // A failure keeps the earlier image and tells why.
  app.signature_dialog().error_line = "old";
  app.import_signature_image(make_unexpected(engine::SignatureImageError::too_large().text()));
  EXPECT_EQ(app.signature_dialog().image, image);
  EXPECT_EQ(app.signature_dialog().error_line, "old");
  ASSERT_TRUE(app.notice());
  EXPECT_EQ(app.notice()->text,
            "Couldn't import the signature image: Choose an image smaller than 4 MiB and 32 megapixels "
            "(at most 8192 pixels per side).");
}

TEST(SignatureIntake, PhotoStartsAnEditorTurningSidewaysSignatures) {
  AppState app;
  std::optional<PixelRect> area;
  int turns = 0;
  PhotoTools tools;
  tools.find_signature_area = [&](const engine::DecodedPicture&) {
    if (area && area->width == 13) throw std::runtime_error("boom");
    return area;
  };
  tools.turn_photo_quarter = [&](const engine::DecodedPicture& photo, PixelRect r) {
    ++turns;
    engine::DecodedPicture turned = blank(photo.height, photo.width);
    return std::make_pair(turned, PixelRect{r.y, r.x, r.height, r.width});
  };
  app.set_photo_tools(tools);

  app.use_signature_photo(blank(700, 1000));
  ASSERT_TRUE(app.signature_dialog().photo_editor);
  EXPECT_EQ(app.signature_dialog().photo_editor->crop, (PixelRect{100, 350, 500, 300}));
  const std::uint64_t first_id = app.signature_dialog().photo_editor->id;
  EXPECT_EQ(app.signature_dialog().photo_editor->softness, 50);

  area = PixelRect{10, 20, 100, 200};
  app.use_signature_photo(blank(700, 1000));
  EXPECT_EQ(turns, 0);
  EXPECT_EQ(app.signature_dialog().photo_editor->crop, *area);
  EXPECT_EQ(app.signature_dialog().photo_editor->id, first_id + 1);

  area = PixelRect{10, 20, 100, 250};
  app.use_signature_photo(blank(700, 1000));
  EXPECT_EQ(turns, 1);
  EXPECT_EQ(app.signature_dialog().photo_editor->photo.width, 1000u);
  EXPECT_EQ(app.signature_dialog().photo_editor->crop, (PixelRect{20, 10, 250, 100}));

  // A fault in the search is reported and the editor stays.
  const std::uint64_t kept = app.signature_dialog().photo_editor->id;
  area = PixelRect{0, 0, 13, 13};
  app.use_signature_photo(blank(700, 1000));
  ASSERT_TRUE(app.notice());
  EXPECT_EQ(app.notice()->text, "Couldn't use the photo: boom");
  EXPECT_EQ(app.signature_dialog().photo_editor->id, kept);

  app.use_signature_photo(make_unexpected(std::string("Choose a PNG or JPEG photo.")));
  EXPECT_EQ(app.notice()->text, "Couldn't use the photo: Choose a PNG or JPEG photo.");
}

}  // namespace
}  // namespace pdfdrell::ui::app
