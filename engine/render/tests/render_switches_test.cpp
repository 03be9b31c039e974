// What the render options switch in the interpreter: layer visibility,
// comments left out, and the font resolver asked for CJK fonts that a
// document does not embed.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/render/detail/mupdf/interpreter.h"
#include "engine/render/render_document.h"
#include "tools/testing/pdf_builder.h"

namespace pdfdrell::render {
namespace {

std::shared_ptr<const ByteVector> bytes_of(const std::string& text) {
  return std::make_shared<const ByteVector>(text.begin(), text.end());
}

// A 100 x 100 page: a red square in layer 10 (shown by default), a blue
// square in layer 11 (hidden by default), a green square outside layers, a
// square comment with a yellow appearance, and a check-box widget whose
// appearance is black.
std::string layered_page() {
  testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [10 0 R 11 0 R] "
              "/D << /OFF [11 0 R] >> >> /AcroForm << /Fields [30 0 R] >> >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R "
              "/Resources << /Properties << /L1 10 0 R /L2 11 0 R >> >> /Annots [20 0 R 30 0 R] >>");
  b.stream(4, "",
           "/OC /L1 BDC 1 0 0 rg 0 80 20 20 re f EMC "
           "/OC /L2 BDC 0 0 1 rg 40 80 20 20 re f EMC "
           "0 1 0 rg 80 80 20 20 re f");
  b.object(10, "<< /Type /OCG /Name (Red) >>");
  b.object(11, "<< /Type /OCG /Name (Blue) >>");
  b.object(20, "<< /Type /Annot /Subtype /Square /Rect [0 0 20 20] /AP << /N 21 0 R >> >>");
  b.stream(21, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "1 1 0 rg 0 0 20 20 re f");
  b.object(30, "<< /Type /Annot /Subtype /Widget /FT /Btn /T (box) /Rect [80 0 100 20] /AS /On "
               "/AP << /N << /On 31 0 R >> >> >>");
  b.stream(31, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "0 0 0 rg 0 0 20 20 re f");
  b.trailer("/Root 1 0 R");
  return b.build();
}

// r, g, b of the pixel at (x, y) from the top-left, over white.
std::array<int, 3> colour_at(const RenderResult& r, std::uint32_t x, std::uint32_t y) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&r.pixels[std::size_t{y} * r.width + x]);
  return {p[0] + 255 - p[3], p[1] + 255 - p[3], p[2] + 255 - p[3]};
}

RenderResult draw(RenderOptions options) {
  RenderDocument doc = RenderDocument::open(bytes_of(layered_page()), std::move(options));
  RenderRequest request;
  request.scale = 1;
  return doc.render_page(request);
}

constexpr std::array<int, 3> kWhite{255, 255, 255};

TEST(RenderSwitches, LayersFollowTheDefaultConfigurationOrTheHiddenList) {
  struct Case {
    const char* what;
    std::optional<std::vector<cos::ObjectId>> hidden;
    bool red, blue;
  };
  const Case cases[] = {
      {"default configuration", std::nullopt, true, false},
      {"red hidden, blue shown", std::vector<cos::ObjectId>{{10, 0}}, false, true},
      {"nothing hidden", std::vector<cos::ObjectId>{}, true, true},
      {"both hidden", std::vector<cos::ObjectId>{{10, 0}, {11, 0}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenderOptions options;
    options.hidden_layers = c.hidden;
    const RenderResult r = draw(options);
    ASSERT_FALSE(r.error) << *r.error;
    EXPECT_EQ(colour_at(r, 10, 10) == (std::array<int, 3>{255, 0, 0}), c.red);
    EXPECT_EQ(colour_at(r, 50, 10) == (std::array<int, 3>{0, 0, 255}), c.blue);
    if (!c.blue) EXPECT_EQ(colour_at(r, 50, 10), kWhite);
    EXPECT_EQ(colour_at(r, 90, 10), (std::array<int, 3>{0, 255, 0}));
  }
}

TEST(RenderSwitches, OneParseFollowsChangingSwitches) {
  // The same shared parse drawn under two layer states in turn, as tiles
  // (which keep their recordings) and as whole pages.
  auto parse = detail::parse_interpreter_document(bytes_of(layered_page()), std::nullopt);
  ASSERT_TRUE(parse);
  for (int round = 0; round < 2; ++round) {
    for (const bool hide_red : {true, false}) {
      std::vector<std::uint8_t> pixels(100 * 100 * 4, 255);
      detail::DrawRequest request;
      request.matrix = {1, 0, 0, -1, 0, 100};
      request.width = request.height = 100;
      request.pixels = pixels.data();
      request.reuse_recording = round == 1;
      if (hide_red) request.hidden_layers = std::vector<cos::ObjectId>{{10, 0}};
      const auto outcome = detail::draw_interpreter_page(*parse->document, request, {});
      ASSERT_EQ(outcome.kind, detail::DrawOutcome::Kind::Drawn) << outcome.message;
      const std::uint8_t* red = &pixels[(10 * 100 + 10) * 4];
      EXPECT_EQ(red[1], hide_red ? 255 : 0) << "round " << round << " hide " << hide_red;
    }
  }
}

TEST(RenderSwitches, HiddenCommentsKeepWidgets) {
  for (const bool hide : {false, true}) {
    SCOPED_TRACE(hide);
    RenderOptions options;
    options.hide_comments = hide;
    const RenderResult r = draw(options);
    ASSERT_FALSE(r.error) << *r.error;
    EXPECT_EQ(colour_at(r, 10, 90), hide ? kWhite : (std::array<int, 3>{255, 255, 0}));
    EXPECT_EQ(colour_at(r, 90, 90), (std::array<int, 3>{0, 0, 0}));
  }
}

TEST(RenderSwitches, CjkFontsThatAreNotEmbeddedAskTheJobsResolver) {
  testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R "
              "/Resources << /Font << /F1 5 0 R >> >> >>");
  b.stream(4, "", "BT /F1 20 Tf 10 40 Td <0d0e> Tj ET");
  b.object(5, "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+SimHei-Bold /Encoding /Identity-H "
              "/DescendantFonts [6 0 R] >>");
  b.object(6, "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /ABCDEF+SimHei-Bold "
              "/CIDSystemInfo << /Registry (Adobe) /Ordering (GB1) /Supplement 2 >> "
              "/FontDescriptor 7 0 R >>");
  b.object(7, "<< /Type /FontDescriptor /FontName /ABCDEF+SimHei-Bold /Flags 4 "
              "/FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 >>");
  b.trailer("/Root 1 0 R");
  auto parse = detail::parse_interpreter_document(bytes_of(b.build()), std::nullopt);
  ASSERT_TRUE(parse);

  std::mutex mutex;
  std::vector<FontQuery> asked;
  const FontResolver resolver = [&](const FontQuery& query) -> std::optional<FontAnswer> {
    std::lock_guard lock(mutex);
    asked.push_back(query);
    return std::nullopt;  // MuPDF's own face draws
  };
  std::vector<std::uint8_t> pixels(100 * 100 * 4, 255);
  detail::DrawRequest request;
  request.matrix = {1, 0, 0, -1, 0, 100};
  request.width = request.height = 100;
  request.pixels = pixels.data();
  request.font_resolver = &resolver;
  const auto outcome = detail::draw_interpreter_page(*parse->document, request, {});
  ASSERT_EQ(outcome.kind, detail::DrawOutcome::Kind::Drawn) << outcome.message;
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, FontQuery::Kind::Fallback);
  EXPECT_EQ(asked[0].collection, CharacterCollection::SimplifiedChinese);
  EXPECT_EQ(asked[0].name, "ABCDEF+SimHei-Bold");
  EXPECT_TRUE(asked[0].bold);
}

TEST(RenderSwitches, SettingsCarryTheResolversAndSwitches) {
  RenderOptions options;
  options.hidden_layers = std::vector<cos::ObjectId>{{10, 0}};
  options.hide_comments = true;
  const InterpreterSettings s = build_interpreter_settings(options);
  ASSERT_TRUE(s.font_resolver && *s.font_resolver);
  ASSERT_TRUE(s.print_font_resolver && *s.print_font_resolver);
  EXPECT_NE(s.font_resolver, s.print_font_resolver);
  EXPECT_EQ(s.hidden_layers, options.hidden_layers);
  EXPECT_FALSE(s.print_hidden_layers);
  EXPECT_TRUE(s.hide_comments);
  // A standard-14 query passes through to the interpreter's own faces.
  FontQuery standard;
  standard.kind = FontQuery::Kind::Standard14;
  standard.name = "Helvetica";
  EXPECT_FALSE((*s.font_resolver)(standard));
}

}  // namespace
}  // namespace pdfdrell::render
