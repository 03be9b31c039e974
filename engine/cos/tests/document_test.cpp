#include "engine/cos/document.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/cos/document/objects.h"
#include "engine/cos/document/xref.h"
#include "engine/cos/names.h"
#include "engine/cos/tests/document_fixtures.h"

namespace pdfdrell::cos {
namespace {

using testing::document_over;
using testing::parse_text;

TEST(Document, NewDocumentHasPageTreeAndCatalog) {
  Document d = Document::create();
  ASSERT_EQ(d.objects.size(), 2u);
  EXPECT_EQ(*d.objects.at(1).object, parse_text("<< /Type /Pages /Kids [] /Count 0 >>"));
  EXPECT_EQ(*d.objects.at(2).object, parse_text("<< /Type /Catalog /Pages 1 0 R >>"));
  EXPECT_EQ(d.trailer, parse_text("<< /Root 2 0 R >>").dictionary());
  EXPECT_EQ(d.version, "1.7");
  EXPECT_EQ(d.decode_limit, 1073741824u);
  EXPECT_FALSE(d.read_only());
  EXPECT_EQ(d.next_number_hint, 3u);
  EXPECT_EQ(d.root_id(), (ObjectId{2, 0}));
  EXPECT_TRUE(d.warnings->empty());
  EXPECT_TRUE(d.revisions->empty());
  EXPECT_EQ(d.next_object_number(), 3u);
}

TEST(Document, NextObjectNumberSkipsEverythingKnown) {
  // Object 4 listed free, 5 in use, 6 deleted in the table, 8 in an object stream.
  Document d = document_over("", {{4, XrefEntry::free(1)},
                                  {5, XrefEntry::in_file(10, 0)},
                                  {8, XrefEntry::in_object_stream(5, 0)}});
  d.objects.emplace(6, ObjectEntry::deleted(1));
  d.next_number_hint = 4;
  EXPECT_EQ(d.next_object_number(), 7u);
  EXPECT_EQ(d.next_number_hint, 8u);
  EXPECT_EQ(d.next_object_number(), 9u);

  struct Case {
    std::uint32_t hint;
    std::uint32_t expected;
    std::uint32_t hint_after;
  };
  const Case cases[] = {
      {0, 1, 2},                          // hint 0 starts at 1
      {4294967295u, 1, 4294967295u},      // exhausted: lowest free from 1, hint stays
      {4294967294u, 4294967294u, 4294967295u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    Document e = Document::blank(nullptr);
    e.next_number_hint = c.hint;
    EXPECT_EQ(e.next_object_number(), c.expected);
    EXPECT_EQ(e.next_number_hint, c.hint_after);
  }

  // After 4294967294 the search goes on at 1; 4294967295 is never given.
  Document f = Document::blank(nullptr);
  f.objects.emplace(4294967294u, ObjectEntry::deleted(0));
  f.objects.emplace(1, ObjectEntry::deleted(0));
  f.next_number_hint = 4294967294u;
  EXPECT_EQ(f.next_object_number(), 2u);
}

TEST(Document, SetObjectRaisesHintAndReplaces) {
  Document d = Document::create();
  d.next_number_hint = 5;
  d.set_object(3, 0, Object(1));
  EXPECT_EQ(d.next_number_hint, 5u);
  d.set_object(10, 2, Object(2));
  EXPECT_EQ(d.next_number_hint, 11u);
  EXPECT_EQ(d.generation_of(10), 2u);
  auto previous = d.store_entry(10, ObjectEntry::deleted(3));
  ASSERT_TRUE(previous);
  EXPECT_EQ(*previous->object, Object(2));
  d.set_object(4294967295u, 0, Object());
  EXPECT_EQ(d.next_number_hint, 4294967295u);

  // A stream pointing into part of a foreign buffer gets a buffer of its own.
  auto foreign = testing::shared_bytes("xxxxDATAxxxx");
  d.set_object(20, 0, Object(Stream{Dictionary{}, foreign, 4, 8}));
  const Stream& stored = d.objects.at(20).object->stream();
  EXPECT_NE(stored.data, foreign);
  EXPECT_EQ(as_chars(stored.raw_bytes()), "DATA");
}

TEST(Document, GenerationOf) {
  Document d = document_over("", {{3, XrefEntry::free(7)},
                                  {4, XrefEntry::in_file(10, 2)},
                                  {5, XrefEntry::in_object_stream(9, 1)}});
  d.delete_object(6, 4);
  d.delete_object(7, 65535);
  d.objects.emplace(8, ObjectEntry::mismatched(1, 0, make_shared_object(Object())));
  const std::pair<std::uint32_t, std::uint16_t> cases[] = {
      {3, 7}, {4, 2}, {5, 0}, {6, 5}, {7, 65535}, {8, 1}, {99, 0}};
  for (auto [number, generation] : cases) {
    SCOPED_TRACE(number);
    EXPECT_EQ(d.generation_of(number), generation);
  }
}

TEST(Document, WarningsAreCopiedOnWrite) {
  Document d = Document::create();
  d.push_warning("first");
  Document copy = d.clone();
  d.push_warning("second");
  EXPECT_EQ(*d.warnings, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(*copy.warnings, (std::vector<std::string>{"first"}));
}

TEST(Document, CloneAndForkShareWhatTheyShould) {
  Document d = Document::create();
  Document copy = d.clone();
  copy.trailer.set(names::Size, Object(9));
  copy.set_object(1, 0, Object(5));
  EXPECT_FALSE(d.trailer.contains(names::Size));
  EXPECT_TRUE(d.objects.at(1).object->is_dictionary());
  EXPECT_EQ(copy.object_cache, d.object_cache);
  EXPECT_EQ(copy.objects.at(2).object, d.objects.at(2).object);  // shared, not copied

  DocumentFork fork = d.fork();
  EXPECT_NE(fork.document.object_cache, d.object_cache);
  EXPECT_NE(fork.document.stream_cache, d.stream_cache);
  EXPECT_EQ(fork.document.unreadable, d.unreadable);
  EXPECT_EQ(fork.document.jbig2_globals_cache, d.jbig2_globals_cache);
  EXPECT_EQ(fork.document.searched_numbers, d.searched_numbers);
  EXPECT_EQ(fork.document.state_token, d.state_token);
  EXPECT_EQ(fork.checked_stream_count, 0u);
}

TEST(Document, RevisionEndOffsets) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::uint64_t> revisions;
    std::uint64_t shift;
    std::vector<std::uint64_t> ends;
  };
  const std::string two = "AAAA%%EOF\r\nBBBB%%EOF\r\n";
  const Case cases[] = {
      {"two revisions ending in CR LF", two, {0, 11}, 0, {11, 22}},
      {"%%EOF ends the file", "AAAA%%EOF", {0}, 0, {9}},
      {"no %%EOF after the offset", "%%EOF AAAA", {3}, 0, {}},
      {"same %%EOF twice is listed once", "AAAA%%EOF\nB", {0, 1}, 0, {10}},
      {"LF CR and no third line end", "A%%EOF\n\r\n", {0}, 0, {8}},
      {"shift added to every offset", "xx%%EOF\nyy%%EOF\n", {0, 6}, 2, {8, 16}},
      {"fewer than 5 bytes left", "%%EOF", {1}, 0, {}},
      {"offset beyond the file", "%%EOF", {100}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document d = Document::blank(testing::shared_bytes(c.file));
    std::vector<XrefRevision> revisions;
    for (std::uint64_t o : c.revisions) revisions.push_back({o, false, false});
    d.revisions = std::make_shared<const std::vector<XrefRevision>>(std::move(revisions));
    d.header_shift = c.shift;
    EXPECT_EQ(d.revision_end_offsets(), c.ends);
  }
}

TEST(Document, ObjectNumbersMergeIndexAndTable) {
  Document d = document_over("", {{1, XrefEntry::in_file(10, 0)},
                                  {2, XrefEntry::free(0)},
                                  {3, XrefEntry::in_object_stream(7, 0)},
                                  {5, XrefEntry::in_file(20, 0)}});
  d.delete_object(3, 0);
  d.set_object(4, 0, Object(1));
  d.set_object(9, 0, Object(1));
  d.set_object(5, 0, Object(1));
  EXPECT_EQ(d.object_numbers(), (std::vector<std::uint32_t>{1, 4, 5, 9}));
  EXPECT_EQ(d.object_table_numbers(), (std::vector<std::uint32_t>{3, 4, 5, 9}));
}

TEST(Document, RootAndFileId) {
  const std::string file =
      "1 0 obj\n[<0102> (second)]\nendobj\n"
      "2 0 obj\n(indirect first)\nendobj\n";
  Document d = document_over(file, {{1, XrefEntry::in_file(0, 0)},
                                    {2, XrefEntry::in_file(file.find("2 0 obj"), 0)}});
  struct Case {
    const char* id;
    std::string expected;
  };
  const Case cases[] = {
      {"1 0 R", "\x01\x02"},
      {"[2 0 R]", "indirect first"},
      {"[]", ""},
      {"/Name", ""},
      {"[/Name (x)]", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    d.trailer.set(names::ID, parse_text(c.id));
    const ByteVector id = d.file_id();
    EXPECT_EQ(std::string(id.begin(), id.end()), c.expected);
  }
  d.trailer.set(names::Root, Object(names::Catalog));
  EXPECT_FALSE(d.root_id());
}

}  // namespace
}  // namespace pdfdrell::cos
