#include "engine/content/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/content/tokenizer.h"

namespace pdfdrell::content {
namespace {

using cos::Object;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();
const double kNaN = std::nan("");

TEST(Geometry, OperandsToMatrix) {
  const auto identity =
      operands_to_matrix(std::vector<Object>{Object(1), Object(0), Object(0), Object(1), Object(0), Object(0)});
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(*identity, Matrix{});

  const auto mixed = operands_to_matrix(
      std::vector<Object>{Object(0.5), Object(-2), Object(0.0), Object(3.25), Object(10), Object(-7.5)});
  ASSERT_TRUE(mixed.has_value());
  EXPECT_EQ(*mixed, (Matrix{0.5, -2, 0, 3.25, 10, -7.5}));

  const std::vector<Object> five(5, Object(1));
  const std::vector<Object> seven(7, Object(1));
  const std::vector<Object> with_name = {Object(1), Object(0), Object::new_name("x"),
                                         Object(1), Object(0), Object(0)};
  const std::vector<Object> with_null = {Object(1), Object(0), Object(0), Object(1), Object(0), Object()};
  EXPECT_FALSE(operands_to_matrix(five).has_value());
  EXPECT_FALSE(operands_to_matrix(seven).has_value());
  EXPECT_FALSE(operands_to_matrix(with_name).has_value());
  EXPECT_FALSE(operands_to_matrix(with_null).has_value());
  EXPECT_FALSE(operands_to_matrix({}).has_value());
}

// The operands of a cm read from content give its matrix.
TEST(Geometry, MatrixOfParsedCm) {
  const ParsedContent parsed = parse_content(as_bytes(std::string_view("2 0 0 2 10.5 -3 cm")));
  ASSERT_EQ(parsed.operations.size(), 1u);
  EXPECT_EQ(operands_to_matrix(parsed.operations[0].operands), (Matrix{2, 0, 0, 2, 10.5, -3}));
}

TEST(Geometry, TransformRect) {
  struct Case {
    const char* name;
    Matrix m;
    Rect in;
    Rect out;
  };
  const Case cases[] = {
      {"identity sorts the corners", {}, {10, 20, 0, 5}, {0, 5, 10, 20}},
      {"quarter turn", {0, 1, -1, 0, 0, 0}, {0, 0, 2, 1}, {-1, 0, 0, 2}},
      {"scale and move", {2, 0, 0, 3, 5, 7}, {1, 1, 2, 2}, {7, 10, 9, 13}},
      {"flip", {-1, 0, 0, -1, 0, 0}, {1, 2, 3, 4}, {-3, -4, -1, -2}},
      {"shear", {1, 0, 1, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 2, 1}},
      {"NaN x ignored", {}, {kNaN, 0, 4, 1}, {4, 0, 4, 1}},
      // 0 × NaN is NaN: a NaN x makes that corner's y NaN too.
      {"all x NaN", {}, {kNaN, 0, kNaN, 1}, {kMax, kMax, -kMax, -kMax}},
      // 0 × infinity is NaN as well; the minimum of +inf stays the largest finite.
      {"positive infinities", {}, {kInf, 0, kInf, 1}, {kMax, kMax, kInf, -kMax}},
      {"infinity mapped by a pure scale", {2, 0, 0, 2, 0, 0}, {kInf, 0, 1, 1}, {2, 0, kInf, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(transform_rect(c.m, c.in), c.out);
  }
}

TEST(Geometry, Invert) {
  const auto scaled = Matrix{2, 0, 0, 2, 10, 20}.invert();
  ASSERT_TRUE(scaled.has_value());
  EXPECT_EQ(*scaled, (Matrix{0.5, 0, 0, 0.5, -5, -10}));
  EXPECT_TRUE(std::signbit(scaled->b));
  EXPECT_TRUE(std::signbit(scaled->c));

  const auto tiny = Matrix{1e-7, 0, 0, 1e-7, 0, 0}.invert();
  ASSERT_TRUE(tiny.has_value());
  EXPECT_NEAR(tiny->a, 1e7, 1e-3);
  EXPECT_NEAR(tiny->d, 1e7, 1e-3);

  const Matrix refused[] = {
      {1, 2, 2, 4, 0, 0},                  // determinant 0
      {1, 1, 1, 1.0000000000001, 0, 0},    // determinant negligible against the products
      {1, 0, 0, 1, kInf, 0},               // e' not finite
      {kInf, 0, 0, 1, 0, 0},               // determinant infinite
      {kNaN, 0, 0, 1, 0, 0},               // determinant NaN
      {1e200, 0, 0, 1e200, 0, 0},          // determinant overflows
      {1e-200, 0, 0, 1e-200, 0, 0},        // determinant underflows to 0
      {1, 0, 0, 1, 0, kNaN},               // f' NaN
  };
  for (const Matrix& m : refused) {
    SCOPED_TRACE(testing::PrintToString(std::vector<double>{m.a, m.b, m.c, m.d, m.e, m.f}));
    EXPECT_FALSE(m.invert().has_value());
  }
}

// A matrix and its inverse map a box there and back.
TEST(Geometry, InverseMapsBack) {
  const Matrix m{2, 0, 0, 4, 1, 1};
  const auto inverse = m.invert();
  ASSERT_TRUE(inverse.has_value());
  EXPECT_EQ(transform_rect(*inverse, transform_rect(m, Rect{1, 2, 3, 4})), (Rect{1, 2, 3, 4}));

  const Matrix rotation{0, 1, -1, 0, 100, 200};
  const auto back = rotation.invert();
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(transform_rect(*back, transform_rect(rotation, Rect{0, 0, 10, 5})), (Rect{0, 0, 10, 5}));
}

}  // namespace
}  // namespace pdfdrell::content
