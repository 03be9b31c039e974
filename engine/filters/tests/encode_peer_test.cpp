// What we encode, others decode to the same data: every encoder through our
// own filter chain, qpdf's stream decoding, and MuPDF's drawing of our
// bilevel images.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/filters/ccitt.h"
#include "engine/filters/chain.h"
#include "engine/filters/encode.h"
#include "engine/filters/jbig2/encoder.h"
#include "engine/filters/tests/jbig2_test_support.h"
#include "engine/filters/tests/test_util.h"
#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace pdfdrell::filters {
namespace {

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

FilterSpec spec(FilterKind kind, std::int64_t predictor = 1, std::int64_t colors = 1,
                std::int64_t bpc = 8, std::int64_t columns = 1, std::int64_t early_change = 1) {
  return FilterSpec{kind, FilterParams{predictor, colors, bpc, columns, early_change}};
}

// Encodes for a chain in /Filter order: the last filter is applied first.
ByteVector encode_chain(const std::vector<FilterSpec>& chain, ByteSpan data) {
  ByteVector out(data.begin(), data.end());
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    auto encoded = encode_stream(it->kind, it->params, out);
    EXPECT_TRUE(encoded) << encoded.error().message();
    if (!encoded) return {};
    out = std::move(*encoded);
  }
  return out;
}

std::string describe(const std::vector<FilterSpec>& chain) {
  std::string out;
  for (const FilterSpec& s : chain) {
    out += std::string(s.kind.canonical_name()) + " (predictor " + std::to_string(s.params.predictor) +
           ", colors " + std::to_string(s.params.colors) + ", bpc " +
           std::to_string(s.params.bits_per_component) + ", columns " +
           std::to_string(s.params.columns) + ", early change " +
           std::to_string(s.params.early_change) + ") ";
  }
  return out;
}

std::vector<std::vector<FilterSpec>> single_filter_cases(bool every_predictor_layout) {
  std::vector<std::vector<FilterSpec>> cases;
  for (FilterKind kind : {FilterKind::AsciiHex, FilterKind::Ascii85, FilterKind::RunLength}) {
    cases.push_back({spec(kind)});
  }
  for (std::int64_t early : {0, 1}) cases.push_back({spec(FilterKind::Lzw, 1, 1, 8, 1, early)});
  cases.push_back({spec(FilterKind::Flate)});
  const std::vector<std::int64_t> depths =
      every_predictor_layout ? std::vector<std::int64_t>{1, 2, 4, 8, 16}
                             : std::vector<std::int64_t>{1, 8, 16};
  for (std::int64_t predictor : {2, 10, 11, 12, 13, 14, 15}) {
    for (std::int64_t bpc : depths) {
      for (std::int64_t colors : {1, 3}) {
        for (FilterKind kind : {FilterKind::Flate, FilterKind::Lzw}) {
          if (!every_predictor_layout && kind == FilterKind::Lzw && colors == 3) continue;
          for (std::int64_t early : kind == FilterKind::Lzw ? std::vector<std::int64_t>{0, 1}
                                                            : std::vector<std::int64_t>{1}) {
            cases.push_back({spec(kind, predictor, colors, bpc, 5, early)});
          }
        }
      }
    }
  }
  return cases;
}

const std::vector<std::vector<FilterSpec>> kChains = {
    {spec(FilterKind::Ascii85), spec(FilterKind::Flate, 12, 3, 8, 5)},
    {spec(FilterKind::AsciiHex), spec(FilterKind::Lzw, 1, 1, 8, 1, 0), spec(FilterKind::RunLength)},
    {spec(FilterKind::RunLength), spec(FilterKind::Ascii85), spec(FilterKind::AsciiHex),
     spec(FilterKind::Flate)},
    {spec(FilterKind::Flate), spec(FilterKind::Flate, 2, 1, 4, 7)},
    {spec(FilterKind::Ascii85), spec(FilterKind::Lzw, 15, 1, 16, 3, 1)},
};

std::vector<ByteVector> inputs() {
  ByteVector runs;
  for (int i = 0; i < 3000; ++i) runs.push_back(static_cast<std::uint8_t>((i / 9) % 3));
  return {ByteVector{}, ByteVector{0x42}, testing::noise(1500, 21), runs};
}

TEST(EncodeRoundTrip, EveryEncoderAndParameterDecodesThroughTheChain) {
  std::vector<std::vector<FilterSpec>> cases = single_filter_cases(true);
  cases.insert(cases.end(), kChains.begin(), kChains.end());
  for (const auto& chain : cases) {
    SCOPED_TRACE(describe(chain));
    for (const ByteVector& data : inputs()) {
      SCOPED_TRACE(data.size());
      const ByteVector encoded = encode_chain(chain, data);
      auto decoded = decode_stream_complete(chain, encoded, kNoLimit);
      ASSERT_TRUE(decoded) << decoded.error().message();
      EXPECT_EQ(*decoded, data);
    }
  }
}

// /DecodeParms for one entry, or null.
std::string decode_parms(const FilterSpec& s) {
  const FilterParams& p = s.params;
  std::string out;
  if (p.predictor != 1) {
    out += "/Predictor " + std::to_string(p.predictor) + " /Colors " + std::to_string(p.colors) +
           " /BitsPerComponent " + std::to_string(p.bits_per_component) + " /Columns " +
           std::to_string(p.columns) + " ";
  }
  if (s.kind == FilterKind::Lzw && p.early_change != 1) {
    out += "/EarlyChange " + std::to_string(p.early_change) + " ";
  }
  return out.empty() ? "null" : "<< " + out + ">>";
}

std::string stream_entries(const std::vector<FilterSpec>& chain) {
  std::string filters, parms;
  for (const FilterSpec& s : chain) {
    filters += "/" + std::string(s.kind.canonical_name()) + " ";
    parms += decode_parms(s) + " ";
  }
  return "/Filter [" + filters + "] /DecodeParms [" + parms + "]";
}

// Image rows as a writer has them: the bits that pad a row of TIFF-predicted
// samples to a whole byte are zero (decoders give them as zero, whatever the
// encoder was handed there).
ByteVector with_zero_row_padding(const std::vector<FilterSpec>& chain, ByteVector data) {
  for (const FilterSpec& s : chain) {
    const FilterParams& p = s.params;
    const std::uint64_t bits = static_cast<std::uint64_t>(p.colors * p.bits_per_component * p.columns);
    if (p.predictor != 2 || bits % 8 == 0) continue;
    const std::size_t row = static_cast<std::size_t>((bits + 7) / 8);
    const auto keep = static_cast<std::uint8_t>(0xFF << (8 - bits % 8));
    for (std::size_t end = row; end <= data.size(); end += row) data[end - 1] &= keep;
  }
  return data;
}

TEST(EncodePeer, QpdfDecodesWhatWeEncode) {
  if (!pdfdrell::testing::peer_available("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  std::vector<std::vector<FilterSpec>> cases = single_filter_cases(false);
  cases.insert(cases.end(), kChains.begin(), kChains.end());

  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  std::vector<ByteVector> data;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    data.push_back(with_zero_row_padding(cases[i], inputs()[2]));
    const ByteVector encoded = encode_chain(cases[i], data[i]);
    b.stream(static_cast<std::uint32_t>(i + 3), stream_entries(cases[i]), as_chars(encoded));
  }
  b.trailer("/Root 1 0 R");
  pdfdrell::testing::TempDir dir;
  const auto file = dir / "encoded.pdf";
  pdfdrell::testing::write_file(file, b.build());

  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(describe(cases[i]));
    const auto shown = pdfdrell::testing::run_peer(
        {"qpdf", "--show-object=" + std::to_string(i + 3), "--filtered-stream-data",
         file.string()});
    ASSERT_EQ(shown.exit_code, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    EXPECT_TRUE(shown.out == as_chars(data[i])) << "qpdf decoded " << shown.out.size() << " bytes";
  }
}

// MuPDF's grey rendering of page 1 at 72 dpi, without anti-aliasing: one byte
// per pixel.
std::optional<std::vector<std::uint8_t>> draw_page(const std::filesystem::path& pdf,
                                                   std::uint32_t width, std::uint32_t height) {
  const auto out = pdf.parent_path() / "page.pgm";
  const auto drawn = pdfdrell::testing::run_peer(
      {"mutool", "draw", "-q", "-r", "72", "-A", "0", "-c", "gray", "-o", out.string(),
       pdf.string(), "1"});
  EXPECT_EQ(drawn.exit_code, 0) << drawn.err;
  const std::string pgm = pdfdrell::testing::read_file(out);
  const std::string header = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  EXPECT_TRUE(pgm.starts_with(header)) << pgm.substr(0, 20);
  if (!pgm.starts_with(header) || pgm.size() != header.size() + std::size_t{width} * height) {
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(pgm.begin() + static_cast<std::ptrdiff_t>(header.size()),
                                   pgm.end());
}

// One page exactly the image's size showing it as a 1-bit DeviceGray image.
std::string image_page(const BilevelImage& image, std::string_view filter_entries,
                       ByteSpan data, std::optional<ByteSpan> globals) {
  const std::string w = std::to_string(image.width), h = std::to_string(image.height);
  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h +
                  "] /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>");
  b.stream(4, "", "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q");
  b.stream(5, "/Type /XObject /Subtype /Image /Width " + w + " /Height " + h +
                  " /ColorSpace /DeviceGray /BitsPerComponent 1 " + std::string(filter_entries),
           as_chars(data));
  if (globals) b.stream(6, "", as_chars(*globals));
  b.trailer("/Root 1 0 R");
  return b.build();
}

void expect_drawn_exactly(const BilevelImage& image, const std::string& pdf) {
  pdfdrell::testing::TempDir dir;
  const auto file = dir / "image.pdf";
  pdfdrell::testing::write_file(file, pdf);
  const auto pixels = draw_page(file, image.width, image.height);
  ASSERT_TRUE(pixels);
  const std::size_t stride = (image.width + 7) / 8;
  std::size_t wrong = 0;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const bool white = (image.data[y * stride + x / 8] >> (7 - x % 8)) & 1;
      wrong += (*pixels)[std::size_t{y} * image.width + x] != (white ? 255 : 0);
    }
  }
  EXPECT_EQ(wrong, 0u) << "pixels drawn differently";
}

std::vector<testing::TestImage> bilevel_images() {
  return {testing::random_image(37, 23, 0.4, 5), testing::random_image(300, 41, 0.1, 6),
          testing::text_page(256, 96, 12, 7), testing::white_image(9, 1)};
}

TEST(EncodePeer, MutoolDrawsOurGroup4ImagesExactly) {
  if (!pdfdrell::testing::peer_available("mutool")) GTEST_SKIP() << "mutool is not installed";
  for (const testing::TestImage& t : bilevel_images()) {
    const BilevelImage image = t.image();
    SCOPED_TRACE(std::to_string(image.width) + "x" + std::to_string(image.height));
    auto coded = encode_ccitt_g4(image.data, image.width, image.height);
    ASSERT_TRUE(coded);
    const std::string parms = "/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns " +
                              std::to_string(image.width) + " /Rows " +
                              std::to_string(image.height) + " >>";
    expect_drawn_exactly(image, image_page(image, parms, *coded, std::nullopt));
  }
}

TEST(EncodePeer, MutoolDrawsOurJbig2ImagesExactly) {
  if (!pdfdrell::testing::peer_available("mutool")) GTEST_SKIP() << "mutool is not installed";
  const std::vector<testing::TestImage> images = bilevel_images();
  for (const testing::TestImage& t : images) {
    const BilevelImage image = t.image();
    SCOPED_TRACE(std::to_string(image.width) + "x" + std::to_string(image.height));
    auto coded = encode_jbig2_generic(image);
    ASSERT_TRUE(coded);
    expect_drawn_exactly(image, image_page(image, "/Filter /JBIG2Decode", *coded, std::nullopt));
  }

  // Two pages of text sharing their glyphs through a JBIG2Globals stream.
  const testing::TestImage a = testing::text_page(256, 96, 10, 8);
  const testing::TestImage b = testing::text_page(256, 96, 10, 8);
  const std::vector<BilevelImage> pair = {a.image(), b.image()};
  auto shared = encode_jbig2_with_globals(pair);
  ASSERT_TRUE(shared);
  ASSERT_TRUE(shared->has_value()) << "no shared dictionary for two pages of the same glyphs";
  const Jbig2SharedEncoding& encoding = **shared;
  for (std::size_t i = 0; i < pair.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(encoding.pages[i]);
    expect_drawn_exactly(pair[i], image_page(pair[i],
                                             "/Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 6 0 R >>",
                                             *encoding.pages[i], ByteSpan(encoding.globals)));
  }
}

}  // namespace
}  // namespace pdfdrell::filters
