#include "engine/page_tree/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "engine/page_tree/tests/doc_fixture.h"

namespace pdfdrell::content {

std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "[" << r.x0 << " " << r.y0 << " " << r.x1 << " " << r.y1 << "]";
}
std::ostream& operator<<(std::ostream& os, const Matrix& m) {
  return os << "[" << m.a << " " << m.b << " " << m.c << " " << m.d << " " << m.e << " " << m.f
            << "]";
}

}  // namespace pdfdrell::content

namespace pdfdrell::page_tree {
namespace {

using content::Matrix;
using content::Rect;

using testing::parse;

class PageGeometry : public testing::DocFixture {
 protected:
  void SetUp() override {
    put(20, "[0 0 200 300]");
    put(21, "400");
    put(22, "270");
    put(23, "<< >>");
  }
  cos::Dictionary page(std::string_view text) { return parse(text).dictionary(); }
};

TEST_F(PageGeometry, ReadRect) {
  struct Case {
    const char* value;  // nullptr: no value
    std::optional<Rect> rect;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case kCases[] = {
      {nullptr, std::nullopt},
      {"[0 0 612 792]", Rect{0, 0, 612, 792}},
      {"[612 792 0 0]", Rect{0, 0, 612, 792}},
      {"[10.5 -3 -2 7]", Rect{-2, -3, 10.5, 7}},
      {"20 0 R", Rect{0, 0, 200, 300}},
      {"[0 0 21 0 R 21 0 R]", Rect{0, 0, 400, 400}},
      {"[0 0 612]", std::nullopt},
      {"[0 0 612 792 5]", std::nullopt},
      {"[0 0 612 /A]", std::nullopt},
      {"[0 0 612 23 0 R]", std::nullopt},
      {"[0 0 612 99 0 R]", std::nullopt},
      {"<< >>", std::nullopt},
      {"99 0 R", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value ? c.value : "none");
    if (!c.value) {
      EXPECT_EQ(read_rect(doc_, nullptr), std::nullopt);
      continue;
    }
    cos::Object value = parse(c.value);
    EXPECT_EQ(read_rect(doc_, &value), c.rect);
  }
  cos::Object infinite = cos::Array{0, 0, inf, 1};
  EXPECT_EQ(read_rect(doc_, &infinite), std::nullopt);
  cos::Object nan = cos::Array{0, 0, std::nan(""), 1};
  EXPECT_EQ(read_rect(doc_, &nan), std::nullopt);
}

TEST_F(PageGeometry, VisibleBox) {
  struct Case {
    const char* page;
    Rect box;
  };
  const Case kCases[] = {
      {"<< >>", Rect{0, 0, 612, 792}},
      {"<< /MediaBox [0 0 595 842] >>", Rect{0, 0, 595, 842}},
      {"<< /MediaBox [612 792 0 0] >>", Rect{0, 0, 612, 792}},
      {"<< /MediaBox [0 0 0 792] >>", Rect{0, 0, 612, 792}},  // degenerate
      {"<< /MediaBox [0 0 0.0002 792] >>", Rect{0, 0, 612, 792}},
      {"<< /MediaBox [0 0 0.0003 792] >>", Rect{0, 0, 0.0003, 792}},
      {"<< /MediaBox /Letter >>", Rect{0, 0, 612, 792}},
      {"<< /MediaBox 20 0 R >>", Rect{0, 0, 200, 300}},
      {"<< /CropBox [-10 -10 300 300] >>", Rect{0, 0, 300, 300}},
      {"<< /CropBox [700 0 800 100] >>", Rect{0, 0, 612, 792}},  // no overlap in x
      {"<< /CropBox [0 800 100 900] >>", Rect{0, 0, 612, 792}},  // no overlap in y
      {"<< /CropBox [612 0 700 100] >>", Rect{0, 0, 612, 792}},  // touching is no overlap
      {"<< /MediaBox 20 0 R /CropBox [50 50 21 0 R 21 0 R] >>", Rect{50, 50, 200, 300}},
      {"<< /CropBox (x) >>", Rect{0, 0, 612, 792}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(page_visible_box(page(c.page), doc_), c.box);
  }
  EXPECT_EQ(page_media_box(page("<< /MediaBox [0 0 100 100] /CropBox [10 10 20 20] >>"), doc_),
            (Rect{0, 0, 100, 100}));
  EXPECT_EQ(page_media_box(page("<< /MediaBox [5 5 5 100] >>"), doc_), kDefaultMediaBox);
}

TEST_F(PageGeometry, Rotation) {
  struct Case {
    const char* page;
    int rotation;
  };
  const Case kCases[] = {
      {"<< >>", 0},          {"<< /Rotate 90 >>", 90},     {"<< /Rotate -90 >>", 270},
      {"<< /Rotate 450 >>", 90}, {"<< /Rotate 45 >>", 0},  {"<< /Rotate 90.5 >>", 0},
      {"<< /Rotate 180.0 >>", 180}, {"<< /Rotate -720 >>", 0}, {"<< /Rotate /R90 >>", 0},
      {"<< /Rotate 22 0 R >>", 270}, {"<< /Rotate 99 0 R >>", 0},
      {"<< /Rotate -9223372036854775808 >>", 0},  // remainder -8 + 360 = 352: not a quarter
      {"<< /Rotate 1e300 >>", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(page_rotation(page(c.page), doc_), c.rotation);
  }
}

TEST_F(PageGeometry, UserUnit) {
  struct Case {
    const char* page;
    double unit;
  };
  const Case kCases[] = {
      {"<< >>", 1},
      {"<< /UserUnit 0.5 >>", 1},
      {"<< /UserUnit 2 >>", 2},
      {"<< /UserUnit 2.5 >>", 2.5},
      {"<< /UserUnit 100000 >>", 75000},
      {"<< /UserUnit -3 >>", 1},
      {"<< /UserUnit (2) >>", 1},
      {"<< /UserUnit 21 0 R >>", 400},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(page_user_unit(page(c.page), doc_), c.unit);
  }
  cos::Dictionary nan_unit;
  nan_unit.set("UserUnit", std::nan(""));
  EXPECT_EQ(page_user_unit(nan_unit, doc_), 1);
}

TEST_F(PageGeometry, DisplaySizeAndMatrix) {
  struct Case {
    const char* page;
    std::pair<double, double> size;
    Matrix matrix;
  };
  const Case kCases[] = {
      {"<< /MediaBox [10 20 110 220] >>", {100, 200}, {1, 0, 0, 1, 10, 20}},
      {"<< /MediaBox [10 20 110 220] /Rotate 90 >>", {200, 100}, {0, 1, -1, 0, 110, 20}},
      {"<< /MediaBox [10 20 110 220] /Rotate 180 >>", {100, 200}, {-1, 0, 0, -1, 110, 220}},
      {"<< /MediaBox [10 20 110 220] /Rotate 270 >>", {200, 100}, {0, -1, 1, 0, 10, 220}},
      {"<< /MediaBox [0 0 612 792] /UserUnit 2 /Rotate 90 >>",
       {1584, 1224},
       {0, 0.5, -0.5, 0, 612, 0}},
      {"<< /MediaBox [0 0 612 792] /CropBox [100 100 200 300] /Rotate -90 >>",
       {200, 100},
       {0, -1, 1, 0, 100, 300}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.page);
    const cos::Dictionary p = page(c.page);
    EXPECT_EQ(page_display_size(p, doc_), c.size);
    const Matrix m = page_display_matrix(p, doc_);
    EXPECT_EQ(m, c.matrix);
    // The display origin and the far display corner land on opposite corners
    // of the visible box, whatever the rotation.
    const Rect box = page_visible_box(p, doc_);
    auto map = [&](double x, double y) {
      return std::pair{m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
    };
    auto [ox, oy] = map(0, 0);
    auto [fx, fy] = map(c.size.first, c.size.second);
    EXPECT_EQ(std::min(ox, fx), box.x0);
    EXPECT_EQ(std::max(ox, fx), box.x1);
    EXPECT_EQ(std::min(oy, fy), box.y0);
    EXPECT_EQ(std::max(oy, fy), box.y1);
  }
}

TEST_F(PageGeometry, InheritedAttributesReachTheGeometry) {
  put(1, "<< /Type /Pages /Kids [3 0 R] /MediaBox 20 0 R /Rotate 22 0 R /UserUnit 3 >>");
  put(3, "<< /Type /Page >>");
  std::vector<InheritedPage> pages = walk_page_tree(doc_);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(page_visible_box(pages[0].dict, doc_), (Rect{0, 0, 200, 300}));
  EXPECT_EQ(page_rotation(pages[0].dict, doc_), 270);
  EXPECT_EQ(page_user_unit(pages[0].dict, doc_), 1);  // UserUnit is never inherited
  EXPECT_EQ(page_display_size(pages[0].dict, doc_), (std::pair<double, double>{300, 200}));
}

}  // namespace
}  // namespace pdfdrell::page_tree
