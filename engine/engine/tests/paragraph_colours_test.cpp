// The colours an "Edit text" reads from the rendered page around a paragraph.
#include "engine/engine/paragraph_colours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/engine/engine.h"
#include "engine/engine/tests/fake_dispatcher.h"
#include "engine/engine/tests/fixtures.h"
#include "tools/testing/pdf_builder.h"

namespace pdfdrell::engine {
namespace {

using testing::shared_bytes;

// A 300 x 200 page filled pale yellow (1 1 0.8) with "Hello" in dark blue
// (0 0 0.5) Helvetica-Bold 40 at (20, 100); `page_extra` goes into the page.
std::string coloured_text_pdf(std::string_view page_extra = "") {
  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 4 "
              "0 R >> >> /Contents 5 0 R " + std::string(page_extra) + " >>");
  b.object(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>");
  b.stream(5, "", "1 1 0.8 rg 0 0 300 200 re f 0 0 0.5 rg BT /F1 40 Tf 20 100 Td (Hello) Tj ET");
  b.trailer("/Root 1 0 R");
  return b.build();
}

// The glyphs' box: from the baseline's descent to the cap height.
const OpRect kHelloBox{20, 98, 125, 130};

Engine test_engine() {
  Engine e;
  e.set_inline_rendering(true);
  return e;
}

void expect_near(const ColourSample& got, const ColourSample& want, double tolerance) {
  EXPECT_NEAR(got.red, want.red, tolerance);
  EXPECT_NEAR(got.green, want.green, tolerance);
  EXPECT_NEAR(got.blue, want.blue, tolerance);
}

const ColourSample kPaleYellow{1, 1, 204 / 255.0};
const ColourSample kDarkBlue{0, 0, 0.5};

TEST(ParagraphColours, TextAndBackgroundComeFromTheRenderedPage) {
  // The same text on an upright page and on pages turned a quarter and a
  // half: the box is turned with the page before it is rendered.
  for (const std::string_view rotate : {"", "/Rotate 90", "/Rotate 180", "/Rotate 270"}) {
    SCOPED_TRACE(std::string(rotate));
    Engine e = test_engine();
    const auto id = *e.open_bytes("c.pdf", std::nullopt, shared_bytes(coloured_text_pdf(rotate)),
                                  std::nullopt);
    const std::vector<PageColourRequest> requests{{0, kHelloBox}};
    const std::vector<ChosenColours> chosen = paragraph_colours(*e.find(id), requests);
    ASSERT_EQ(chosen.size(), 1u);
    expect_near(chosen[0].background, kPaleYellow, 0.005);
    // The darkest eighth inside the box are the glyphs' own pixels.
    expect_near(chosen[0].text, kDarkBlue, 0.05);
  }
}

TEST(ParagraphColours, ReadingColoursAreNotThePagesColours) {
  Engine e = test_engine();
  const auto id =
      *e.open_bytes("c.pdf", std::nullopt, shared_bytes(coloured_text_pdf()), std::nullopt);
  ASSERT_TRUE(e.set_reading_params(id, render::ReadingParams{{255, 255, 255}, {0, 0, 0}, false, true}));
  const std::vector<PageColourRequest> requests{{0, kHelloBox}};
  const std::vector<ChosenColours> chosen = paragraph_colours(*e.find(id), requests);
  expect_near(chosen[0].background, kPaleYellow, 0.005);
  expect_near(chosen[0].text, kDarkBlue, 0.05);
}

TEST(ParagraphColours, NothingToSampleGivesTheDefaults) {
  Engine e = test_engine();
  const auto id =
      *e.open_bytes("c.pdf", std::nullopt, shared_bytes(coloured_text_pdf()), std::nullopt);
  const double nan = std::nan("");
  const std::vector<PageColourRequest> requests{
      {0, OpRect{400, 300, 500, 350}},  // beside the page
      {0, OpRect{nan, 0, 10, 10}},
      {7, kHelloBox},                   // no such page
  };
  for (const ChosenColours& c : paragraph_colours(*e.find(id), requests)) {
    EXPECT_EQ(c.background, (ColourSample{1, 1, 1}));
    EXPECT_EQ(c.text, (ColourSample{0, 0, 0}));
  }
}

render::PageInfo page(float w, float h, std::int16_t rotation = 0) {
  render::PageInfo info;
  info.crop_box = {0, 0, w, h};
  info.width = rotation % 180 ? h : w;
  info.height = rotation % 180 ? w : h;
  info.rotation = rotation;
  return info;
}

TEST(ParagraphColours, RegionIsTheGrownBoxCutToThePage) {
  // 3 pixels a point; 4 points of page around the box on each side.
  auto r = colour_sample_region(page(300, 200), OpRect{20, 100, 120, 130});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->scale, 3.0f);
  EXPECT_EQ(r->tile, (render::TileRect{48, 198, 324, 114}));
  EXPECT_DOUBLE_EQ(r->top, 70);
  EXPECT_DOUBLE_EQ(r->bottom, 100);

  // At the page's corner the growth stops at the page.
  r = colour_sample_region(page(300, 200), OpRect{0, 190, 10, 200});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->tile, (render::TileRect{0, 0, 42, 42}));

  // Turned a quarter: the box's top-left in PDF space ends at the view's top-right.
  r = colour_sample_region(page(300, 200, 90), OpRect{0, 190, 10, 200});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->tile, (render::TileRect{558, 0, 42, 42}));

  EXPECT_FALSE(colour_sample_region(page(300, 200), OpRect{310, 0, 400, 50}));
  EXPECT_FALSE(colour_sample_region(page(300, 200), OpRect{0, 0, INFINITY, 50}));
}

TEST(ParagraphColours, LargeRegionsAreDrawnWithFewerPixels) {
  struct Case {
    render::PageInfo info;
    OpRect box;
  };
  const Case cases[] = {
      {page(2000, 2000), OpRect{0, 0, 2000, 2000}},  // square: the pixel budget decides
      {page(14400, 200), OpRect{0, 50, 14400, 60}},  // long and thin: the tile's side decides
  };
  for (const Case& c : cases) {
    const auto r = colour_sample_region(c.info, c.box);
    ASSERT_TRUE(r);
    EXPECT_LT(r->scale, 3.0f);
    EXPECT_LE(std::uint64_t{r->tile.width} * r->tile.height, kMaxColourSamplePixels);
    EXPECT_LE(r->tile.width, render::kMaxTileSide);
    EXPECT_LE(r->tile.height, render::kMaxTileSide);
  }
}

TEST(ParagraphColours, PixelsNearTheBoxEdgeAreLeftOut) {
  // A 20 x 20 point box (margin 2 points) in a region drawn at 1 pixel a
  // point: the pixel rows 1 point outside the box are in neither list.
  ColourSampleRegion region;
  region.scale = 1;
  region.tile = {0, 0, 30, 30};
  region.left = region.top = 5;
  region.right = region.bottom = 25;
  std::vector<std::uint32_t> pixels(30 * 30, 0xff0000ffu);
  const ParagraphColourSamples s = sort_colour_samples(region, pixels, 30, 30);
  // Centres 5.5 to 24.5 inside: 20 x 20. Around: farther than 2 points,
  // i.e. centres below 3 or above 27 on either axis (rows and columns 0-2
  // and 27-29), less the corners' pixels within 2 points diagonally.
  EXPECT_EQ(s.inside.size(), 400u);
  std::size_t around = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      const double dx = std::max({5 - cx, 0.0, cx - 25}), dy = std::max({5 - cy, 0.0, cy - 25});
      if (std::hypot(dx, dy) > 2) ++around;
    }
  }
  EXPECT_EQ(s.around.size(), around);
  EXPECT_LT(s.inside.size() + s.around.size(), 900u);
  EXPECT_EQ(s.inside.front(), (ColourSample{1, 0, 0}));
  // A buffer smaller than the tile gives nothing rather than reading past it.
  EXPECT_TRUE(sort_colour_samples(region, std::vector<std::uint32_t>(10), 30, 30).inside.empty());
}

TEST(ParagraphColours, BatchHandsTheColoursToTheOperation) {
  Engine e = test_engine();
  auto dispatcher = std::make_shared<testing::FakeDispatcher>();
  dispatcher->colour_box = kHelloBox;
  e.set_dispatcher(dispatcher);
  const auto id =
      *e.open_bytes("c.pdf", std::nullopt, shared_bytes(coloured_text_pdf()), std::nullopt);
  ASSERT_TRUE(e.apply_batch(id, EditOp(ops::SetDocumentInfo{"page-colours", "1"})));
  ASSERT_EQ(dispatcher->received_colours.size(), 1u);
  expect_near(dispatcher->received_colours[0].background, kPaleYellow, 0.005);
  expect_near(dispatcher->received_colours[0].text, kDarkBlue, 0.05);

  // Other operations ask for nothing and get nothing.
  dispatcher->received_colours.clear();
  ASSERT_TRUE(e.apply_batch(id, EditOp(ops::SetDocumentInfo{"Other", "1"})));
  EXPECT_TRUE(dispatcher->received_colours.empty());
}

}  // namespace
}  // namespace pdfdrell::engine
