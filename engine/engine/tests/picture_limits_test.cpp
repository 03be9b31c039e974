#include "engine/engine/picture_limits.h"

#include <gtest/gtest.h>

namespace pdfdrell::engine {
namespace {

ByteVector png_of_size(std::size_t n) {
  ByteVector b(n, 0);
  const std::uint8_t sig[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a};
  std::copy(std::begin(sig), std::end(sig), b.begin());
  return b;
}

TEST(PictureLimits, Texts) {
  EXPECT_EQ(SignatureImageError::not_png_or_jpeg().text(), "Choose a PNG or JPEG image.");
  EXPECT_EQ(SignatureImageError::too_large().text(),
            "Choose an image smaller than 4 MiB and 32 megapixels (at most 8192 pixels per side).");
  EXPECT_EQ(SignatureImageError::decode_failed("bad Huffman code").text(),
            "Couldn't decode the signature image: bad Huffman code");
  EXPECT_EQ(SignatureImageError::read_failed("no such file").text(),
            "Couldn't read the signature image: no such file");
  EXPECT_EQ(PhotoError::not_png_or_jpeg().text(), "Choose a PNG or JPEG photo.");
  EXPECT_EQ(PhotoError::no_signature_found().text(),
            "No signature was found in the frame. Move the frame over the signature or raise the "
            "ink sensitivity.");
  EXPECT_EQ(PhotoError::read_failed("denied").text(), "Couldn't read the photo: denied");
  // A photo keeps a decoder failure of the signature-image decoding whole.
  EXPECT_EQ(PhotoError::from_signature_image(SignatureImageError::decode_failed("x")).text(),
            "Couldn't decode the signature image: x");
  EXPECT_EQ(PhotoError::from_signature_image(SignatureImageError::too_large()).kind(),
            PhotoError::Kind::TooLarge);
  EXPECT_EQ(PhotoError::from_signature_image(SignatureImageError::too_large()).text(),
            "Choose a photo smaller than 4 MiB and 32 megapixels (at most 8192 pixels per side).");
}

TEST(PictureLimits, BytesBeforeDecoding) {
  EXPECT_EQ(*check_picture_bytes(png_of_size(4194304)), PictureFormat::Png);
  EXPECT_EQ(check_picture_bytes(png_of_size(4194305)).error(), SignatureImageError::too_large());
  const ByteVector jpeg{0xff, 0xd8, 0xff, 0xe0};
  EXPECT_EQ(*check_picture_bytes(jpeg), PictureFormat::Jpeg);
  const ByteVector gif{'G', 'I', 'F', '8', '9', 'a'};
  EXPECT_EQ(check_picture_bytes(gif).error(), SignatureImageError::not_png_or_jpeg());
  EXPECT_EQ(check_picture_bytes({}).error(), SignatureImageError::not_png_or_jpeg());
}

TEST(PictureLimits, DecodedAndPreviewSizes) {
  EXPECT_FALSE(check_decoded_size(8193, 10));
  EXPECT_TRUE(check_decoded_size(8192, 4096));
  EXPECT_FALSE(check_decoded_size(0, 10));
  EXPECT_FALSE(check_preview_size(5000, 100));
  EXPECT_TRUE(check_preview_size(4096, 1024));
  EXPECT_FALSE(check_preview_size(4096, 1025));
}

TEST(PictureLimits, KeptSize) {
  using P = std::pair<std::uint32_t, std::uint32_t>;
  EXPECT_EQ(kept_signature_size(4096, 1024), (P{4096, 1024}));
  EXPECT_EQ(kept_signature_size(3000, 3000), (P{2048, 2048}));
  EXPECT_EQ(kept_signature_size(8192, 4096), (P{2896, 1448}));
  EXPECT_EQ(kept_signature_size(4097, 10), (P{3687, 9}));
}

}  // namespace
}  // namespace pdfdrell::engine
