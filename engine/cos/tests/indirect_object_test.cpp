#include "engine/cos/indirect_object.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/cos/names.h"

namespace pdfdrell::cos {
namespace {

Expected<IndirectObject, CosError> read_at(std::string_view file, std::uint64_t offset = 0,
                                           LengthResolver resolver = {},
                                           const EndstreamOffsets* offsets = nullptr) {
  return read_indirect_object(as_bytes(file), nullptr, offset, resolver, offsets);
}

std::string data_of(const Object& o) { return std::string(as_chars(o.stream().raw_bytes())); }

// Where a stream's data ends is the central decision: /Length is trusted
// only when what follows it looks like the end of the stream.
TEST(IndirectObject, StreamDataBoundaries) {
  struct Case {
    const char* name;
    std::string file;
    std::string data;  // empty with `error` set: the read fails
    const char* error = nullptr;
  };
  const Case cases[] = {
      {"exact length", "1 0 obj << /Length 5 >> stream\nhello\nendstream endobj", "hello"},
      {"CR LF after keyword", "1 0 obj << /Length 5 >> stream\r\nhello\r\nendstream", "hello"},
      {"lone CR after keyword", "1 0 obj << /Length 5 >> stream\rhello endstream", "hello"},
      {"spaces then line end", "1 0 obj << /Length 5 >> stream  \t\nhello endstream", "hello"},
      {"space then data: the space is data", "1 0 obj << /Length 6 >> stream hello\nendstream",
       " hello"},
      {"one byte short, last byte not white: next endstream decides",
       "1 0 obj << /Length 4 >> stream\nhello\nendstream", "hello"},
      {"one byte short, last byte white: length confirmed",
       "1 0 obj << /Length 5 >> stream\nhello \nendstream", "hello"},
      {"length too long, no endstream", "1 0 obj << /Length 500 >> stream\nhello", "",
       "syntax error at byte 33: stream without endstream"},
      {"length fits, garbage after, no endstream",
       "1 0 obj << /Length 5 >> stream\nhelloGARBAGE", "hello"},
      {"no length, CR LF before endstream dropped",
       "1 0 obj << >> stream\nab\r\nendstream", "ab"},
      {"no length, LF CR before endstream loses only the CR",
       "1 0 obj << >> stream\nab\n\rendstream", "ab\n"},
      {"no length, nothing before endstream", "1 0 obj << >> stream\nendstream", ""},
      {"negative length is no length", "1 0 obj << /Length -3 >> stream\nabc\nendstream", "abc"},
      {"misspelt endstream then end of file", "1 0 obj << /Length 3 >> stream\nabcendstrea",
       "abc"},
      {"endobj then next object header",
       "1 0 obj << /Length 3 >> stream\nabc\nendobj\n2 0 obj 5 endobj", "abc"},
      {"endobj then xref", "1 0 obj << /Length 3 >> stream\nabc endobj xref", "abc"},
      {"endobj then something else: not confirmed, no endstream: fallback",
       "1 0 obj << /Length 3 >> stream\nabc endobj junk", "abc"},
      {"endstream only as part of a word does not count",
       "1 0 obj << >> stream\nabc endstreamx", "", "syntax error at byte 21: stream without endstream"},
      {"no stream data end at all", "1 0 obj << >> stream\nabc", "",
       "syntax error at byte 21: stream without endstream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = read_at(c.file);
    if (c.error) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message(), c.error);
      continue;
    }
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_TRUE(r->object.is_stream());
    EXPECT_EQ(data_of(r->object), c.data);
    // /Length always tells the data's real length.
    EXPECT_EQ(r->object.stream().dict.find_integer(names::Length),
              static_cast<std::int64_t>(c.data.size()));
  }
}

TEST(IndirectObject, LengthResolverAndEndstreamList) {
  const std::string file = "1 0 obj << /Length 9 0 R /A 1 >> stream\nhi there\nendstream";
  // A declining resolver: the endstream decides.
  auto declined = read_at(file);
  ASSERT_TRUE(declined);
  EXPECT_EQ(data_of(declined->object), "hi there");
  // /Length keeps its place when it is corrected.
  EXPECT_EQ(declined->object.stream().dict.entry(0).key(), "Length");

  // A resolver giving 2: "ther" follows, not an end: the endstream still decides.
  auto two = [](ObjectId id) -> std::optional<std::uint64_t> {
    return id.number == 9 ? std::optional<std::uint64_t>(2) : std::nullopt;
  };
  auto r2 = read_at(file, 0, two);
  ASSERT_TRUE(r2);
  EXPECT_EQ(data_of(r2->object), "hi there");
  auto eight = [](ObjectId) -> std::optional<std::uint64_t> { return 8; };
  auto r8 = read_at(file, 0, eight);
  ASSERT_TRUE(r8);
  EXPECT_EQ(data_of(r8->object), "hi there");

  // The list decides instead of a scan; a list whose only entry lies before
  // the data start finds nothing.
  const std::string two_streams =
      "1 0 obj << >> stream\nAA\nendstream endobj 2 0 obj << >> stream\nBB\nendstream";
  const EndstreamOffsets all = find_endstream_offsets(as_bytes(two_streams));
  ASSERT_EQ(all.size(), 2u);
  const std::uint64_t second = two_streams.find("2 0 obj");
  auto r = read_at(two_streams, second, {}, &all);
  ASSERT_TRUE(r);
  EXPECT_EQ(data_of(r->object), "BB");
  const EndstreamOffsets first_only{all[0]};
  auto none = read_at(two_streams, second, {}, &first_only);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().detail(), "stream without endstream");
}

TEST(IndirectObject, SharedBufferIsNotCopied) {
  const std::string text = "junk 4 2 obj << /Length 3 >> stream\nabc\nendstream endobj";
  auto buffer = std::make_shared<const ByteVector>(text.begin(), text.end());
  StreamData shared = buffer;
  auto r = read_indirect_object(ByteSpan(*buffer), &shared, 5);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->number, 4u);
  EXPECT_EQ(r->generation, 2u);
  const Stream& s = r->object.stream();
  EXPECT_EQ(s.data, buffer);
  EXPECT_EQ(s.start, text.find("abc"));
  EXPECT_EQ(s.end, s.start + 3);

  // A buffer shorter than the bytes read: the data cannot point into it.
  auto short_buffer = std::make_shared<const ByteVector>(text.begin(), text.begin() + 38);
  StreamData short_shared = short_buffer;
  auto past = read_indirect_object(as_bytes(text), &short_shared, 5);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error().detail(), "stream data past the end of the file");
}

TEST(IndirectObject, HeadersAndBodies) {
  struct Case {
    std::string file;
    std::uint32_t number;
    std::uint16_t generation;
    const char* error;  // null: reads; the object is checked separately
  };
  const Case cases[] = {
      {"4294967296 0 obj 1 endobj", 4294967295u, 0, nullptr},
      {"7 70000 obj 1 endobj", 7, 65535, nullptr},
      {"+7 0 obj 1 endobj", 7, 0, nullptr},
      {"  % c\n 7 0 obj 1", 7, 0, nullptr},  // "endobj" is not required
      {"7 0 obj ] endobj", 7, 0, nullptr},   // a stray delimiter reads as null
      {"-7 0 obj 1 endobj", 0, 0, "syntax error at byte 0: expected object header"},
      {"7 obj 1 endobj", 0, 0, "syntax error at byte 0: expected object header"},
      {"99999999999999999999 0 obj 1", 0, 0, "syntax error at byte 0: expected object header"},
      {"7 0 objx 1 endobj", 0, 0, "syntax error at byte 4: expected 'obj'"},
      {"7 0 obj endobj", 0, 0, "syntax error at byte 8: unexpected keyword endobj"},
      {"7 0 obj ] junk", 0, 0, "syntax error at byte 8: unexpected byte 0x5d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto r = read_at(c.file);
    if (c.error) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message(), c.error);
      continue;
    }
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(r->number, c.number);
    EXPECT_EQ(r->generation, c.generation);
  }
  EXPECT_TRUE(read_at("7 0 obj ] endobj")->object.is_null());
  EXPECT_EQ(read_at("7 0 obj 1 endobj")->object.as_integer(), 1);
  // A dictionary without "stream" is a dictionary; an array before "stream" is not a stream.
  EXPECT_TRUE(read_at("7 0 obj << >> endobj")->object.is_dictionary());
  EXPECT_TRUE(read_at("7 0 obj [ ] stream\nx\nendstream")->object.is_array());
  // An offset past the end reads at the end.
  EXPECT_EQ(read_at("7 0 obj 1", 1000).error().message(),
            "syntax error at byte 1000: expected object header");
}

TEST(IndirectObject, HeaderAt) {
  const std::string file = "xx 12 3 obj << >> endobj";
  const auto bytes = as_bytes(file);
  EXPECT_EQ(object_header_at(bytes, 12, 2), 3);
  EXPECT_EQ(object_header_at(bytes, 12, 3), 3);
  EXPECT_EQ(object_header_at(bytes, 13, 3), std::nullopt);
  EXPECT_EQ(object_header_at(bytes, 12, 0), std::nullopt);
  EXPECT_EQ(object_header_at(bytes, 12, 1000), std::nullopt);
  EXPECT_EQ(object_header_at(as_bytes("12 70000 obj"), 12, 0), std::nullopt);
  EXPECT_EQ(object_header_at(as_bytes("4294967308 0 obj"), 12, 0), std::nullopt);

  // Only 128 bytes are looked at: "obj" ending at the 128th byte is found,
  // one byte later it is not.
  for (std::size_t pad : {std::size_t{121}, std::size_t{122}}) {
    const std::string padded = std::string(pad, ' ') + "5 0 obj" + " 1 endobj";
    const bool found = pad + 7 <= 128;
    EXPECT_EQ(object_header_at(as_bytes(padded), 5, 0).has_value(), found) << pad;
  }
}

TEST(IndirectObject, EndstreamOffsets) {
  const std::string file = "endstream xendstream endstreamx endstream>endstream";
  EXPECT_EQ(find_endstream_offsets(as_bytes(file)), (EndstreamOffsets{0, 11, 32, 42}));
  EXPECT_TRUE(find_endstream_offsets(as_bytes("endstrea")).empty());
  EXPECT_TRUE(is_endstream_at(as_bytes(file), 42));
  EXPECT_FALSE(is_endstream_at(as_bytes(file), 43));
  EXPECT_FALSE(is_endstream_at(as_bytes(file), 21));
  EXPECT_FALSE(is_endstream_at(as_bytes(file), UINT64_MAX));
}

}  // namespace
}  // namespace pdfdrell::cos
