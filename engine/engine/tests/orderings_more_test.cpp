#include "engine/engine/orderings_more.h"

#include <gtest/gtest.h>

namespace pdfdrell::engine {
namespace {

TEST(Paths, ComponentOrder) {
  EXPECT_LT(compare_paths("Zeta.ttf", "alpha.ttf"), 0);
  EXPECT_LT(compare_paths("font10.ttf", "font2.ttf"), 0);
  EXPECT_EQ(compare_paths("a\\b", "a/b"), 0);
  EXPECT_EQ(compare_paths("a//b", "a/./b"), 0);
  EXPECT_EQ(compare_paths("a/b/", "a/b"), 0);
  EXPECT_LT(compare_paths("a", "a/b"), 0);
  EXPECT_LT(compare_paths("C:\\x", "\\x"), 0);  // a prefix before a root
  EXPECT_LT(compare_paths("\\x", "x"), 0);      // a root before a name
  EXPECT_LT(compare_paths("./x", "../x"), 0);
  EXPECT_LT(compare_paths("../x", "a"), 0);
  EXPECT_NE(compare_paths("\\\\?\\C:\\a/b", "\\\\?\\C:\\a\\b"), 0);  // verbatim: "/" is a name byte

  std::vector<std::string> listing{"b", "a\\x", "a/x", "A"};
  order_paths(listing);
  EXPECT_EQ(listing, (std::vector<std::string>{"A", "a\\x", "a/x", "b"}));
}

TEST(InstalledFonts, PostScriptNameThenPath) {
  std::vector<InstalledFontFile> v{{"C:\\Fonts\\b.ttf", "Arial", "arial"},
                                   {"C:\\Fonts\\b.ttf", "Arial", "Arial-BoldMT"},
                                   {"C:\\Fonts\\a.ttf", "Arial", "Arial-BoldMT"}};
  order_installed_fonts(v);
  EXPECT_EQ(v[0].path, "C:\\Fonts\\a.ttf");
  EXPECT_EQ(v[1].path, "C:\\Fonts\\b.ttf");
  EXPECT_EQ(v[2].postscript_name, "arial");
}

TEST(TextStyles, SizeThenLines) {
  std::vector<TextStyleEntry> v{{"A", 12, false, false, "", 3, 1}, {"B", 12.5, false, false, "", 1, 1},
                                {"C", 12, false, false, "", 7, 1}, {"D", 12, false, false, "", 7, 1}};
  order_text_styles(v);
  EXPECT_EQ(v[0].font, "B");
  EXPECT_EQ(v[1].font, "C");
  EXPECT_EQ(v[2].font, "D");
  EXPECT_EQ(v[3].font, "A");
}

TEST(PageLines, RowsThenLeft) {
  auto line = [](std::string t, double top, double left) {
    StyledLine l;
    l.text = std::move(t);
    l.top = top;
    l.left = left;
    return l;
  };
  std::vector<StyledLine> v{line("low-left", 700.04, 0), line("high-right", 700.06, 50),
                            line("b", 699.98, 20), line("a", 700.01, 30)};
  order_page_lines(v);
  EXPECT_EQ(v[0].text, "high-right");  // row 7001
  EXPECT_EQ(v[1].text, "low-left");    // row 7000, left 0
  EXPECT_EQ(v[2].text, "b");
  EXPECT_EQ(v[3].text, "a");

  std::vector<StyledLine> zeros{line("negative", -0.04, 0), line("positive", 0.04, 5)};
  order_page_lines(zeros);
  EXPECT_EQ(zeros[0].text, "positive");
}

TEST(Summary, ParseAndOrder) {
  EXPECT_EQ(parse_summary_order("Page"), SummaryOrder::Page);
  EXPECT_EQ(parse_summary_order("AUTHOR"), SummaryOrder::Author);
  EXPECT_EQ(parse_summary_order("type"), SummaryOrder::Type);
  EXPECT_FALSE(parse_summary_order("pages"));
  EXPECT_FALSE(parse_summary_order(""));

  std::vector<SummaryEntry> v{{1, 0, "anna", "D:2024", "Cloud"},
                              {2, 1, "Bob", "D:2023", "Callout"},
                              {1, 2, std::nullopt, "2025", "Note"},
                              {2, 3, "Bob", std::nullopt, "Cloud"}};
  auto by = [&](SummaryOrder o) {
    auto copy = v;
    order_summary_entries(copy, o);
    std::vector<std::size_t> idx;
    for (const auto& e : copy) idx.push_back(e.comment);
    return idx;
  };
  EXPECT_EQ(by(SummaryOrder::Page), (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(by(SummaryOrder::Author), (std::vector<std::size_t>{2, 1, 3, 0}));
  EXPECT_EQ(by(SummaryOrder::Date), (std::vector<std::size_t>{3, 2, 1, 0}));
  EXPECT_EQ(by(SummaryOrder::Type), (std::vector<std::size_t>{1, 0, 3, 2}));
}

}  // namespace
}  // namespace pdfdrell::engine
