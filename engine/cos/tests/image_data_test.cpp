#include "engine/cos/image_data.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/cos/document/open.h"
#include "engine/cos/parser.h"
#include "engine/filters/ccitt.h"
#include "engine/filters/chain.h"
#include "engine/filters/jbig2/encoder.h"
#include "tools/testing/pdf_builder.h"

namespace pdfdrell::cos {
namespace {

constexpr std::uint64_t kLots = std::uint64_t{1} << 40;
constexpr std::string_view kBudgetSpent =
    "stream data could not be decoded: more image decoding than one operation may do";

Object parse(std::string_view text) {
  auto o = parse_object(as_bytes(text));
  EXPECT_TRUE(o) << text;
  return o ? std::move(*o) : Object();
}

Stream stream_of(std::string_view dictionary, ByteVector data) {
  return Stream::make(parse(dictionary).dictionary(), std::move(data));
}

std::string text(const CosError& e) { return e.message(); }

// A 64 × 32 bilevel image: white, with a few black blocks (0 bits).
constexpr std::uint32_t kW = 64, kH = 32;
ByteVector test_bitmap() {
  ByteVector rows(kW / 8 * kH, 0xFF);
  for (std::uint32_t y = 4; y < 12; ++y) rows[y * 8 + 1] = 0x00;
  for (std::uint32_t y = 20; y < 28; ++y) rows[y * 8 + 5] = 0x0F;
  return rows;
}

ByteVector jbig2_page(const ByteVector& bitmap) {
  auto coded = filters::encode_jbig2_generic({bitmap, kW, kH});
  EXPECT_TRUE(coded);
  return coded ? *coded : ByteVector();
}

TEST(ImageData, Jbig2Sizes) {
  const Document document = Document::create();
  const ByteVector bitmap = test_bitmap();
  const ByteVector page = jbig2_page(bitmap);
  ImageBudget budget{kLots, 0};
  const auto ok = decode_image_data(
      budget, document, stream_of("<< /Filter /JBIG2Decode /Width 64.0 /Height 32 >>", page), kLots);
  ASSERT_TRUE(ok) << text(ok.error());
  EXPECT_EQ(*ok, bitmap);

  for (std::string_view sizes : {"/Width -1 /Height 32", "/Width 4294967296 /Height 32",
                                 "/Width 64 /Height 1.5", "/Width 64", "/Width (64) /Height 32"}) {
    SCOPED_TRACE(sizes);
    const auto bad = decode_image_data(
        budget, document,
        stream_of("<< /Filter /JBIG2Decode " + std::string(sizes) + " >>", page), kLots);
    ASSERT_FALSE(bad);
    EXPECT_EQ(text(bad.error()),
              "stream data could not be decoded: a JBIG2 image's /Width or /Height isn't a size");
  }
  EXPECT_EQ(budget.refused, 0u);
}

TEST(ImageData, Jbig2GlobalsAreDecodedOnceAndCached) {
  testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  b.stream(5, "", "abc");
  b.trailer("/Root 1 0 R");
  const std::string file = b.build();
  auto opened = open_document(std::make_shared<const ByteVector>(file.begin(), file.end()),
                              Credential::none());
  ASSERT_TRUE(opened);
  Document& document = *opened;
  const Stream image = stream_of(
      "<< /Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 5 0 R >> /Width 64 /Height 32 >>",
      ByteVector());
  ImageBudget budget{kLots, 0};
  auto first = jbig2_globals(document, image, budget);
  auto again = jbig2_globals(document, image, budget);
  ASSERT_TRUE(first && *first && again && *again);
  EXPECT_EQ(***first, (ByteVector{'a', 'b', 'c'}));
  EXPECT_EQ((*first)->get(), (*again)->get());
  EXPECT_TRUE((*document.jbig2_globals_cache->lock())->contains(5));

  // A globals object replaced in memory is read afresh each time.
  DocumentFork copy = document.fork();
  Document& edited = copy.document;
  (*edited.jbig2_globals_cache->lock())->clear();
  edited.set_object(5, 0, Object(stream_of("<< >>", ByteVector{1, 2, 3})));
  auto a = jbig2_globals(edited, image, budget);
  auto c = jbig2_globals(edited, image, budget);
  ASSERT_TRUE(a && *a && c && *c);
  EXPECT_EQ(***a, (ByteVector{1, 2, 3}));
  EXPECT_NE((*a)->get(), (*c)->get());
  EXPECT_TRUE((*edited.jbig2_globals_cache->lock())->empty());

  // Without JBIG2Globals there are none.
  auto none = jbig2_globals(document, stream_of("<< /Filter /JBIG2Decode >>", {}), budget);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
}

TEST(ImageData, Jbig2GlobalsThatFailToDecode) {
  Document document = Document::create();
  document.set_object(21, 0, Object(stream_of("<< /Filter /DCTDecode >>", ByteVector{1, 2, 3})));
  ImageBudget budget{kLots, 0};
  const auto r = decode_image_data(
      budget, document,
      stream_of("<< /Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 21 0 R >> /Width 64 "
                "/Height 32 >>",
                jbig2_page(test_bitmap())),
      kLots);
  ASSERT_FALSE(r);
  EXPECT_EQ(text(r.error()),
            "stream data could not be decoded: the JBIG2 globals can't be read: unsupported "
            "filter: DCTDecode");
}

ByteVector white_fax(std::uint32_t width, std::uint32_t height) {
  const ByteVector white((width + 7) / 8 * height, 0xFF);
  auto coded = filters::encode_ccitt_g4(white, width, height);
  EXPECT_TRUE(coded);
  return coded ? *coded : ByteVector();
}

TEST(ImageData, FaxImages) {
  const Document document = Document::create();
  const ByteVector coded = white_fax(1728, 1000);
  ImageBudget budget{kLots, 0};
  struct Case {
    std::string_view dictionary;
    std::uint64_t limit;
    std::string outcome;  // the decoded length, or the error
  };
  const Case cases[] = {
      {"<< /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 1728 >> /Width 1728 "
       "/Height 1000 >>",
       kLots, "216000"},
      // The limit cuts the rows: 21600 bytes are 100 rows of 216.
      {"<< /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 1728 >> /Width 1728 "
       "/Height 1000 >>",
       21600, "21600"},
      // No Columns: 1728 is the default.
      {"<< /Filter /CCITTFaxDecode /DecodeParms << /K -1 >> /Width 1728 /Height 1000 >>", kLots,
       "216000"},
      {"<< /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 1728 >> /Width 1700 "
       "/Height 1000 >>",
       kLots, "stream data could not be decoded: a fax image's /Columns aren't its /Width"},
      {"<< /Filter /CCITTFaxDecode /DecodeParms << /K -1 >> /Height 1000 >>", kLots,
       "stream data could not be decoded: a fax image's /Columns aren't its /Width"},
      // Without a valid height no rows are decoded.
      {"<< /Filter /CCITTFaxDecode /DecodeParms << /K -1 >> /Width 1728 /Height -3 >>", kLots,
       "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dictionary);
    auto r = decode_image_data(budget, document, stream_of(c.dictionary, coded), c.limit);
    EXPECT_EQ(r ? std::to_string(r->size()) : text(r.error()), c.outcome);
  }
}

TEST(ImageData, SpentBudgetsRefuseDecodableImagesOnly) {
  const Document document = Document::create();
  ImageBudget budget{0, 0};
  const auto flate = decode_image_data(
      budget, document,
      Stream(make_flate_stream(parse("<< /Width 10 /Height 10 >>").dictionary(), ByteVector(100, 7))),
      kLots);
  ASSERT_FALSE(flate);
  EXPECT_EQ(text(flate.error()), kBudgetSpent);
  EXPECT_EQ(budget.refused, 1u);

  const auto jbig2 = decode_image_data(
      budget, document,
      stream_of("<< /Filter /JBIG2Decode /Width 64 /Height 32 >>", jbig2_page(test_bitmap())),
      kLots);
  ASSERT_FALSE(jbig2);
  EXPECT_EQ(text(jbig2.error()), kBudgetSpent);
  EXPECT_EQ(budget.refused, 2u);

  const auto dct = decode_image_data(
      budget, document, stream_of("<< /Filter /DCTDecode /Width 1 /Height 1 >>", {1}), kLots);
  ASSERT_FALSE(dct);
  EXPECT_EQ(text(dct.error()), "stream data could not be decoded: unsupported filter: DCTDecode");
  EXPECT_EQ(budget.refused, 2u);
}

TEST(ImageData, PixelsAreChargedAfterTheFilters) {
  const Document document = Document::create();
  const Stream image =
      make_flate_stream(parse("<< /Width 100 /Height 100 >>").dictionary(), ByteVector(3750, 9));
  // What the filter service charges by itself.
  std::uint64_t filters_only = kLots;
  auto chain = checked_filter_chain(image);
  ASSERT_TRUE(chain);
  ASSERT_TRUE(filters::decode_stream_charged(*chain, image.raw_bytes(), kLots, filters_only, false));
  ImageBudget budget{kLots, 0};
  const auto r = decode_image_data(budget, document, image, kLots);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->size(), 3750u);
  // min(3750 × 8, 100 × 100) on top.
  EXPECT_EQ(budget.remaining, filters_only - 10000);

  // A charge that does not fit drops the bytes.
  ImageBudget small{kLots - filters_only + 9999, 0};
  const auto refused = decode_image_data(small, document, image, kLots);
  ASSERT_FALSE(refused);
  EXPECT_EQ(text(refused.error()), kBudgetSpent);
  EXPECT_EQ(small.remaining, 0u);
  EXPECT_EQ(small.refused, 1u);
}

TEST(ImageData, PredictedRowsStopAtTheImageHeight) {
  const Document document = Document::create();
  // PNG "none" rows of 3 bytes; the data hold 4 rows, the image only 2.
  const ByteVector rows = {0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12};
  Dictionary dict = parse("<< /DecodeParms << /Predictor 12 /Columns 3 >> /Width 3 /Height 2 "
                          "/BitsPerComponent 8 /ColorSpace /DeviceGray >>")
                        .dictionary();
  const Stream image = make_flate_stream(dict, rows);
  Stream with_parms = image;
  with_parms.dict.set("DecodeParms", parse("<< /Predictor 12 /Columns 3 >>"));
  ImageBudget budget{kLots, 0};
  const auto r = decode_image_data(budget, document, with_parms, kLots);
  ASSERT_TRUE(r) << text(r.error());
  EXPECT_EQ(*r, (ByteVector{1, 2, 3, 4, 5, 6}));
}

TEST(ImageData, DecodeAllowanceGrowsWithTheDocument) {
  const Document file = Document::blank(std::make_shared<const ByteVector>(1048576, ' '));
  EXPECT_EQ(file.decode_allowance().remaining, 25769803776u);
  EXPECT_EQ(file.decode_allowance().refused, 0u);

  Document changed = Document::blank(std::make_shared<const ByteVector>(1048576, ' '));
  changed.set_object(5, 0, Object(stream_of("<< >>", ByteVector(100, 1))));
  changed.set_object(6, 0, parse("<< /Not /AStream >>"));
  EXPECT_EQ(changed.decode_allowance().remaining, 25769803776u + 100 * 8192);
}

}  // namespace
}  // namespace pdfdrell::cos
