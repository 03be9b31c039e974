#include "engine/fonts/plan/script_faces.h"

#include <gtest/gtest.h>

#include "engine/fonts/detail/builtin_faces.h"
#include "engine/fonts/tests/font_builder.h"

namespace pdfdrell::fonts {
namespace {

using namespace pdfdrell::fonts::fixtures;

TEST(ScriptFaces, AbsentFacesAnswerNoFontAndNoGlyph) {
  for (std::uint8_t slot : {0, 1, 2}) {
    SCOPED_TRACE(slot);
    if (builtin_face_program(slot)) GTEST_SKIP() << "this build carries script faces";
    auto shaped = shape_with_script_face("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", slot == 1, slot);
    ASSERT_FALSE(shaped);
    EXPECT_EQ(shaped.error(), ShapeFailure::NoFont);
  }
  EXPECT_EQ(arabic_face_glyph(0x0627), std::nullopt);
  EXPECT_EQ(hebrew_face_glyph(0x05D0), std::nullopt);
  EXPECT_FALSE(thai_face_covers(0x0E01));
}

// The shaping core over a real program: what a build with faces does.
struct OpenedFont {
  ByteVector program;
  std::optional<OutlineFont> font;
};
std::optional<OpenedFont> open_font(const char* path) {
  auto program = read_font_file(path);
  if (!program) return std::nullopt;
  OpenedFont opened{std::move(*program), std::nullopt};
  opened.font = OutlineFont::open(opened.program);
  return opened;
}

std::string joined_text(const std::vector<ShapedCluster>& clusters) {
  std::string text;
  for (const ShapedCluster& c : clusters) text += c.text;
  return text;
}

TEST(ScriptFaces, ClustersInVisualOrderWithTheirText) {
  auto dejavu = open_font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed";
  auto units = static_cast<std::uint16_t>(dejavu->font->units_per_em());

  // Hebrew, right to left: the last letter comes first.
  std::string shalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
  auto hebrew = detail::shape_clusters(dejavu->font->hb_font(), units, shalom, true, 1);
  ASSERT_TRUE(hebrew);
  ASSERT_EQ(hebrew->size(), 4u);
  EXPECT_EQ((*hebrew)[0].text, "\xD7\x9D");
  EXPECT_EQ((*hebrew)[3].text, "\xD7\xA9");
  for (const ShapedCluster& c : *hebrew) {
    EXPECT_EQ(c.face, 1);
    EXPECT_GT(c.advance, 0);
  }

  // Arabic keeps a cluster per character, except where one glyph stands for
  // two (the lam-alef ligature).
  std::string salam = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";
  auto arabic = detail::shape_clusters(dejavu->font->hb_font(), units, salam, true, 0);
  ASSERT_TRUE(arabic);
  ASSERT_EQ(arabic->size(), 3u);
  EXPECT_EQ((*arabic)[1].text, "\xD9\x84\xD8\xA7");
  std::string reversed;
  for (auto it = arabic->rbegin(); it != arabic->rend(); ++it) reversed += it->text;
  EXPECT_EQ(reversed, salam);

  // A character the face lacks fails the whole call.
  auto missing = detail::shape_clusters(dejavu->font->hb_font(), units, "\xE0\xB8\x81", false, 2);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), ShapeFailure::Missing);
  auto empty = detail::shape_clusters(dejavu->font->hb_font(), units, "", false, 1);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(ScriptFaces, ThaiMarksStayWithTheirBase) {
  auto garuda = open_font("/usr/share/fonts/truetype/tlwg/Garuda.ttf");
  if (!garuda) GTEST_SKIP() << "Garuda is not installed";
  std::string word = "\xE0\xB8\x81\xE0\xB8\xB5\xE0\xB9\x88";  // ko kai, sara ii, mai ek
  auto thai = detail::shape_clusters(garuda->font->hb_font(),
                                     static_cast<std::uint16_t>(garuda->font->units_per_em()), word,
                                     false, 2);
  ASSERT_TRUE(thai);
  ASSERT_EQ(thai->size(), 1u);
  EXPECT_EQ(joined_text(*thai), word);
  EXPECT_GE((*thai)[0].glyphs.size(), 3u);
}

}  // namespace
}  // namespace pdfdrell::fonts
