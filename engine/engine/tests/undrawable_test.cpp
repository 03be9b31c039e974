#include "engine/engine/undrawable.h"

#include <gtest/gtest.h>

namespace pdfdrell::engine {
namespace {

TEST(Undrawable, CharacterDescriptions) {
  EXPECT_EQ(describe_character(U'\u00e9'), "\"\xc3\xa9\" (U+00E9)");
  EXPECT_EQ(describe_character(U'\t'), "\"\\t\" (U+0009)");
  EXPECT_EQ(describe_character(0x378), "\"\\u{378}\" (U+0378)");
  EXPECT_EQ(describe_character(U'\''), "\"\\'\" (U+0027)");
  EXPECT_EQ(describe_character(0x1f600), "\"\xf0\x9f\x98\x80\" (U+1F600)");
}

TEST(Undrawable, Sentences) {
  UndrawableCharacter comment{std::nullopt, 0, 0x378, false};
  EXPECT_EQ(comment.text(),
            "a comment on page 1 has \"\\u{378}\" (U+0378), which the standard fonts can't draw: its "
            "text is saved, but its appearance shows ? in its place in every viewer");
  UndrawableCharacter pdfa{"a.b", 4, 0x1f600, false};
  EXPECT_EQ(pdfa.text(),
            "form field \"a.b\" (page 5) holds \"\xf0\x9f\x98\x80\" (U+1F600), which its font can't "
            "draw: the value is saved, but this PDF/A document can't ask other viewers to redraw it, "
            "so ? shows in its place everywhere");
  UndrawableCharacter plain{"it's \"x\"", 4, 0x1f600, true};
  EXPECT_EQ(plain.text(),
            "form field \"it's \\\"x\\\"\" (page 5) holds \"\xf0\x9f\x98\x80\" (U+1F600), which its "
            "font can't draw: the value is saved, Quib Rado shows ? in its place, and other PDF "
            "viewers redraw the field from the value");
}

TEST(Undrawable, OcrEngineNamesDiffer) {
  EXPECT_NE(kBuiltinOcrEngineName, kTesseractOcrEngineName);
  EXPECT_EQ(kTesseractOcrEngineName, "tesseract");
}

}  // namespace
}  // namespace pdfdrell::engine
