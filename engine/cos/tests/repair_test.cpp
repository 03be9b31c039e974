#include "engine/cos/document/repair.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/cos/document/objects.h"
#include "engine/cos/document/open.h"
#include "engine/cos/document/xref.h"
#include "engine/cos/names.h"
#include "engine/cos/tests/document_fixtures.h"

namespace pdfdrell::cos {
namespace {

using testing::document_over;
using testing::parse_text;
using testing::shared_bytes;

TEST(FindBytes, Windows) {
  const ByteSpan data = as_bytes("the quick obj brown obj");
  struct Case {
    const char* name;
    std::string_view pattern;
    std::uint64_t from, to;
    std::optional<std::uint64_t> expected;
  };
  const Case cases[] = {
      {"leftmost", " obj", 0, 100, 9},
      {"from past the first", " obj", 10, 100, 19},
      {"ending exactly at the window's end", " obj", 0, 13, 9},
      {"window one byte short", " obj", 0, 12, std::nullopt},
      {"window shorter than the pattern", " obj", 10, 13, std::nullopt},
      {"empty pattern", "", 0, 100, std::nullopt},
      {"from at the end", "obj", 23, 100, std::nullopt},
      {"anchor on a rare byte far in", "quick", 0, 100, 4},
      {"repeated anchors", "bb", 0, 100, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(find_bytes(data, c.pattern, c.from, c.to), c.expected);
  }
  EXPECT_EQ(find_bytes(as_bytes("aXbXcX"), "cX", 0, 6), 4u);
}

TEST(CatalogScore, RootMustLeadToACatalog) {
  const std::string file =
      "1 0 obj << /Type /Catalog >> endobj\n"
      "2 0 obj << /Pages 5 0 R >> endobj\n"
      "3 0 obj << /Type /Page >> endobj\n"
      "4 0 obj (string) endobj\n";
  Document d = document_over(file, {{1, XrefEntry::in_file(0, 0)},
                                    {2, XrefEntry::in_file(file.find("2 0 obj"), 0)},
                                    {3, XrefEntry::in_file(file.find("3 0 obj"), 0)},
                                    {4, XrefEntry::in_file(file.find("4 0 obj"), 0)}});
  struct Case {
    const char* trailer;
    std::uint8_t score;
    std::uint64_t position;
  };
  const Case cases[] = {
      {"<< /Root 1 0 R >>", 1, 77},       {"<< /Root 2 0 R >>", 1, 77},
      {"<< /Root 3 0 R >>", 0, 77},       {"<< /Root 4 0 R >>", 2, 0},
      {"<< /Root 9 0 R >>", 2, 0},        {"<< /Root 1 3 R >>", 2, 0},
      {"<< /Root << /Type /Catalog >> >>", 2, 0}, {"<< >>", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trailer);
    EXPECT_EQ(catalog_score(d, 77, parse_text(c.trailer).dictionary()),
              std::make_pair(c.score, c.position));
  }
}

TEST(ScanObjectHeaders, WhatCountsAsAHeader) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<ObjectHeaderHit> hits;
  };
  const Case cases[] = {
      {"at the start", "12 0 obj", {{0, 12, 0, 8}}},
      {"after a letter", "x12 0 obj", {}},
      {"after >", ">12 0 obj", {{1, 12, 0, 9}}},
      {"comment between", "12 %c\n0 obj", {{0, 12, 0, 11}}},
      {"keyword run on", "12 0 objx", {}},
      {"keyword and delimiter", "12 0 obj<<", {{0, 12, 0, 8}}},
      {"number too large", "4294967296 0 obj 5 0 obj", {{17, 5, 0, 24}}},
      {"generation too large", " 7 70000 obj", {{1, 7, 0, 12}}},
      {"sign is no digit", "+7 0 obj", {}},
      {"three numbers", "1 2 3 obj", {{2, 2, 3, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scan_object_headers(as_bytes(c.text)), c.hits);
  }
}

// A file whose objects only its headers can find.
struct Damaged {
  std::string file;
  Document document;
  std::vector<std::string> warnings;

  explicit Damaged(std::string text) : file(std::move(text)), document(Document::blank(shared_bytes(file))) {}
  Expected<void, CosError> rebuild() { return rebuild_from_object_headers(document, warnings); }
};

TEST(Rebuild, LastHeaderWinsAndTrailerIsFound) {
  Damaged f(
      "%PDF-1.4\n"
      "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
      "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n"
      "12 0 obj (old) endobj\n"
      "12 0 obj (new) endobj\n"
      "trailer << /Root 1 0 R /Size 13 /Prev 999 >>\n"
      "trailer << /Root 12 0 R >>\n");
  ASSERT_TRUE(f.rebuild());
  EXPECT_EQ(*load_object_or_null(f.document, 12, 0), Object::new_string("new"));
  // The second trailer's /Root is no dictionary; the first one is chosen and
  // loses its section keys.
  EXPECT_EQ(f.document.trailer, parse_text("<< /Root 1 0 R /Size 13 >>").dictionary());
  EXPECT_TRUE(f.document.revisions->empty());
  EXPECT_EQ(f.warnings, std::vector<std::string>{"rebuilt cross-reference index from 3 object headers"});
}

TEST(Rebuild, LaterOfTwoGoodTrailersWins) {
  Damaged f(
      "1 0 obj << /Type /Catalog >> endobj\n"
      "2 0 obj << /Pages 3 0 R >> endobj\n"
      "trailer << /Root 1 0 R /A 1 >>\n"
      "trailer << /Root 2 0 R /A 2 >>\n");
  ASSERT_TRUE(f.rebuild());
  EXPECT_EQ(f.document.trailer.find_integer("A"), 2);
}

TEST(Rebuild, CatalogFoundAmongObjectsWithoutTrailer) {
  Damaged f(
      "3 0 obj << /Type /Page >> endobj\n"
      "7 2 obj << /Type /Catalog >> endobj\n");
  ASSERT_TRUE(f.rebuild());
  EXPECT_EQ(f.document.trailer, parse_text("<< /Root 7 2 R >>").dictionary());
}

TEST(Rebuild, XrefStreamDictionaryAsTrailer) {
  Damaged f(
      "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
      "2 0 obj << /Type /Pages >> endobj\n"
      "9 0 obj << /Type /XRef /Root 1 0 R /W [1 2 1] /Size 10 /Length 4 >>\nstream\nABCD\nendstream endobj\n");
  ASSERT_TRUE(f.rebuild());
  EXPECT_EQ(f.document.trailer, parse_text("<< /Root 1 0 R /Size 10 >>").dictionary());
}

TEST(Rebuild, ObjectStreamMembersJoinTheIndex) {
  const std::string data = "5 0 6 6 (five)(six)";
  Damaged f(
      "1 0 obj << /Type /Catalog >> endobj\n"
      "4 0 obj << /Type /ObjStm /N 2 /First 8 /Length " + std::to_string(data.size()) +
      " >>\nstream\n" + data + "\nendstream endobj\n"
      "6 0 obj (six from its header) endobj\n"
      "trailer << /Root 1 0 R >>\n");
  ASSERT_TRUE(f.rebuild());
  EXPECT_EQ(*load_object_or_null(f.document, 5, 0), Object::new_string("five"));
  EXPECT_EQ(*load_object_or_null(f.document, 6, 0), Object::new_string("six from its header"));
  EXPECT_EQ(f.warnings.back(), "rebuilt cross-reference index from 4 object headers");
}

TEST(Rebuild, Failures) {
  Damaged none("no headers at all");
  auto r = none.rebuild();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "syntax error at byte 0: no objects found");

  Damaged no_catalog("1 0 obj << /Type /Page >> endobj\ntrailer << /Root 5 0 R >>\n");
  r = no_catalog.rebuild();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "syntax error at byte 0: no document catalog found");
}

TEST(LocateLeftOut, AddsNamedObjectsOnly) {
  // The table says "0 5" with object 0 in use, so it was written one off:
  // object 5, which the index lacks, is taken from its header. Object 6 is
  // suspect and listed free: it stays free. Object 8 is suspect and missing.
  const std::string file =
      "xref\n0 5\n0000000100 00000 n \n"
      "5 0 obj (five) endobj\n6 0 obj (six) endobj\n8 0 obj (eight) endobj\n9 0 obj (nine) endobj\n";
  Document d = document_over(file, {{0, XrefEntry::in_file(100, 0)}, {6, XrefEntry::free(1)}});
  d.revisions = std::make_shared<const std::vector<XrefRevision>>(std::vector<XrefRevision>{{0, false, false}});
  d.suspects = std::make_shared<const std::vector<XrefSuspect>>(
      std::vector<XrefSuspect>{{0, 6}, {0, 8}});
  std::vector<std::string> warnings;
  locate_left_out_objects(d, warnings);
  EXPECT_EQ(warnings, std::vector<std::string>{
                          "the cross-reference data leaves out 2 objects the file contains; "
                          "located them by their object headers"});
  EXPECT_EQ(xref_lookup(*d.xref_index, 5, d.file()), XrefEntry::in_file(file.find("5 0 obj"), 0));
  EXPECT_EQ(xref_lookup(*d.xref_index, 6, d.file()), XrefEntry::free(1));
  EXPECT_TRUE(xref_lookup(*d.xref_index, 8, d.file()).is_in_file());
  EXPECT_TRUE(xref_lookup(*d.xref_index, 9, d.file()).is_none());
  EXPECT_EQ(d.repair_map->size(), 4u);  // every header, listed or not
}

}  // namespace
}  // namespace pdfdrell::cos
