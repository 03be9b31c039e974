#include "engine/engine/picture_decode.h"

#include "engine/engine/engine.h"
#include "engine/engine/tests/fixtures.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace pdfdrell::engine {
namespace {

ByteVector solid(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                 std::uint8_t a = 255) {
  ByteVector px(std::size_t{w} * h * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
    px[i + 3] = a;
  }
  return px;
}

// A baseline JPEG of w x h with a left half black and a right half white,
// and an EXIF block giving `orientation` when it is not 0.
ByteVector jpeg(std::uint32_t w, std::uint32_t h, int orientation) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  if (orientation) {
    const unsigned char exif[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
                                  0x12, 0x01, 3, 0, 1, 0, 0, 0, static_cast<unsigned char>(orientation),
                                  0, 0, 0, 0, 0, 0, 0};
    jpeg_write_marker(&c, JPEG_APP0 + 1, exif, sizeof exif);
  }
  std::vector<unsigned char> row(w * 3);
  for (std::uint32_t x = 0; x < w; ++x) std::fill_n(&row[x * 3], 3, x < w / 2 ? 0 : 255);
  while (c.next_scanline < h) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  ByteVector out(mem, mem + size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  return out;
}

TEST(DecodePicture, PngRoundTripKeepsTransparency) {
  const ByteVector px = solid(10, 5, 200, 100, 50, 128);
  const auto png = encode_png(px, 10, 5);
  ASSERT_TRUE(png);
  const auto pic = decode_picture(*png);
  ASSERT_TRUE(pic) << pic.error().text();
  EXPECT_EQ(pic->width, 10u);
  EXPECT_EQ(pic->height, 5u);
  EXPECT_EQ(*pic->rgba, px);
}

TEST(DecodePicture, LimitsAndReduction) {
  const auto wide = encode_png(solid(8193, 10, 0, 0, 0), 8193, 10);
  ASSERT_TRUE(wide);
  EXPECT_EQ(decode_picture(*wide).error(), SignatureImageError::too_large());

  const auto long_one = encode_png(solid(4097, 10, 10, 20, 30), 4097, 10);
  const auto reduced = decode_picture(*long_one);
  ASSERT_TRUE(reduced);
  EXPECT_EQ(reduced->width, 3687u);
  EXPECT_EQ(reduced->height, 9u);
  EXPECT_EQ((*reduced->rgba)[0], 10);  // averaging a flat colour keeps it
  EXPECT_EQ((*reduced->rgba)[2], 30);

  ByteVector broken = *encode_png(solid(4, 4, 1, 2, 3), 4, 4);
  broken.resize(40);
  const auto damaged = decode_picture(broken);
  ASSERT_FALSE(damaged);
  EXPECT_EQ(damaged.error().kind(), SignatureImageError::Kind::DecodeFailed);
  EXPECT_TRUE(damaged.error().text().starts_with("Couldn't decode the signature image: "));

  const ByteVector gif{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};
  EXPECT_EQ(decode_picture(gif).error(), SignatureImageError::not_png_or_jpeg());
}

TEST(DecodePicture, JpegTurnedUprightByItsOrientation) {
  const auto plain = decode_picture(jpeg(8, 4, 0));
  ASSERT_TRUE(plain) << plain.error().text();
  EXPECT_EQ(plain->width, 8u);
  EXPECT_LT((*plain->rgba)[0], 40);  // left half dark

  const auto turned = decode_picture(jpeg(8, 4, 6));  // rotate 90 clockwise to view
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->width, 4u);
  EXPECT_EQ(turned->height, 8u);
  // The dark left half becomes the top half.
  EXPECT_LT((*turned->rgba)[0], 40);
  EXPECT_GT((*turned->rgba)[(7 * 4 + 0) * 4], 200);

  ByteVector cut = jpeg(8, 4, 0);
  cut.resize(cut.size() / 2);
  const auto damaged = decode_picture(cut);
  // A truncated JPEG decodes with grey where data is missing or fails; never crashes.
  if (!damaged) {
    EXPECT_EQ(damaged.error().kind(), SignatureImageError::Kind::DecodeFailed);
  }
}

DecodedPicture picture_of(ByteVector px, std::uint32_t w, std::uint32_t h) {
  return DecodedPicture{nullptr, std::make_shared<const ByteVector>(std::move(px)), w, h};
}

TEST(DecodeImageToRgba, PixelsOrTheTextToShow) {
  Engine e;
  e.set_inline_rendering(true);
  const std::string blank = testing::pages_pdf(1);
  const auto id = *e.open_bytes("a.pdf", std::nullopt, testing::shared_bytes(blank), std::nullopt);
  ByteVector rgba{1, 2, 3, 255, 4, 5, 6, 128};
  const ByteVector png = *encode_png(rgba, 2, 1);
  auto bitmap = decode_image_to_rgba(*e.find(id), png);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->width, 2u);
  EXPECT_EQ(*bitmap->rgba, rgba);
  EXPECT_EQ(decode_image_to_rgba(*e.find(id), as_bytes("GIF89a")).error(), "Choose a PNG or JPEG image.");
}

TEST(SignaturePaper, KnockOutAndPrepare) {
  ByteVector px;
  for (std::uint8_t v : {std::uint8_t{255}, std::uint8_t{240}, std::uint8_t{20}}) {
    px.insert(px.end(), {v, v, v, 255});
  }
  const auto knocked = knock_out_white(picture_of(px, 3, 1), 245, 10);
  ASSERT_TRUE(knocked);
  EXPECT_EQ((*knocked->rgba)[3], 0);     // paper gone
  EXPECT_EQ((*knocked->rgba)[7], 128);   // (245 - 240) / 10 = 0.5
  EXPECT_EQ((*knocked->rgba)[11], 255);  // ink kept
  EXPECT_EQ((*knocked->rgba)[4], 240);   // colours unchanged

  const auto prepared = prepare_signature_image(picture_of(px, 3, 1), 245, 35);
  ASSERT_TRUE(prepared);
  EXPECT_EQ((*prepared->rgba)[3], 0);
  EXPECT_EQ((*prepared->rgba)[7], 36);  // 255 x 5 / 35
  EXPECT_EQ((*prepared->rgba)[11], 255);

  EXPECT_EQ(knock_out_white(picture_of(px, 4, 1), 245, 10).error(), SignatureImageError::too_large());
}

}  // namespace
}  // namespace pdfdrell::engine
