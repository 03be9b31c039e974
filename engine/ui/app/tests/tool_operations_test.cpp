#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/tests/pdf_fixture.h"
#include "engine/ui/app/tool_operations.h"

namespace pdfdrell::ui::app {
namespace {

using Kind = MarksPageChoice::Kind;

TEST(ToolOperations, PrinterMarksPages) {
  struct Case {
    MarksPageChoice choice;
    std::uint64_t current, count;
    std::vector<std::uint64_t> pages;
  };
  const Case cases[] = {
      {{Kind::All}, 0, 3, {0, 1, 2}},
      {{Kind::Range, 3, 99}, 0, 10, {2, 3, 4, 5, 6, 7, 8, 9}},
      {{Kind::Range, 12, 15}, 0, 10, {}},
      {{Kind::Range, 0, 2}, 0, 10, {0, 1}},
      {{Kind::Range, 5, 3}, 0, 10, {}},
      {{Kind::Current}, 12, 10, {9}},
      {{Kind::Current}, 4, 10, {4}},
      {{Kind::Current}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printer_marks_pages(c.choice, c.current, c.count), c.pages)
        << static_cast<int>(c.choice.kind) << " " << c.choice.first << "-" << c.choice.last;
  }
  EXPECT_EQ(printer_marks_distance(-3), 0);
  EXPECT_EQ(printer_marks_distance(0), 0);
  EXPECT_EQ(printer_marks_distance(9), 9);
}

TEST(ToolOperations, ReducedCopyNames) {
  EXPECT_EQ(reduced_copy_name("Report.pdf"), "Report (reduced).pdf");
  EXPECT_EQ(reduced_copy_name("archive.tar.gz"), "archive.tar (reduced).pdf");
  EXPECT_EQ(reduced_copy_name("README"), "README (reduced).pdf");
}

TEST(ToolOperations, PdfaConversionNotices) {
  EXPECT_EQ(pdfa_conversion_notice(std::nullopt, false),
            "Quib Rado's checks now find no problems for PDF/A-2b. This is not a validator result. Save to "
            "keep the changes.");
  EXPECT_EQ(pdfa_conversion_notice(0, true),
            "Quib Rado's checks now find no problems for PDF/A-3b. This is not a validator result. Save to "
            "keep the changes.");
  EXPECT_EQ(pdfa_conversion_notice(1, false), "Fixed what could be fixed; 1 problem remains");
  EXPECT_EQ(pdfa_conversion_notice(2, false), "Fixed what could be fixed; 2 problems remain");
}

TEST(ToolOperations, ConversionChecksTheActiveDocumentAgain) {
  AppState app;
  int checks = 0;
  app.set_pdfa_checker([&](const engine::Session&, bool pdfa_3b) {
    ++checks;
    EXPECT_TRUE(pdfa_3b);
    return std::vector<std::string>{"a", "b"};
  });
  app.set_pdfa_level(true);
  app.refresh_pdfa_findings();  // no tab: nothing to check
  EXPECT_EQ(checks, 0);
  const std::string pdf = testing::pdf_with_pages(1);
  ASSERT_TRUE(app.open_pdf_bytes_now("a.pdf", std::nullopt,
                                     std::make_shared<const ByteVector>(pdf.begin(), pdf.end()),
                                     std::nullopt, true));
  app.refresh_pdfa_findings();
  ASSERT_TRUE(app.pdfa_findings());
  EXPECT_EQ(app.pdfa_findings()->size(), 2u);
  app.convert_to_pdfa();
  ASSERT_TRUE(app.notice());
  // Either the conversion ran and the check was repeated, or its refusal was shown.
  if (checks == 2) {
    EXPECT_EQ(app.notice()->text, "Fixed what could be fixed; 2 problems remain");
  } else {
    EXPECT_NE(app.notice()->text.find("Save as PDF/A-3b failed: "), std::string::npos) << app.notice()->text;
  }
}

}  // namespace
}  // namespace pdfdrell::ui::app
