#include "engine/fonts/pdf/embed_font.h"

#include <gtest/gtest.h>

#include "engine/cos/document/objects.h"
#include "engine/base/utf8.h"
#include "engine/fonts/pdf/type0_writer.h"
#include "engine/fonts/tests/font_builder.h"
#include "engine/fonts/tests/one_page.h"
#include "tools/testing/peer.h"

namespace pdfdrell::fonts {
namespace {

using namespace pdfdrell::fonts::fixtures;
using cos::Dictionary;

constexpr char kInterRegular[] = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";

TEST(EmbedFont, CharacterMapPairsInMapOrderSkippingNonCharacters) {
  // A format 12 map over a surrogate and past U+10FFFF would give codes to
  // non-characters; glyph 0 entries give none either.
  ByteVector groups;
  put16(groups, 12), put16(groups, 0), put32(groups, 16 + 3 * 12), put32(groups, 0), put32(groups, 3);
  for (auto [first, last, glyph] : {std::tuple{0x41u, 0x42u, 1u}, std::tuple{0xD7FFu, 0xD800u, 3u},
                                    std::tuple{0x1F600u, 0x1F600u, 0u}}) {
    put32(groups, first), put32(groups, last), put32(groups, glyph);
  }
  ByteVector program = build_sfnt({{"cmap", cmap_table({{3, 10, groups}})}});
  auto font = SfntFont::parse(program);
  CharmapMappings cursor(*font->charmap());
  std::vector<GlyphMapping> got;
  while (auto m = next_cmap_mapping(cursor)) got.push_back(*m);
  EXPECT_EQ(got, (std::vector<GlyphMapping>{{"A", 1}, {"B", 2}, {"\xED\x9F\xBF", 3}}));
  EXPECT_EQ(next_cmap_mapping(cursor), std::nullopt);
}

TEST(EmbedFont, RefusalsAddNothing) {
  ByteVector variable = glyf_font({{}, {500, {square(0, 0, 10)}}}, {{'A', 1}}, 1000,
                                  {{"fvar", ByteVector(16, 0)}});
  cos::Document document = cos::Document::create();
  Dictionary fonts;
  auto result = embed_font_for_text(document, fonts, variable, "Dancing Script");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "select a static instance of this variable font before embedding");
  EXPECT_EQ(document.object_numbers().size(), 2u);
  EXPECT_TRUE(fonts.empty());
}

TEST(EmbedFont, InterGetsEveryCharacterOfItsMap) {
  auto program = read_font_file(kInterRegular);
  if (!program) GTEST_SKIP() << kInterRegular << " is not installed";
  cos::Document document = cos::Document::create();
  Dictionary fonts;
  auto name = embed_font_for_text(document, fonts, *program, "Inter");
  ASSERT_TRUE(name) << name.error();

  // The code of a character is its position in the map's walk, plus one.
  auto font = SfntFont::parse(*program);
  std::vector<char32_t> order;
  font->charmap()->walk([&](CharmapEntry e) {
    if (e.glyph != 0) order.push_back(e.character);
    return true;
  });
  auto code_of = [&](char32_t c) {
    return static_cast<std::size_t>(std::find(order.begin(), order.end(), c) - order.begin()) + 1;
  };
  std::string text = "Inter \xE2\x82\xAC 42";  // the euro sign
  std::string codes = "<";
  for_each_code_point_bytewise(text, [&](char32_t c) { codes += hex_codes(code_of(c), 1).substr(1, 4); });
  codes += ">";
  std::string pdf = save_one_page(document, fonts, "BT /" + *name + " 20 Tf 10 100 Td " + codes + " Tj ET\n");
  ASSERT_FALSE(pdf.empty());
  if (!testing::peer_available("qpdf") || !testing::peer_available("pdftotext")) {
    GTEST_SKIP() << "qpdf or pdftotext is not installed";
  }
  testing::TempDir dir;
  auto file = (dir / "inter.pdf").string();
  testing::write_file(file, pdf);
  auto check = testing::run_peer({"qpdf", "--check", file});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  auto extracted = testing::run_peer({"pdftotext", file, "-"});
  EXPECT_NE(extracted.out.find(text), std::string::npos) << extracted.out;
}

}  // namespace
}  // namespace pdfdrell::fonts
