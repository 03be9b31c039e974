#include "engine/cos/parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace pdfdrell::cos {
namespace {

Expected<Object, CosError> parse(std::string_view text) { return parse_object(as_bytes(text)); }

// Objects in a readable form for table comparisons.
std::string show(const Object& o) {
  switch (o.kind()) {
    case ObjectKind::Null: return "null";
    case ObjectKind::Boolean: return *o.as_bool() ? "true" : "false";
    case ObjectKind::Integer: return "i" + std::to_string(*o.as_integer());
    case ObjectKind::Real: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "r%.17g", *o.as_real());
      return buf;
    }
    case ObjectKind::String: {
      std::string out = o.as_string()->hex ? "<" : "(";
      for (unsigned char c : o.as_string()->bytes) {
        if (c >= 0x20 && c < 0x7F) {
          out += static_cast<char>(c);
        } else {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out += buf;
        }
      }
      return out + (o.as_string()->hex ? ">" : ")");
    }
    case ObjectKind::Name: {
      std::string out = "/";
      const std::string_view name = *o.as_name();
      for (unsigned char c : name) {
        if (c > 0x20 && c < 0x7F) {
          out += static_cast<char>(c);
        } else {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out += buf;
        }
      }
      return out;
    }
    case ObjectKind::Array: {
      std::string out = "[";
      for (const Object& e : *o.as_array()) out += (out.size() > 1 ? " " : "") + show(e);
      return out + "]";
    }
    case ObjectKind::Dictionary: {
      std::string out = "<<";
      for (const auto& e : *o.as_dictionary())
        out += "/" + std::string(e.key()) + " " + show(e.value) + ";";
      return out + ">>";
    }
    case ObjectKind::Stream: return "stream";
    case ObjectKind::Reference: return o.as_reference()->to_string();
  }
  return "?";
}

struct Good {
  std::string_view in;
  std::string_view out;
};

TEST(Parser, Values) {
  constexpr Good kCases[] = {
      {"true", "true"},
      {"false", "false"},
      {"null", "null"},
      {"  %comment\n\r\t\f 42", "i42"},
      {"-17", "i-17"},
      {"+-5", "i-5"},
      {"--5", "i-5"},
      {"9223372036854775807", "i9223372036854775807"},
      {"-9223372036854775808", "i-9223372036854775808"},
      {"99999999999999999999", "r1e+20"},
      {"1e5", "r100000"},
      {"1e400", "rinf"},
      {"1e-400", "r0"},
      {"+inf", "rinf"},
      {"-INFINITY", "r-inf"},
      {"1.e", "r1"},
      {"--1.5", "r-1.5"},
      {"1.5abc", "r1.5"},
      {"1.2.3", "r1.2"},
      {".", "r0"},
      {"-.", "r0"},
      {".5", "r0.5"},
      {"3.", "r3"},
      {"1.5e3x", "r1500"},
      {"1.5e", "r1.5"},
      {"0.1", "r0.10000000000000001"},
      {"(a(b)c)", "(a(b)c)"},
      {"(x\\)y)", "(x)y)"},
      {"(\\q)", "(q)"},
      {"(a\r\nb\rc\nd)", "(a\\x0ab\\x0ac\\x0ad)"},
      {"(\\n\\r\\t\\b\\f)", "(\\x0a\\x0d\\x09\\x08\\x0c)"},
      {"(\\101\\0\\777\\400\\1234)", "(A\\x00\\xff\\x00S4)"},
      {"(a\\\nb\\\r\nc\\\rd)", "(abcd)"},
      {"<41 4>", "<A@>"},
      {"<>", "<>"},
      {"<6a6B>", "<jk>"},
      {"/A#20B", "/A\\x20B"},
      {"/A#2 ", "/A#2"},
      {"/A#2", "/A#2"},
      {"/A#zz", "/A#zz"},
      {"/#00#2F", "/\\x00/"},
      {"/ ", "/"},
      {"/[", "/"},
      {"/Name\x80\xff", "/Name\\x80\\xff"},
      {"[1 2 R]", "[1 2 R]"},
      {"[1 2 3]", "[i1 i2 i3]"},
      {"-1 0 R", "i-1"},
      {"5 99999999999 R", "5 0 R"},
      {"5 70000 R", "5 65535 R"},
      {"1\n%c\n0%d\nR", "1 0 R"},
      {"12 0 Rx", "i12"},
      {"12 0", "i12"},
      {"[]", "[]"},
      {"<<>>", "<<>>"},
      {"<</A>>", "<</A null;>>"},
      {"<</A 1/A 2/B 3>>", "<</A i2;/B i3;>>"},
      {"<<1 /A 2>>", "<</A i2;>>"},
      {"<< > /A 2>>", "<</A i2;>>"},
      {"<</A/B/C[1]>>", "<</A /B;/C [i1];>>"},
      {"[<</A 1 0 R>> (s) /N 1.5]", "[<</A 1 0 R;>> (s) /N r1.5]"},
  };
  for (const Good& c : kCases) {
    SCOPED_TRACE(c.in);
    auto r = parse(c.in);
    ASSERT_TRUE(r.has_value()) << r.error().message();
    EXPECT_EQ(show(*r), c.out);
  }
}

struct Bad {
  std::string_view in;
  std::string_view message;  // the whole display text
  std::size_t position;      // where the lexer is left
};

TEST(Parser, Errors) {
  const Bad kCases[] = {
      {"", "syntax error at byte 0: unexpected end of data", 0},
      {"  % only a comment", "syntax error at byte 18: unexpected end of data", 18},
      {")", "syntax error at byte 0: unexpected byte 0x29", 1},
      {"  }", "syntax error at byte 2: unexpected byte 0x7d", 3},
      {"[1 2 Rx]", "syntax error at byte 5: unexpected keyword Rx", 7},
      {"inf", "syntax error at byte 0: unexpected keyword inf", 3},
      {"R", "syntax error at byte 0: unexpected keyword R", 1},
      {"tru\xff", "syntax error at byte 0: unexpected keyword tru\xef\xbf\xbd", 4},
      {"---5", "syntax error at byte 0: bad number ---5", 4},
      {"+", "syntax error at byte 0: bad number +", 1},
      {"-", "syntax error at byte 0: bad number -", 1},
      {"1e", "syntax error at byte 0: bad number 1e", 2},
      {" 12\xff", "syntax error at byte 4: bad number", 4},
      {"(abc", "syntax error at byte 4: unterminated string", 4},
      {"(abc\\", "syntax error at byte 5: unterminated string", 5},
      {"<41G2>", "syntax error at byte 4: invalid hex digit", 4},
      {"<41%>", "syntax error at byte 4: invalid hex digit", 4},
      {"<41", "syntax error at byte 3: unterminated hex string", 3},
      {"[1 2", "syntax error at byte 4: unterminated array", 4},
      {"<</A 1", "syntax error at byte 6: unterminated dictionary", 6},
      {"<</A )>>", "syntax error at byte 5: unexpected byte 0x29", 6},
      {"[1 (x]", "syntax error at byte 6: unterminated string", 6},
  };
  for (const Bad& c : kCases) {
    SCOPED_TRACE(c.in);
    Lexer lx(c.in);
    auto r = parse_object(lx, 0);
    ASSERT_FALSE(r.has_value()) << show(*r);
    EXPECT_EQ(r.error().kind(), CosError::Kind::Syntax);
    EXPECT_EQ(r.error().message(), c.message);
    EXPECT_EQ(lx.position(), c.position);
  }
}

TEST(Parser, FailedReferenceLookAheadLeavesTheRestForTheNextCall) {
  Lexer lx(std::string_view("4294967296 0 R"));
  auto first = parse_object(lx, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->as_integer(), 4294967296);
  EXPECT_EQ(lx.position(), 10u);
  auto second = parse_object(lx, 0);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->as_integer(), 0);
  auto third = parse_object(lx, 0);
  ASSERT_FALSE(third);
  EXPECT_EQ(third.error().detail(), "unexpected keyword R");
}

TEST(Parser, NestingLimit) {
  // 129 arrays: the innermost sits at depth 128 and skips its contents.
  std::string arrays = std::string(129, '[') + "1" + std::string(129, ']');
  auto a = parse(arrays);
  ASSERT_TRUE(a) << a.error().message();
  const Object* o = &*a;
  int levels = 0;
  while (o->is_array() && !o->as_array()->empty()) {
    o = &o->as_array()->front();
    ++levels;
  }
  EXPECT_EQ(levels, 128);
  EXPECT_TRUE(o->is_array());

  std::string ok_arrays = std::string(128, '[') + "1" + std::string(128, ']');
  auto b = parse(ok_arrays);
  ASSERT_TRUE(b);
  o = &*b;
  while (o->is_array()) o = &o->as_array()->front();
  EXPECT_EQ(o->as_integer(), 1);

  std::string dicts;
  for (int i = 0; i < 129; ++i) dicts += "<</K ";
  dicts += "1";
  for (int i = 0; i < 129; ++i) dicts += ">>";
  auto d = parse(dicts);
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().detail(), "nesting too deep");
  EXPECT_EQ(d.error().offset(), 129u * 5);  // the value of the 129th dictionary

  Lexer lx(std::string_view("1"));
  auto deep = parse_object(lx, 129);
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().detail(), "nesting too deep");
  EXPECT_EQ(lx.position(), 0u);
  EXPECT_EQ(lx.object_count(), 0u);
}

TEST(Parser, ObjectCountLimit) {
  // One element over the limit (the array itself counts too).
  std::string big = "[";
  for (std::uint64_t i = 0; i < kMaxParsedObjects; ++i) big += "1 ";
  big += "]";
  auto r = parse(big);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().detail(), "object too large");
  EXPECT_EQ(r.error().offset(), big.size() - 3);  // the last element

  std::string fits = "[";
  for (std::uint64_t i = 0; i + 1 < kMaxParsedObjects; ++i) fits += "1 ";
  fits += "]";
  EXPECT_TRUE(parse(fits));

  // Stray keys in a dictionary count as well.
  std::string dict = "<<";
  for (std::uint64_t i = 0; i < kMaxParsedObjects; ++i) dict += "1 ";
  dict += ">>";
  auto d = parse(dict);
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().detail(), "object too large");
}

TEST(Lexer, TokensAndKeywords) {
  Lexer lx(std::string_view("  obj/x endobjx endobj%c\nstream"));
  EXPECT_EQ(lx.next_token(), "");  // no white space is skipped
  EXPECT_TRUE(lx.match_keyword("obj"));
  EXPECT_EQ(lx.position(), 5u);
  EXPECT_FALSE(lx.match_keyword("x"));
  EXPECT_EQ(lx.peek(), '/');
  lx.set_position(6);
  EXPECT_EQ(lx.next_token(), "x");
  EXPECT_FALSE(lx.match_keyword("endobj"));  // run together with x
  EXPECT_EQ(lx.position(), 8u);              // the white space stays consumed
  EXPECT_EQ(lx.next_token(), "endobjx");
  EXPECT_TRUE(lx.match_keyword("endobj"));
  EXPECT_TRUE(lx.match_keyword("stream"));  // comment skipped, end of data follows
  EXPECT_TRUE(lx.at_end());
  lx.set_position(1000);
  EXPECT_FALSE(lx.match_keyword("x"));
  EXPECT_EQ(lx.next_token(), "");
  EXPECT_EQ(lx.peek(), -1);

  for (int b = 0; b < 256; ++b) {
    const bool white = b == 0 || b == 9 || b == 10 || b == 12 || b == 13 || b == 32;
    const bool delim = std::string_view("%()/<>[]{}").find(static_cast<char>(b)) !=
                           std::string_view::npos && b != 0;
    EXPECT_EQ(is_whitespace(b), white) << b;
    EXPECT_EQ(is_delimiter(b), delim) << b;
    EXPECT_EQ(is_regular(b), !white && !delim) << b;
  }
}

}  // namespace
}  // namespace pdfdrell::cos
