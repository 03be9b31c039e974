// Page layout words, the page point and span mappings and the comment kind
// tests.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/canvas/annotation_kinds.h"
#include "engine/ui/canvas/layout_words.h"
#include "engine/ui/canvas/xform.h"

namespace pdfdrell::ui::canvas {
namespace {

TEST(LayoutWords, WordsCaseAndWhiteSpace) {
  EXPECT_EQ(parse_page_layout("single"), (LayoutWord{false, false}));
  EXPECT_EQ(parse_page_layout("continuous"), (LayoutWord{false, true}));
  EXPECT_EQ(parse_page_layout(" \tTwo-Up\n"), (LayoutWord{true, true}));
  EXPECT_EQ(parse_page_layout("TWO-PAGE"), (LayoutWord{true, false}));
  EXPECT_EQ(parse_page_layout("two-up-single"), (LayoutWord{true, false}));
  // U+3000 and U+00A0 are white space too.
  EXPECT_EQ(parse_page_layout("\u3000single\u00a0"), (LayoutWord{false, false}));
  for (const char* refused : {"", "   ", "two up", "twoup", "two-pages", "\xc4\xb0single", "sing\xe2\x80\x8ble",
                              "\xff", "single\xe2"}) {
    EXPECT_FALSE(parse_page_layout(refused)) << refused;
  }
  // The dotted capital I is not lower-cased: "sİngle" is refused.
  EXPECT_FALSE(parse_page_layout("s\xc4\xb0ngle"));
}

render::PageInfo page(std::array<float, 4> crop, float w, float h, std::int16_t rotation) {
  render::PageInfo info;
  info.crop_box = crop;
  info.width = w;
  info.height = h;
  info.rotation = rotation;
  return info;
}

TEST(PagePointMapping, CornersOfAnUnrotatedPage) {
  const std::vector<render::PageInfo> pages = {page({10, 20, 622, 812}, 612, 792, 0)};
  const PagePlacement placement{{100, 50, 100 + 612 * 2, 50 + 792 * 2}, 612, 792, 0};
  const auto top_left = view_point_to_pdf(placement, pages, 0, {100, 50});
  EXPECT_NEAR(top_left[0], 10, 1e-3);
  EXPECT_NEAR(top_left[1], 812, 1e-3);
  const auto bottom_right = view_point_to_pdf(placement, pages, 0, {100 + 1224, 50 + 1584});
  EXPECT_NEAR(bottom_right[0], 622, 1e-3);
  EXPECT_NEAR(bottom_right[1], 20, 1e-3);
  // Off the placement the mapping goes on past the crop box.
  EXPECT_NEAR(view_point_to_pdf(placement, pages, 0, {98, 50})[0], 9, 1e-3);
  // A placement of no width does not divide by zero.
  const PagePlacement flat{{100, 50, 100, 50 + 792}, 612, 792, 0};
  const auto p = view_point_to_pdf(flat, pages, 0, {101, 50});
  EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
}

TEST(PagePointMapping, ViewAndPageRotations) {
  // A page turned 90 degrees by its own /Rotate, shown without a view turn:
  // the displayed top-left corner is the PDF bottom-left.
  const std::vector<render::PageInfo> pages = {page({0, 0, 612, 792}, 792, 612, 90)};
  const PagePlacement placement{{0, 0, 792, 612}, 792, 612, 0};
  const auto p = view_point_to_pdf(placement, pages, 0, {0, 0});
  EXPECT_NEAR(p[0], 0, 1e-3);
  EXPECT_NEAR(p[1], 0, 1e-3);
  // The view turned by 180 on an unrotated page: the screen's top-left is
  // the PDF's bottom-right.
  const std::vector<render::PageInfo> plain = {page({0, 0, 612, 792}, 612, 792, 0)};
  const PagePlacement turned{{0, 0, 612, 792}, 612, 792, 180};
  const auto q = view_point_to_pdf(turned, plain, 0, {0, 0});
  EXPECT_NEAR(q[0], 612, 1e-3);
  EXPECT_NEAR(q[1], 0, 1e-3);
}

TEST(PdfSpanToViewBox, EitherOrderAndRotation) {
  const render::PageInfo plain = page({0, 0, 612, 792}, 612, 792, 0);
  const auto a = pdf_span_to_view_box(plain, {100, 700}, {200, 650});
  const auto b = pdf_span_to_view_box(plain, {200, 650}, {100, 700});
  EXPECT_EQ(a, b);
  EXPECT_NEAR(a[0], 100, 1e-3);
  EXPECT_NEAR(a[1], 700, 1e-3);
  EXPECT_NEAR(a[2], 100, 1e-3);
  EXPECT_NEAR(a[3], 50, 1e-3);
  // Turned 90 degrees, a span along PDF x is shown upright.
  const render::PageInfo turned = page({0, 0, 612, 792}, 792, 612, 90);
  const auto c = pdf_span_to_view_box(turned, {100, 300}, {250, 300});
  EXPECT_NEAR(c[2], 0, 1e-3);
  EXPECT_NEAR(c[3], 150, 1e-3);
  // A NaN in the second point keeps the first point's corner.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto d = pdf_span_to_view_box(plain, {100, 700}, {nan, nan});
  EXPECT_NEAR(d[0], 100, 1e-3);
  EXPECT_NEAR(d[1], 700, 1e-3);
}

render::CommentRecord comment(std::string subtype, std::optional<std::string> intent = std::nullopt,
                              bool text_box = false) {
  render::CommentRecord r;
  r.subtype = std::move(subtype);
  r.intent = std::move(intent);
  if (text_box) r.text_box = render::Rect{};
  return r;
}

TEST(AnnotationKinds, TextMarkupsAndBoxes) {
  for (const char* s : {"Highlight", "Underline", "StrikeOut", "Squiggly"}) {
    EXPECT_TRUE(is_text_markup_annotation(comment(s))) << s;
    EXPECT_FALSE(is_boxed_annotation(comment(s))) << s;
  }
  EXPECT_TRUE(is_text_markup_annotation(comment("Caret", "Replace")));
  EXPECT_FALSE(is_text_markup_annotation(comment("Caret")));
  EXPECT_FALSE(is_text_markup_annotation(comment("Caret", "Insert")));
  EXPECT_FALSE(is_text_markup_annotation(comment("Strikeout")));
  for (const char* s : {"Ink", "Stamp", "Square", "Circle", "FreeText"}) EXPECT_TRUE(is_boxed_annotation(comment(s)));
  EXPECT_TRUE(is_boxed_annotation(comment("FreeText", "FreeTextTypeWriter")));
  EXPECT_FALSE(is_boxed_annotation(comment("FreeText", "FreeTextCallout")));
  EXPECT_TRUE(is_boxed_annotation(comment("FreeText", "FreeTextCallout", true)));
  for (const char* s : {"Line", "Polygon", "PolyLine", "Text", "FileAttachment"}) {
    EXPECT_FALSE(is_text_markup_annotation(comment(s))) << s;
    EXPECT_FALSE(is_boxed_annotation(comment(s))) << s;
  }
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
