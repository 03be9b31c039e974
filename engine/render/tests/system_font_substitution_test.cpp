#include "engine/render/system_font/font_substitution.h"

#include <gtest/gtest.h>

#include "engine/render/inspect/report.h"
#include "engine/render/tests/inspect_fixture.h"

namespace pdfdrell::render {
namespace {

TEST(SystemFontSubstitution, DecisionsAsTheReportShowsThem) {
  struct Case {
    FontFacts facts;
    std::optional<std::string> substitute;
    int reason;
  };
  const Case kCases[] = {
      {{"Sample-Bold", std::nullopt, 4, true}, std::nullopt, 0},
      {{"Helvetica-Bold", std::nullopt, 0, false}, "Helvetica-Bold", 1},
      {{"Arial,BoldItalic", std::nullopt, 0, false}, "Helvetica-BoldOblique", 1},
      {{"NewsSerif", std::nullopt, 0, false}, "Times-Roman", 2},
      {{"Mincho", "Japan1", 6, false}, std::nullopt, 5},
      {{"Zeta", std::nullopt, 1, false}, "Courier", 6},
      {{"Zeta", std::nullopt, 66, false}, "Times-Italic", 6},
      {{"Zeta", std::nullopt, 0, false}, "Helvetica", 6},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.facts.name);
    FontSubstitution answer = decide_font_substitution(k.facts);
    EXPECT_EQ(answer.substitute, k.substitute);
    EXPECT_EQ(answer.reason, k.reason);
  }
}

TEST(SystemFontSubstitution, TheInventoryExplainsMissingFonts) {
  testing::DocSpec spec;
  spec.page_extra = {
      "/Resources << /Font << /F1 20 0 R /F2 21 0 R /F3 22 0 R /F4 23 0 R /F5 24 0 R >> >>"};
  spec.objects = {
      {20, "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Sample-Bold /FontDescriptor 30 0 R >>"},
      {21, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>"},
      {22, "<< /Type /Font /Subtype /Type0 /BaseFont /Mincho /Encoding /Identity-H "
           "/DescendantFonts [31 0 R] >>"},
      {23, "<< /Type /Font /Subtype /TrueType /BaseFont /Zeta /FontDescriptor << /Flags 66 >> >>"},
      {24, "<< /Type /Font /Subtype /Type3 >>"},
      {30, "<< /FontFile2 33 0 R /Flags 4 >>"},
      {31, "<< /CIDSystemInfo << /Ordering (Japan1) >> /FontDescriptor << /Flags 6 >> >>"},
      {33, "stream:|font"},
  };
  testing::Inspected inspected = testing::inspect(spec);
  ASSERT_TRUE(inspected.context);
  std::vector<FontRecord> fonts;
  read_fonts(*inspected.context, fonts, font_substitution_decision());
  ASSERT_EQ(fonts.size(), 5u);
  EXPECT_EQ(fonts[0], (FontRecord{"(unnamed)", "Type3", std::nullopt, std::nullopt, std::nullopt, true, false}));
  EXPECT_EQ(fonts[1], (FontRecord{"Helvetica-Bold", "Type1", std::nullopt, "Helvetica-Bold",
                                  substitution_text(1), false, false}));
  EXPECT_EQ(fonts[2], (FontRecord{"Mincho", "Type0", "Identity-H", std::nullopt, substitution_text(5),
                                  false, false}));
  EXPECT_EQ(fonts[3], (FontRecord{"Sample-Bold", "TrueType", std::nullopt, std::nullopt, std::nullopt,
                                  true, true}));
  EXPECT_EQ(fonts[4], (FontRecord{"Zeta", "TrueType", std::nullopt, "Times-Italic", substitution_text(6),
                                  false, false}));
}

}  // namespace
}  // namespace pdfdrell::render
