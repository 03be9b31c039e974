#include "engine/cos/serialize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "engine/cos/names.h"
#include "engine/cos/parser.h"

namespace pdfdrell::cos {
namespace {

std::string real_text(double v) { return serialize_to_string(Object(v)); }

TEST(Serialize, Reals) {
  struct Case {
    double in;
    std::string_view out;
  };
  const Case kCases[] = {
      {0.5, "0.5"},
      {-0.0, "0"},
      {1.0, "1"},
      {-2.0, "-2"},
      {2147483647.0, "2147483647"},
      {-2147483647.0, "-2147483647"},
      {2147483648.0, "2147483648."},
      {-2147483648.0, "-2147483648."},
      {3000000000.0, "3000000000."},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
      {std::numeric_limits<double>::infinity(), "0"},
      {-std::numeric_limits<double>::infinity(), "0"},
      {0.1, "0.1"},
      {1e-7, "0.0000001"},
      {-1.5, "-1.5"},
      {123.456, "123.456"},
      {1e21, "1000000000000000000000."},
      {0.30000000000000004, "0.30000000000000004"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(real_text(c.in), c.out);
  }
  EXPECT_EQ(real_text(1e-300), "0." + std::string(299, '0') + "1");
  EXPECT_EQ(real_text(1e300), "1" + std::string(300, '0') + ".");
}

TEST(Serialize, RealsReadBackExactly) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    const std::string text = real_text(v);
    ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    auto back = parse_object(as_bytes(text));
    ASSERT_TRUE(back) << text;
    ASSERT_EQ(*back->as_number(), v) << text;
  }
}

TEST(Serialize, StringsChooseTheCheaperForm) {
  struct Case {
    PdfString in;
    std::string_view out;
  };
  const Case kCases[] = {
      {{"abc", false}, "(abc)"},
      {{"a(b)c\\", false}, "(a\\(b\\)c\\\\)"},
      {{std::string(1, '\0'), false}, "<00>"},
      {{std::string("ab\x01\x02" "cdef", 8), false}, "(ab\\001\\002cdef)"},
      {{std::string("ab\x01\x02\x03" "def", 8), false}, "<616201020364656 6>"},
      {{"AB", true}, "<4142>"},
      {{"", true}, "<>"},
      {{"", false}, "()"},
      {{"\b\t\n\f\r\x0b\xff", false}, "<08090A0C0D0BFF>"},
      {{"line one\nline two\t\r", false}, "(line one\\nline two\\t\\r)"},
      {{"x\x0b\xffyyyyyyyy", false}, "(x\\013\\377yyyyyyyy)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.out);
    std::string want(c.out);
    if (want.starts_with("<")) std::erase(want, ' ');  // blanks only for reading
    EXPECT_EQ(serialize_to_string(Object(c.in)), want);
  }
}

TEST(Serialize, NamesArraysDictionariesReferences) {
  struct Case {
    Object in;
    std::string_view out;
  };
  const Case kCases[] = {
      {Object::new_name("A B"), "/A#20B"},
      {Object::new_name("Name#1"), "/Name#231"},
      {Object::new_name(""), "/"},
      {Object::new_name(std::string_view("\0\x7f\x80%()/<>[]{}", 13)),
       "/#00#7F#80#25#28#29#2F#3C#3E#5B#5D#7B#7D"},
      {Array{0, 0, 612, 792}, "[0 0 612 792]"},
      {Array{}, "[]"},
      {Array{Array{}, Dictionary{}}, "[[] <<>>]"},
      {Dictionary{{names::Type, names::Page}, {names::Parent, ObjectId{3, 0}}, {names::Rotate, 90}},
       "<</Type /Page/Parent 3 0 R/Rotate 90>>"},
      {Dictionary{}, "<<>>"},
      {ObjectId{12, 0}, "12 0 R"},
      {ObjectId{4294967295u, 65535}, "4294967295 65535 R"},
      {Object(), "null"},
      {Object(true), "true"},
      {Object(false), "false"},
      {Object(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {Object(std::numeric_limits<std::int64_t>::max()), "9223372036854775807"},
      {Object(0), "0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(serialize_to_string(c.in), c.out);
  }
}

TEST(Serialize, StreamsWriteTheirTrueLengthInPlace) {
  Stream s = Stream::make(Dictionary{{names::Length, ObjectId{5, 0}}, {names::Filter, names::FlateDecode}},
                          {'a', 'b', 'c'});
  EXPECT_EQ(serialize_to_string(s), "<</Length 3/Filter /FlateDecode>>\nstream\nabc\nendstream");
  EXPECT_EQ(s.dict.find_reference(names::Length), (ObjectId{5, 0}));  // the stream is unchanged

  Stream no_length = Stream::make(Dictionary{{names::Type, names::XObject}}, {'x'});
  EXPECT_EQ(serialize_to_string(no_length), "<</Type /XObject/Length 1>>\nstream\nx\nendstream");

  for (auto [start, end] : {std::pair<std::size_t, std::size_t>{2, 1}, {0, 9}}) {
    Stream bad = Stream::make({}, {'a', 'b', 'c'});
    bad.start = start;
    bad.end = end;
    EXPECT_EQ(serialize_to_string(bad), "<</Length 0>>\nstream\n\nendstream");
  }

  ByteVector out;
  write_indirect_object(7, 1, Object(Array{1}), out);
  EXPECT_EQ(as_chars(out), "7 1 obj\n[1]\nendobj\n");
}

TEST(Serialize, ParsedObjectsRoundTrip) {
  constexpr std::string_view kInputs[] = {
      "<</Type/Page/MediaBox[0 0 612 792]/Parent 3 0 R/Contents[4 0 R 5 0 R]/Rotate 90>>",
      "[(a\\(b\\)c\\\\) <00ff> /A#20B#00 -1.25 0.0000001 3000000000.0 true false null]",
      "<</Nested<</Deeper[[[]]<<>>]>>/Str(line\\nbreak\\r\\t\\f\\b\\013)>>",
  };
  for (std::string_view in : kInputs) {
    SCOPED_TRACE(in);
    auto first = parse_object(as_bytes(in));
    ASSERT_TRUE(first);
    const std::string text = serialize_to_string(*first);
    auto second = parse_object(as_bytes(text));
    ASSERT_TRUE(second) << text;
    EXPECT_TRUE(first->equals(*second)) << text;
  }
}

TEST(PdfDate, Utc) {
  struct Case {
    std::int64_t seconds;
    std::string_view out;
  };
  const Case kCases[] = {
      {0, "D:19700101000000Z"},
      {1700000000, "D:20231114221320Z"},
      {-1, "D:19691231235959Z"},
      {-86400, "D:19691231000000Z"},
      {951782400, "D:20000229000000Z"},
      {253402300800, "D:100000101000000Z"},
      {-62135596800, "D:00010101000000Z"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(pdf_date_utc(c.seconds), c.out);
  }
  // The extremes must not overflow.
  EXPECT_FALSE(pdf_date_utc(std::numeric_limits<std::int64_t>::max()).empty());
  EXPECT_FALSE(pdf_date_utc(std::numeric_limits<std::int64_t>::min()).empty());
}

}  // namespace
}  // namespace pdfdrell::cos
