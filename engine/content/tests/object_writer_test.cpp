#include "engine/content/detail/object_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/cos/parser.h"

namespace pdfdrell::content {
namespace {

using cos::Object;

std::string written(const Object& o) {
  ByteVector out;
  detail::write_object(o, out);
  return std::string(as_chars(out));
}

TEST(ObjectWriter, WritesEachKind) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Object object;
    std::string_view text;
  };
  const Case cases[] = {
      {Object(), "null"},
      {Object(true), "true"},
      {Object(false), "false"},
      {Object(-42), "-42"},
      {Object(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {Object(2.0), "2"},
      {Object(-0.0), "0"},
      {Object(-2147483647.0), "-2147483647"},
      {Object(2147483648.0), "2147483648."},  // whole but beyond int range: stays a real
      {Object(1e20), "100000000000000000000."},
      {Object(0.1), "0.1"},
      {Object(-1.5), "-1.5"},
      {Object(1e-7), "0.0000001"},
      {Object(inf), "0"},
      {Object(std::nan("")), "0"},
      {Object::new_name("F1"), "/F1"},
      {Object::new_name(""), "/"},
      {Object::new_name("a b#(/)\x7f\xff"), "/a#20b#23#28#2F#29#7F#FF"},
      {Object::new_string("plain"), "(plain)"},
      {Object::new_string("a(b)c\\"), "(a\\(b\\)c\\\\)"},
      {Object::new_string("abcdef\b\t\n\f\r"), "(abcdef\\b\\t\\n\\f\\r)"},
      {Object::new_string("\b\t\n\f\r"), "<08090A0C0D>"},  // 2 costly bytes of 5
      {Object::new_string(std::string_view("ab\0c", 4)), "(ab\\000c)"},  // 4 > 4 is false
      {Object::new_string(std::string_view("a\0\1", 3)), "<610001>"},   // 8 > 3
      {Object::new_string("AB", true), "<4142>"},
      {Object::new_string(""), "()"},
      {Object(cos::Array{Object(1), Object::new_name("X"), Object(cos::Array{})}), "[1 /X []]"},
      {Object(cos::Dictionary{{"A", Object(1)}, {"B c", Object::new_string("x")}}),
       "<</A 1/B#20c (x)>>"},
      {Object(cos::ObjectId{12, 3}), "12 3 R"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(written(c.object), c.text);
  }
}

// Reals that are not whole read back to exactly the same double.
TEST(ObjectWriter, RealsReadBackExactly) {
  const double values[] = {0.1, 1.0 / 3, -2.5e-5, 123456.789, 1e300, 5e-324, 2147483647.5,
                           std::numeric_limits<double>::max()};
  for (double v : values) {
    SCOPED_TRACE(v);
    const std::string text = written(Object(v));
    EXPECT_EQ(text.find('e'), std::string::npos);
    auto back = cos::parse_object(as_bytes(text));
    ASSERT_TRUE(back.has_value());
    ASSERT_TRUE(back->is_real());
    EXPECT_EQ(*back->as_real(), v);
  }
}

}  // namespace
}  // namespace pdfdrell::content
