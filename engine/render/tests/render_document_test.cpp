#include "engine/render/render_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/render/page_text.h"
#include "engine/render/tests/fixtures.h"
#include "engine/render/tests/png_support.h"
#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace pdfdrell::render {
namespace {

using testing::make_pdf;
using testing::PageSpec;
using testing::shared_bytes;

RenderRequest image(std::uint64_t page, float scale) {
  RenderRequest r;
  r.page = page;
  r.scale = scale;
  return r;
}

// The colour of pixel (x, y) as r, g, b, a bytes.
std::array<std::uint8_t, 4> pixel(const RenderResult& r, std::uint32_t x, std::uint32_t y) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&r.pixels[std::size_t{y} * r.width + x]);
  return {p[0], p[1], p[2], p[3]};
}

bool all_white(const RenderResult& r) {
  for (std::uint32_t px : r.pixels) {
    if (px != 0xFFFFFFFFu) return false;
  }
  return true;
}

TEST(RenderDocument, UnparsableDocumentAnswersEveryCall) {
  RenderDocument doc = RenderDocument::open(shared_bytes("not a pdf at all"), {});
  EXPECT_FALSE(doc.parsed());
  const RenderResult r = doc.render_page(image(0, 1));
  EXPECT_EQ(r.error, "the document could not be parsed");
  EXPECT_TRUE(r.pixels.empty());
  EXPECT_TRUE(r.warnings.empty());
  auto text = doc.visit_page_text(0);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), "the document could not be parsed");
}

TEST(RenderDocument, DrawsThePageInOurFrame) {
  // A blue rectangle 10..60 x 10..40 on a 200 x 100 page; at scale 2 the
  // pixmap is 400 x 200 and y runs down from the top.
  RenderDocument doc = RenderDocument::open(shared_bytes(make_pdf({PageSpec{}})), {});
  const RenderResult r = doc.render_page(image(0, 2));
  ASSERT_FALSE(r.error) << *r.error;
  ASSERT_EQ(r.width, 400u);
  ASSERT_EQ(r.height, 200u);
  EXPECT_EQ(pixel(r, 60, 150), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
  EXPECT_EQ(pixel(r, 60, 50), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
  EXPECT_EQ(r.request, image(0, 2));
}

TEST(RenderDocument, PageGeometryRules) {
  struct Case {
    std::string_view name;
    std::string entries;
    std::uint32_t width, height;  // pixels at scale 1
    bool blank;
  };
  const Case cases[] = {
      {"rotate 90 swaps", "/MediaBox [0 0 200 100] /Rotate 90", 100, 200, false},
      {"rotate 45 stays upright", "/MediaBox [0 0 200 100] /Rotate 45", 200, 100, false},
      {"rotate -270 is 90", "/MediaBox [0 0 200 100] /Rotate -270", 100, 200, false},
      {"crop box outside the media box", "/MediaBox [0 0 200 100] /CropBox [500 500 600 600]",
       612, 792, true},
      {"crop box outside, rotated", "/MediaBox [0 0 200 100] /CropBox [500 500 600 600] /Rotate 90",
       792, 612, true},
      {"user unit 2", "/MediaBox [0 0 200 100] /UserUnit 2", 400, 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderDocument doc =
        RenderDocument::open(shared_bytes(make_pdf({PageSpec{c.entries, PageSpec{}.content}})), {});
    const RenderResult r = doc.render_page(image(0, 1));
    ASSERT_FALSE(r.error) << *r.error;
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.height, c.height);
    EXPECT_EQ(all_white(r), c.blank);
  }
}

TEST(RenderDocument, Rotate45DrawsLikeAnUnrotatedPage) {
  RenderDocument upright = RenderDocument::open(shared_bytes(make_pdf({PageSpec{}})), {});
  RenderDocument tilted = RenderDocument::open(
      shared_bytes(make_pdf({PageSpec{"/MediaBox [0 0 200 100] /Rotate 45", PageSpec{}.content}})),
      {});
  const RenderResult a = upright.render_page(image(0, 2));
  const RenderResult b = tilted.render_page(image(0, 2));
  EXPECT_EQ(a.pixels, b.pixels);
}

TEST(RenderDocument, UserUnitScalesTheDrawing) {
  // The rectangle lands twice as large and twice as far from the corner.
  RenderDocument doc = RenderDocument::open(
      shared_bytes(make_pdf({PageSpec{"/MediaBox [0 0 200 100] /UserUnit 2", PageSpec{}.content}})),
      {});
  const RenderResult r = doc.render_page(image(0, 1));
  ASSERT_FALSE(r.error);
  EXPECT_EQ(pixel(r, 25, 170)[2], 255);  // (12.5, 15) in page units: inside
  EXPECT_EQ(pixel(r, 25, 170)[0], 0);
  EXPECT_EQ(pixel(r, 125, 170)[0], 255);  // (62.5, 15): outside, white
}

TEST(RenderDocument, LimitsAndTheirTexts) {
  const std::string pdf = make_pdf({PageSpec{}, PageSpec{"/MediaBox [0 0 100 50] /UserUnit -1", ""}});
  RenderOptions strict;
  strict.enforce_scale_limit = true;
  RenderDocument doc = RenderDocument::open(shared_bytes(pdf), strict);
  EXPECT_EQ(doc.render_page(image(5, 1)).error, "page 6 does not exist");
  EXPECT_EQ(doc.render_page(image(0, 100)).error,
            "requested page 1 raster scale 100 exceeds renderer limits (maximum scale 40.96)");
  EXPECT_EQ(doc.render_page(image(0, 0)).error,
            "requested page 1 raster scale 0 exceeds renderer limits (maximum scale 40.96)");
  EXPECT_EQ(doc.render_page(image(1, 1)).error,
            "page 2 has an empty or invalid page box (-100\u00d7-50 pt)");

  RenderDocument lenient = RenderDocument::open(shared_bytes(pdf), {});
  const RenderResult reduced = lenient.render_page(image(0, 100));
  ASSERT_FALSE(reduced.error);
  EXPECT_EQ(reduced.width, 8192u);
  EXPECT_EQ(reduced.height, 4096u);

  RenderRequest tile = image(0, 1000);
  tile.tile = TileRect{10, 20, 0, 5000};
  const RenderResult t = lenient.render_page(tile);
  ASSERT_FALSE(t.error);
  EXPECT_EQ(t.width, 1u);
  EXPECT_EQ(t.height, 4096u);
}

TEST(RenderDocument, TileIsTheSameRegionOfTheWholePage) {
  RenderDocument doc = RenderDocument::open(shared_bytes(make_pdf({PageSpec{}})), {});
  const RenderResult whole = doc.render_page(image(0, 2));
  // The second and third tiles reuse the first one's recording.
  for (const TileRect t : {TileRect{100, 120, 64, 48}, TileRect{0, 150, 64, 50},
                           TileRect{390, 190, 64, 48}}) {
    SCOPED_TRACE(t.x);
    RenderRequest req = image(0, 2);
    req.tile = t;
    const RenderResult tile = doc.render_page(req);
    ASSERT_FALSE(tile.error);
    ASSERT_EQ(tile.width, t.width);
    for (std::uint32_t y = 0; y < t.height; ++y) {
      for (std::uint32_t x = 0; x < t.width; ++x) {
        const std::uint32_t wx = t.x + x, wy = t.y + y;
        const std::uint32_t expected =
            wx < whole.width && wy < whole.height ? whole.pixels[wy * whole.width + wx] : 0xFFFFFFFFu;
        ASSERT_EQ(tile.pixels[y * t.width + x], expected) << x << "," << y;
      }
    }
  }
}

TEST(RenderDocument, BackgroundFollowsOptions) {
  RenderOptions reading;
  reading.reading_colors = ReadingParams{{255, 255, 0}, {0, 0, 0}, false, true};
  RenderOptions clear;
  clear.transparent_background = true;
  const std::string pdf = make_pdf({PageSpec{"/MediaBox [0 0 20 20]", ""}});
  RenderDocument dark = RenderDocument::open(shared_bytes(pdf), reading);
  EXPECT_EQ(pixel(dark.render_page(image(0, 1)), 5, 5), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
  RenderRequest print = image(0, 1);
  print.render_options = kPrintRequestBit;
  EXPECT_EQ(pixel(dark.render_page(print), 5, 5),
            (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
  RenderDocument transparent = RenderDocument::open(shared_bytes(pdf), clear);
  EXPECT_EQ(pixel(transparent.render_page(image(0, 1)), 5, 5),
            (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

// A page tree whose /Count promises a page its /Kids do not hold: MuPDF
// throws out of the page load.
std::string missing_page_pdf() {
  std::string pdf = make_pdf({PageSpec{}, PageSpec{}});
  return pdfdrell::testing::replace_once(pdf, "/Count 2", "/Count 3");
}

TEST(RenderDocument, CrashedPageIsAnsweredAndTheNextPageRendersOnAFreshParse) {
  RenderDocument doc = RenderDocument::open(shared_bytes(missing_page_pdf()), {});
  ASSERT_EQ(doc.page_count(), 3u);
  const RenderResult crashed = doc.render_page(image(2, 1));
  ASSERT_TRUE(crashed.error);
  EXPECT_TRUE(crashed.error->starts_with("renderer crashed on page 3: ")) << *crashed.error;
  const RenderResult next = doc.render_page(image(1, 1));
  EXPECT_FALSE(next.error);
  EXPECT_EQ(next.width, 200u);
}

TEST(RenderDocument, AllocationBudgetStopsAHugePage) {
  // A 4000 x 4000 image whose samples need far more than the budget.
  PageSpec spec{"/MediaBox [0 0 100 100]",
                "q 100 0 0 100 0 0 cm BI /W 4000 /H 4000 /BPC 8 /CS /RGB /F /AHx ID 00 > EI Q"};
  RenderOptions tight;
  tight.decode_limit = 4u << 20;
  RenderDocument doc = RenderDocument::open(shared_bytes(make_pdf({spec})), tight);
  const RenderResult r = doc.render_page(image(0, 1));
  // Either MuPDF gives the image up with a warning or the page fails; it
  // never takes the memory.
  if (r.error) {
    EXPECT_EQ(*r.error, "renderer crashed on page 1: out of memory");
  } else {
    EXPECT_FALSE(r.warnings.empty());
  }
}

TEST(RenderDocument, TextKindAnswersThePageText) {
  RenderDocument doc = RenderDocument::open(
      shared_bytes(make_pdf({PageSpec{"/MediaBox [0 0 200 100]", "BT /F1 12 Tf 10 50 Td (Hi there) Tj ET"}})), {});
  RenderRequest text = image(0, 1);
  text.kind = RenderKind::Text;
  const RenderResult r = doc.render_page(text);
  ASSERT_FALSE(r.error) << *r.error;
  ASSERT_TRUE(r.text);
  EXPECT_EQ(r.text->text(), "Hi there");
  EXPECT_TRUE(r.pixels.empty());
  text.page = 4;
  EXPECT_EQ(doc.render_page(text).error, "page 5 does not exist");
}

// Pixel parity with mutool wherever our page frame is MuPDF's.
TEST(RenderDocument, MatchesMutoolAtScale2) {
  if (!pdfdrell::testing::peer_available("mutool")) GTEST_SKIP() << "mutool missing";
  pdfdrell::testing::TempDir dir;
  std::vector<std::filesystem::path> files;
  const auto written = dir / "written.pdf";
  pdfdrell::testing::write_file(
      written,
      make_pdf({PageSpec{"/MediaBox [0 0 300 200]",
                         "BT /F1 24 Tf 20 150 Td (Hello, parity) Tj ET 1 0 0 RG 4 w 20 20 m 280 "
                         "120 l S 0 1 0 rg 150 100 m 190 100 190 140 150 140 c f"},
                PageSpec{"/MediaBox [0 0 300 200] /CropBox [10 20 250 180] /Rotate 90",
                         "BT /F1 18 Tf 30 100 Td (Turned page) Tj ET 0.5 g 40 40 100 50 re f"},
                PageSpec{"/MediaBox [-50 -50 250 150] /Rotate 270",
                         "q 0 0 1 rg 0 0 m 100 100 l 200 0 l h f Q BT /F1 12 Tf 0 0 Td (Origin) "
                         "Tj ET"}}));
  files.push_back(written);
  const auto data = std::filesystem::path(PDFDRELL_TESTDATA);
  for (const char* name : {"pdfium/rotated_text.pdf", "pdfium/text_render_mode.pdf",
                           "pdfium/embedded_images.pdf", "pdfium/annotation_stamp_with_ap.pdf",
                           "pdfium/clip_path.pdf", "pdfium/dashed_lines.pdf",
                           "pdfium/many_rectangles.pdf", "pdfium/vertical_text.pdf"}) {
    if (std::filesystem::exists(data / name)) files.push_back(data / name);
  }
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    RenderDocument doc = RenderDocument::open(testing::read_bytes(file.string()), {});
    ASSERT_TRUE(doc.parsed());
    for (std::size_t page = 0; page < std::min<std::size_t>(doc.page_count(), 3); ++page) {
      SCOPED_TRACE(page);
      const RenderResult ours = doc.render_page(image(page, 2));
      ASSERT_FALSE(ours.error) << *ours.error;
      const auto theirs = testing::mutool_page(file, page, 144);
      ASSERT_TRUE(theirs);
      EXPECT_LE(testing::max_difference(testing::over_white(ours), *theirs), 1);
    }
  }
}

}  // namespace
}  // namespace pdfdrell::render

namespace pdfdrell::render {
namespace {

// Reading colours: text, and line art when asked, in the reader's colours;
// near-white fills become the background.
TEST(RenderDocument, ReadingColoursRecolourTextAndLineArt) {
  const std::string pdf = make_pdf({PageSpec{
      "/MediaBox [0 0 300 100]",
      "1 g 0 0 100 100 re f 0 g 100 0 100 100 re f 1 0 0 rg 200 0 100 50 re f "
      "0 g BT /F1 40 Tf 210 60 Td (Hi) Tj ET"}});
  auto bytes = shared_bytes(pdf);
  struct Case {
    std::string_view name;
    ReadingParams params;
    std::array<std::uint8_t, 4> white_box, black_box, red_box;
  };
  using Px = std::array<std::uint8_t, 4>;
  const Case cases[] = {
      {"white on black", {{255, 255, 255}, {0, 0, 0}, false, true},
       Px{0, 0, 0, 255}, Px{255, 255, 255, 255}, Px{255, 255, 255, 255}},
      {"only black", {{255, 255, 0}, {0, 0, 0}, true, true},
       Px{0, 0, 0, 255}, Px{255, 255, 0, 255}, Px{255, 0, 0, 255}},
      {"text only", {{255, 255, 0}, {0, 0, 0}, false, false},
       Px{255, 255, 255, 255}, Px{0, 0, 0, 255}, Px{255, 0, 0, 255}},
  };
  auto count = [](const RenderResult& r, Px colour) {
    return std::count_if(r.pixels.begin(), r.pixels.end(), [&](std::uint32_t p) {
      return std::memcmp(&p, colour.data(), 4) == 0;
    });
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderOptions options;
    options.reading_colors = c.params;
    RenderDocument doc = RenderDocument::open(bytes, options);
    const RenderResult r = doc.render_page(image(0, 1));
    ASSERT_FALSE(r.error);
    EXPECT_EQ(pixel(r, 50, 50), c.white_box);
    EXPECT_EQ(pixel(r, 150, 50), c.black_box);
    EXPECT_EQ(pixel(r, 250, 75), c.red_box);
    // The text "Hi" stands on the page's background colour in the text colour.
    Px text{c.params.text[0], c.params.text[1], c.params.text[2], 255};
    EXPECT_GT(count(r, text) - (c.params.line_art && c.black_box == text ? 100 * 100 : 0) -
                  (c.red_box == text ? 100 * 50 : 0),
              100);

    RenderRequest print = image(0, 1);
    print.render_options = kPrintRequestBit;
    const RenderResult printed = doc.render_page(print);
    EXPECT_EQ(pixel(printed, 150, 50), (Px{0, 0, 0, 255}));
  }
}

}  // namespace
}  // namespace pdfdrell::render
