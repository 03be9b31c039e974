#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/cos/parser.h"
#include "engine/render/inspect/destination.h"
#include "engine/render/inspect/readers.h"
#include "engine/render/tests/inspect_fixture.h"

namespace pdfdrell::render {
namespace {

using testing::DocSpec;
using testing::inspect;

cos::Object parse(std::string_view text) {
  auto o = cos::parse_object(as_bytes(text));
  EXPECT_TRUE(o) << text;
  return o ? std::move(*o) : cos::Object();
}

// A source whose object 20 is `value` for the readers to resolve.
struct Values {
  testing::Inspected d;
  explicit Values(std::string value = "(referenced)") {
    DocSpec spec;
    spec.pages = 3;
    spec.objects = {{20, std::move(value)}};
    d = inspect(spec);
  }
  const ObjectSource& source() const { return *d.source; }
};

TEST(InspectReaders, Texts) {
  Values v;
  struct Case {
    const char* dictionary;
    const char* key;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"<< /K (  hello  ) >>", "K", "hello"},
      {"<< /K ( ) >>", "K", std::nullopt},
      {"<< /K /Hi >>", "K", "Hi"},
      {"<< /K 20 0 R >>", "K", "referenced"},
      {"<< /K 99 0 R >>", "K", std::nullopt},
      {"<< /K 5 >>", "K", std::nullopt},
      {"<< /K <00004120000000> >>", "K", "A"},
      {"<< /K <00200041> >>", "K", std::string("\0A", 2)},
      {"<< /K <FEFF00A000620020> >>", "K", "b"},
      {"<< /Subtype /FreeText /IT /FreeTextTypeWriter /Contents (  a\n\nb ) >>", "Contents",
       "  a\n\nb "},
      {"<< /Subtype /FreeText /Contents (  a\n\nb ) >>", "Contents", "a\n\nb"},
      {"<< /Subtype /FreeText /IT /FreeTextTypeWriter /Contents (   ) >>", "Contents",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dictionary);
    const cos::Object d = parse(c.dictionary);
    EXPECT_EQ(read_text(v.source(), d.dictionary(), c.key), c.text);
  }
  const cos::Object d = parse("<< /N /A#20b /E / /S (str) >>");
  EXPECT_EQ(read_name(v.source(), d.dictionary(), "N"), "A b");
  EXPECT_EQ(read_name(v.source(), d.dictionary(), "E"), "");
  EXPECT_EQ(read_name(v.source(), d.dictionary(), "S"), std::nullopt);
  EXPECT_EQ(read_name(v.source(), parse("<< /N /#FF >>").dictionary(), "N"), "\xEF\xBF\xBD");
}

TEST(InspectReaders, BudgetedTexts) {
  Values v;
  const cos::Object d = parse("<< /Five (hello) /Blank (  ) /Int 3 >>");
  std::uint64_t budget = 3;
  EXPECT_EQ(read_budgeted_text(v.source(), d.dictionary(), "Five", budget), BudgetedText(OverBudget{}));
  EXPECT_EQ(budget, 3u);
  budget = 10;
  EXPECT_EQ(read_budgeted_text(v.source(), d.dictionary(), "Five", budget), BudgetedText("hello"));
  EXPECT_EQ(budget, 5u);
  EXPECT_EQ(read_budgeted_text(v.source(), d.dictionary(), "Blank", budget), BudgetedText());
  EXPECT_EQ(budget, 3u);  // a blank text still costs its bytes
  EXPECT_EQ(read_budgeted_text(v.source(), d.dictionary(), "Int", budget), BudgetedText());
  EXPECT_EQ(read_budgeted_text(v.source(), d.dictionary(), "Missing", budget), BudgetedText());
  EXPECT_EQ(budget, 3u);
  // Decoding grows the text: PDFDocEncoding bullet (1 byte) becomes 3 bytes.
  const cos::Object bullet = parse("<< /B <80> >>");
  budget = 2;
  EXPECT_EQ(read_budgeted_text(v.source(), bullet.dictionary(), "B", budget), BudgetedText(OverBudget{}));
  EXPECT_EQ(budget, 1u);
}

TEST(InspectReaders, Rectangles) {
  const float nan = std::nanf("");
  struct Case {
    cos::Object object;
    Rect rect;
  };
  const Case cases[] = {
      {parse("[10 20 0 5]"), {0, 5, 10, 20}},
      {parse("[0 0 1]"), {0, 0, 0, 0}},
      {parse("20 0 R"), {0, 0, 0, 0}},
      {parse("[0 0 (x) 1]"), {0, 0, 0, 1}},
      {parse("[1.5 2 3 4]"), {1.5, 2, 3, 4}},
      {cos::Object(cos::Array{cos::Object(static_cast<double>(nan)), cos::Object(1), cos::Object(5), cos::Object(2)}),
       {5, 1, 5, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(rect_of(c.object), c.rect);
}

TEST(InspectReaders, NumberArraysFlagsAndDates) {
  Values v("[3 4]");
  const cos::Object d = parse(
      "<< /Bad [1 2 3 /x] /Good [1 2.5] /Ref 20 0 R /Pic true /PicBad 1 /NewWindow false >>");
  EXPECT_EQ(read_number_array(v.source(), d.dictionary(), "Bad"), std::nullopt);
  EXPECT_EQ(read_number_array(v.source(), d.dictionary(), "Good"), (std::vector<float>{1, 2.5}));
  EXPECT_EQ(read_number_array(v.source(), d.dictionary(), "Ref"), (std::vector<float>{3, 4}));
  EXPECT_FALSE(read_picture_flag(v.source(), d.dictionary()));
  EXPECT_TRUE(read_picture_flag(v.source(), parse("<< /PDPictureImage true >>").dictionary()));
  EXPECT_EQ(read_new_window(v.source(), d.dictionary()), false);
  EXPECT_EQ(read_new_window(v.source(), parse("<< /NewWindow 1 >>").dictionary()), std::nullopt);

  struct Date {
    const char* in;
    const char* out;
  };
  for (Date c : {Date{"D:202412", "D:202412"}, Date{"D:20241231235959+01'00'", "2024-12-31 23:59"},
                 Date{"202412312359", "2024-12-31 23:59"}, Date{"D:D:20241231235901Z", "2024-12-31 23:59"},
                 Date{"D:2024-12-31", "D:2024-12-31"}, Date{"yesterday", "yesterday"},
                 Date{"D:20240102030405", "2024-01-02 03:04"}}) {
    EXPECT_EQ(format_pdf_date(c.in), c.out) << c.in;
  }
}

TEST(InspectDestinations, Views) {
  using N = std::optional<float>;
  struct Case {
    std::optional<std::string_view> fit;
    ViewNumbers numbers;
    DestinationView view;
  };
  const float inf = INFINITY;
  const Case cases[] = {
      {"XYZ", {N(), N(), N(), N()}, ViewXyz{}},
      {"XYZ", {10.f, 20.f, 0.f, N()}, ViewXyz{10.f, 20.f, N()}},
      {"XYZ", {inf, 20.f, 2.f, N()}, ViewXyz{N(), 20.f, 2.f}},
      {"Fit", {}, ViewFit{}},
      {"FitB", {}, ViewFit{}},
      {"FitBH", {700.f, N(), N(), N()}, ViewFitH{700.f}},
      {"FitV", {N(), 5.f, N(), N()}, ViewFitV{}},
      {"FitR", {3.f, 4.f, 1.f, 2.f}, ViewFitR{1, 2, 3, 4}},
      {"FitR", {1.f, 2.f, 3.f, N()}, ViewUnspecified{}},
      {"fit", {}, ViewUnspecified{}},
      {std::nullopt, {}, ViewUnspecified{}},
  };
  for (const Case& c : cases) EXPECT_EQ(build_destination_view(c.fit, c.numbers), c.view);
}

DocSpec three_pages(std::string catalog, testing::Objects objects) {
  DocSpec spec;
  spec.pages = 3;
  spec.catalog = std::move(catalog);
  spec.objects = std::move(objects);
  return spec;
}

TEST(InspectDestinations, Resolution) {
  auto d = inspect(three_pages("/Names << /Dests 20 0 R >> /Dests 21 0 R",
                               {{20, "<< /Names [(tree) [4 0 R /FitH 700] (loop) (loop) (dict) 22 0 R"
                                     " (stream) 23 0 R] >>"},
                                {21, "<< /old [5 0 R /Fit] >>"},
                                {22, "<< /D [3 0 R /XYZ 1 2 3 4 5 6] >>"},
                                {23, "stream:/D [3 0 R]|x"}}));
  ASSERT_TRUE(d.context);
  struct Case {
    const char* destination;
    std::optional<ResolvedDestination> result;
  };
  const Case cases[] = {
      {"[4 0 R /XYZ null null null]", ResolvedDestination{1, ViewXyz{}}},
      {"[4 0 R /XYZ 10 20 0]", ResolvedDestination{1, ViewXyz{10.f, 20.f, std::nullopt}}},
      {"[3 /Fit]", ResolvedDestination{3, ViewFit{}}},
      {"[5 0 R]", ResolvedDestination{2, ViewUnspecified{}}},
      {"[5 0 R /FitR 1 2 3]", ResolvedDestination{2, ViewUnspecified{}}},
      {"[-1 /Fit]", std::nullopt},
      {"[]", std::nullopt},
      {"[<< /Type /Page >> /Fit]", std::nullopt},
      {"[9 0 R /Fit]", std::nullopt},
      {"(tree)", ResolvedDestination{1, ViewFitH{700.f}}},
      {"/tree", ResolvedDestination{1, ViewFitH{700.f}}},
      {"/old", ResolvedDestination{2, ViewFit{}}},
      {"(dict)", ResolvedDestination{0, ViewXyz{1.f, 2.f, 3.f}}},
      {"(stream)", std::nullopt},
      {"(loop)", std::nullopt},
      {"(missing)", std::nullopt},
      {"<< /D [5 0 R /Fit] >>", ResolvedDestination{2, ViewFit{}}},
      {"<< /S /GoTo >>", std::nullopt},
      {"42", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    EXPECT_EQ(resolve_destination(*d.context, parse(c.destination), 0), c.result);
  }
  EXPECT_EQ(resolve_destination(*d.context, parse("[3 0 R]"), 9), std::nullopt);
}

TEST(InspectDestinations, FindNamedDestination) {
  // Keys: a UTF-16 text string for "Ünïcode", a PDFDocEncoding byte for "é",
  // a page index past the end, and a catalog /Dests entry.
  const std::string pdf = testing::build_doc(three_pages(
      "/Names << /Dests 20 0 R >> /Dests << /Legacy [5 0 R /Fit] >>",
      {{20, "<< /Names [<FEFF00DC006E00EF0063006F00640065> [4 0 R /Fit] <E9> [5 0 R]"
            " (far) [3 /Fit] (int) [2 /Fit] (k) [3 0 R]] >>"}}));
  auto source = testing::cos_source(pdf);
  ASSERT_TRUE(source);
  struct Case {
    std::string name;
    std::optional<std::string> second;
    std::optional<std::uint64_t> page;
  };
  const Case cases[] = {
      {"\xC3\x9Cn\xC3\xAF" "code", std::nullopt, 1},
      {"\xC3\xA9", "\xE9", 2},
      {"\xC3\xA9", std::nullopt, 2},  // found by decoding the keys
      {"far", std::nullopt, std::nullopt},
      {"int", std::nullopt, 2},
      {"k", std::nullopt, 0},
      {"Legacy", std::nullopt, 2},
      {"none", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = find_named_destination(*source, c.name, c.second);
    EXPECT_EQ(found ? std::optional<std::uint64_t>(found->page) : std::nullopt, c.page);
  }
}

}  // namespace
}  // namespace pdfdrell::render
