#include "engine/cos/document/object_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/cos/document.h"
#include "engine/cos/document/cache.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/document/xref.h"
#include "engine/cos/tests/document_fixtures.h"
#include "engine/filters/flate.h"

namespace pdfdrell::cos {
namespace {

using testing::document_over;

// An uncompressed object stream numbered 1 with the given table and body.
std::string object_stream_file(std::string_view dict_entries, std::string_view table,
                               std::string_view body, std::string_view length = {}) {
  const std::string data = std::string(table) + std::string(body);
  const std::string first = std::to_string(table.size());
  std::string file = "1 0 obj\n<< /Type /ObjStm /First " + first + " " + std::string(dict_entries) +
                     " /Length " + (length.empty() ? std::to_string(data.size()) : std::string(length)) +
                     " >>\nstream\n" + data + "\nendstream\nendobj\n";
  return file;
}

struct Member {
  std::uint32_t number;
  std::uint32_t index;
};

Document over_stream(const std::string& file, std::initializer_list<Member> members) {
  XrefEntryMap entries{{1, XrefEntry::in_file(0, 0)}};
  for (Member m : members) entries[m.number] = XrefEntry::in_object_stream(1, m.index);
  return document_over(file, entries);
}

TEST(ObjectStreams, MembersAreFoundByIndexOrNumber) {
  // Row 3 holds object 13, row 5 object 12, row 4 has a negative offset and
  // row 2 an offset past the data.
  const std::string table = "10 0 11 5 20 99 13 10 9 -1 12 20 ";
  const std::string body = "(ten)(elf)(thirteen)(twelve)";
  const std::string file = object_stream_file("/N 6", table, body);
  Document d = over_stream(file, {{10, 0}, {11, 1}, {20, 2}, {12, 3}, {13, 3}, {9, 4}, {14, 9}});

  EXPECT_EQ(*load_object_or_null(d, 10, 0), Object::new_string("ten"));
  EXPECT_EQ(*load_object_or_null(d, 11, 0), Object::new_string("elf"));
  EXPECT_EQ(*load_object_or_null(d, 12, 0), Object::new_string("twelve"));
  EXPECT_EQ(*load_object_or_null(d, 13, 0), Object::new_string("thirteen"));
  EXPECT_TRUE(load_object_or_null(d, 10, 1)->is_null());  // members have generation 0 only
  EXPECT_EQ(load_object(d, 20, 0).error().message(), "object 20 is missing");
  EXPECT_EQ(load_object(d, 9, 0).error().message(), "object 9 is missing");
  EXPECT_EQ(load_object(d, 14, 0).error().message(), "object 14 is missing");

  auto stream = load_object_stream(d, 1);
  ASSERT_TRUE(stream);
  const auto& entries = (*stream)->entries;
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_FALSE(entries[2].valid);
  EXPECT_FALSE(entries[4].valid);
  EXPECT_EQ(entries[5].number, 12u);
  EXPECT_EQ(entries[5].offset, table.size() + 20);
  EXPECT_EQ(load_object_stream(d, 1)->get(), stream->get());  // decoded once
}

TEST(ObjectStreams, TableSizes) {
  struct Case {
    const char* name;
    std::string n;
    std::size_t entries;
    std::size_t slots;
  };
  const Case cases[] = {
      {"indirect /N counts as 0", "/N 5 0 R", 0, 0},
      {"/N beyond the rows present", "/N 7", 2, 7},
      {"/N clamped to a million", "/N 2000000", 2, 1000000},
      {"whole real /N", "/N 2.0", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = object_stream_file(c.n, "10 0 11 4 ", "(a) (b)");
    Document d = over_stream(file, {{10, 0}});
    auto stream = load_object_stream(d, 1);
    ASSERT_TRUE(stream) << stream.error().message();
    EXPECT_EQ((*stream)->entries.size(), c.entries);
    EXPECT_EQ((*stream)->slots, c.slots);
    EXPECT_EQ((*stream)->cost(), 24 * c.slots + (*stream)->data->size());
  }
}

TEST(ObjectStreams, LengthReferringToTheStreamItself) {
  const std::string file = object_stream_file("/N 1", "10 0 ", "(ten)", "1 0 R");
  Document d = over_stream(file, {{10, 0}});
  EXPECT_EQ(*load_object_or_null(d, 10, 0), Object::new_string("ten"));
}

TEST(ObjectStreams, CompressedStreamWithIndirectParameters) {
  const std::string table = "10 0 11 6 ";
  const std::string data = table + "(ten) [11]";
  const ByteVector packed = filters::flate_encode(as_bytes(data));
  std::string file = "1 0 obj\n<< /Type /ObjStm /N 2 /First " + std::to_string(table.size()) +
                     " /Filter /FlateDecode /DecodeParms 2 0 R /Length " +
                     std::to_string(packed.size()) + " >>\nstream\n";
  file.append(packed.begin(), packed.end());
  file += "\nendstream\nendobj\n";
  const std::uint64_t two = file.size();
  file += "2 0 obj << /Predictor 1 >> endobj\n";
  XrefEntryMap entries{{1, XrefEntry::in_file(0, 0)},
                       {2, XrefEntry::in_file(two, 0)},
                       {10, XrefEntry::in_object_stream(1, 0)},
                       {11, XrefEntry::in_object_stream(1, 1)}};
  Document d = document_over(file, entries);
  EXPECT_EQ(*load_object_or_null(d, 11, 0), testing::parse_text("[11]"));
  auto stream = load_object_stream(d, 1);
  ASSERT_TRUE(stream);
  EXPECT_EQ(*(*stream)->dependencies, (std::vector<std::uint32_t>{1, 2}));
}

TEST(ObjectStreams, BrokenStreams) {
  struct Case {
    const char* name;
    std::string file;
    std::string error;
  };
  const Case cases[] = {
      {"not a stream", "1 0 obj (no) endobj\n", "object 1 is missing"},
      {"undecodable", object_stream_file("/N 1 /Filter /DCTDecode", "10 0 ", "(x)"),
       "stream data could not be decoded: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document d = over_stream(c.file, {{10, 0}});
    auto member = load_object(d, 10, 0);
    ASSERT_FALSE(member);
    EXPECT_EQ(member.error().message().substr(0, c.error.size()), c.error);
    // The stream's error is reported under the member's number.
    EXPECT_EQ(unreadable_objects_report(d).size(), 1u);
  }
}

TEST(ObjectStreams, ReplacedStreamIsNeverCached) {
  const std::string file = object_stream_file("/N 1", "10 0 ", "(ten)");
  Document d = over_stream(file, {{10, 0}});
  SharedObject stored = load_object_or_null(d, 1, 0);
  d.set_object(1, 0, *stored);
  auto a = load_object_stream(d, 1);
  auto b = load_object_stream(d, 1);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->get(), b->get());
  EXPECT_EQ((*d.stream_cache->lock())->size(), 0u);
  EXPECT_EQ(*load_object_or_null(d, 10, 0), Object::new_string("ten"));
}

TEST(ObjectStreams, CacheKeepsWithinItsBounds) {
  // 257 object streams: storing the 257th drops all the others.
  std::string file;
  XrefEntryMap entries;
  for (std::uint32_t s = 1; s <= 257; ++s) {
    const std::string data = std::to_string(1000 + s) + " 0 (x)";
    entries[s] = XrefEntry::in_file(file.size(), 0);
    entries[1000 + s] = XrefEntry::in_object_stream(s, 0);
    file += std::to_string(s) + " 0 obj << /Type /ObjStm /N 1 /First " +
            std::to_string(data.size() - 3) + " /Length " + std::to_string(data.size()) +
            " >>\nstream\n" + data + "\nendstream\nendobj\n";
  }
  Document d = document_over(file, entries);
  for (std::uint32_t s = 1; s <= 256; ++s)
    ASSERT_EQ(*load_object_or_null(d, 1000 + s, 0), Object::new_string("x"));
  EXPECT_EQ((*d.stream_cache->lock())->size(), 256u);
  ASSERT_EQ(*load_object_or_null(d, 1257, 0), Object::new_string("x"));
  EXPECT_EQ((*d.stream_cache->lock())->size(), 1u);
}

}  // namespace
}  // namespace pdfdrell::cos
