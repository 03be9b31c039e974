#include "engine/cos/writer/xref_output.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/cos/names.h"
#include "engine/cos/parser.h"
#include "engine/cos/serialize.h"
#include "engine/filters/flate.h"
#include "tools/testing/peer.h"

namespace pdfdrell::cos {
namespace {

std::string text(const ByteVector& v) { return std::string(as_chars(v)); }

TEST(XrefTable, CompleteFileGetsEntryZeroAndTwentyByteRows) {
  XrefEntries entries;
  entries.set(1, XrefEntry::in_file(15, 0));
  entries.set(2, XrefEntry::in_file(1234567, 0));
  entries.set(3, XrefEntry::free(7));
  ByteVector out;
  write_xref_table(entries, true, out);
  EXPECT_EQ(text(out),
            "xref\n0 4\n"
            "0000000000 65535 f \n"
            "0000000015 00000 n \n"
            "0001234567 00000 n \n"
            "0000000000 00007 f \n");
}

TEST(XrefTable, UpdatesListOnlyTheirRunsInAscendingOrder) {
  struct Case {
    std::vector<std::uint32_t> numbers;
    std::string_view expected;
  };
  const Case kCases[] = {
      {{}, "xref\n0 0\n"},
      {{9, 5, 6},
       "xref\n5 2\n0000000100 00000 n \n0000000100 00000 n \n9 1\n0000000100 00000 n \n"},
  };
  for (const Case& c : kCases) {
    XrefEntries entries;
    for (std::uint32_t n : c.numbers) entries.set(n, XrefEntry::in_file(100, 0));
    ByteVector out;
    write_xref_table(entries, false, out);
    EXPECT_EQ(text(out), c.expected);
  }
}

TEST(XrefEntries, LaterSettingOfANumberWins) {
  XrefEntries entries;
  entries.set(4, XrefEntry::in_file(10, 0));
  entries.set(2, XrefEntry::in_file(20, 0));
  entries.set(4, XrefEntry::free(3));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(*entries.find(4), XrefEntry::free(3));
  EXPECT_EQ(entries.sorted().front().first, 2u);
}

TEST(Startxref, Framing) {
  ByteVector out;
  write_startxref(4711, out);
  EXPECT_EQ(text(out), "\nstartxref\n4711\n%%EOF\n");
}

struct ParsedXrefStream {
  Dictionary dict;
  ByteVector rows;  // still predicted
};

// Reads back "N 0 obj <<...>>\nstream\n...\nendstream" as written.
ParsedXrefStream parse_written_stream(const ByteVector& out) {
  const std::string s = text(out);
  const std::size_t dict_at = s.find("<<");
  const std::size_t data_at = s.find("\nstream\n") + 8;
  const std::size_t data_end = s.find("\nendstream");
  auto parsed = parse_object(as_bytes(std::string_view(s).substr(dict_at, data_at - 8 - dict_at)));
  EXPECT_TRUE(parsed.has_value());
  ParsedXrefStream result;
  if (parsed && parsed->is_dictionary()) result.dict = parsed->dictionary();
  auto inflated = filters::flate_decode(
      as_bytes(std::string_view(s).substr(data_at, data_end - data_at)), 1 << 20);
  EXPECT_TRUE(inflated.ok());
  result.rows = inflated.output;
  return result;
}

TEST(XrefStream, DictionaryIsTheTrailerWithStreamKeys) {
  XrefEntries entries;
  entries.set(1, XrefEntry::in_file(15, 0));
  entries.set(2, XrefEntry::in_object_stream(5, 1));
  Dictionary trailer{{names::Root, Object(ObjectId{1, 0})}, {names::Prev, Object(9)}};
  ByteVector out;
  write_xref_stream(out, 0, trailer, entries, 3);
  EXPECT_EQ(trailer.find_integer(names::Size), 4);
  ParsedXrefStream xs = parse_written_stream(out);
  ASSERT_TRUE(xs.dict.remove(names::Length).has_value());
  EXPECT_EQ(serialize_to_string(Object(xs.dict)),
            "<</Root 1 0 R/Prev 9/Type /XRef/Size 4/W [1 1 1]/Index [1 3]"
            "/Filter /FlateDecode/DecodeParms <</Predictor 12/Columns 3>>>>");
  EXPECT_EQ(xs.rows.size(), 3u * 4u);
  EXPECT_TRUE(text(out).starts_with("3 0 obj\n"));
  EXPECT_TRUE(text(out).ends_with("\nendstream\nendobj\n\nstartxref\n0\n%%EOF\n"));
}

TEST(XrefStream, WidthsFollowTheLargestValues) {
  struct Case {
    std::uint64_t offset;
    bool with_prev;
    std::string_view widths;
  };
  const Case kCases[] = {
      {200, true, "[1 1 1]"},
      {65536, true, "[1 3 1]"},
      {200, false, "[1 1 2]"},  // entry 0 carries generation 65535
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.offset);
    XrefEntries entries;
    entries.set(7, XrefEntry::in_file(c.offset, 0));
    Dictionary trailer;
    if (c.with_prev) trailer.set(names::Prev, Object(100));
    ByteVector out;
    write_xref_stream(out, 0, trailer, entries, 8);
    ParsedXrefStream xs = parse_written_stream(out);
    EXPECT_EQ(serialize_to_string(*xs.dict.find(names::W)), c.widths);
    EXPECT_EQ(entries.contains(0), !c.with_prev);
  }
}

TEST(XrefStream, RowsUndoToTheEntries) {
  XrefEntries entries;
  entries.set(1, XrefEntry::in_file(70000, 2));
  entries.set(2, XrefEntry::in_object_stream(9, 3));
  entries.set(4, XrefEntry::free(1));
  Dictionary trailer{{names::Prev, Object(50)}};
  ByteVector out;
  write_xref_stream(out, 1000, trailer, entries, 9);
  ParsedXrefStream xs = parse_written_stream(out);
  EXPECT_EQ(serialize_to_string(*xs.dict.find(names::Index)), "[1 2 4 1 9 1]");
  const std::size_t columns = 1 + 3 + 1;
  ASSERT_EQ(xs.rows.size(), 4 * (columns + 1));
  std::vector<std::uint8_t> above(columns, 0);
  std::vector<std::vector<std::uint8_t>> rows;
  for (std::size_t r = 0; r < 4; ++r) {
    ASSERT_EQ(xs.rows[r * (columns + 1)], 2);
    for (std::size_t c = 0; c < columns; ++c) {
      above[c] = static_cast<std::uint8_t>(above[c] + xs.rows[r * (columns + 1) + 1 + c]);
    }
    rows.push_back(above);
  }
  EXPECT_EQ(rows[0], (std::vector<std::uint8_t>{1, 0x01, 0x11, 0x70, 2}));
  EXPECT_EQ(rows[1], (std::vector<std::uint8_t>{2, 0, 0, 9, 3}));
  EXPECT_EQ(rows[2], (std::vector<std::uint8_t>{0, 0, 0, 0, 1}));
  EXPECT_EQ(rows[3], (std::vector<std::uint8_t>{1, 0, 0x03, 0xE8, 0}));  // its own offset 1000
}

TEST(XrefStream, QpdfReadsACompleteFileEndedByOne) {
  if (!testing::peer_available("qpdf")) GTEST_SKIP() << "qpdf missing";
  ByteVector out;
  const std::string_view header = "%PDF-1.5\n";
  out.insert(out.end(), header.begin(), header.end());
  XrefEntries entries;
  entries.set(1, XrefEntry::in_file(out.size(), 0));
  write_indirect_object(1, 0, Object(Dictionary{{names::Type, Object(names::Catalog)},
                                                {names::Pages, Object(ObjectId{2, 0})}}),
                        out);
  entries.set(2, XrefEntry::in_file(out.size(), 0));
  write_indirect_object(
      2, 0,
      Object(Dictionary{{names::Type, Object(names::Pages)},
                        {names::Kids, Object(Array{})},
                        {names::Count, Object(0)}}),
      out);
  Dictionary trailer{{names::Root, Object(ObjectId{1, 0})}};
  ensure_file_id(trailer, 1, out);
  write_xref_stream(out, 0, trailer, entries, 3);
  testing::TempDir dir;
  testing::write_file(dir / "x.pdf", text(out));
  auto check = testing::run_peer({"qpdf", "--check", (dir / "x.pdf").string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  auto show = testing::run_peer({"qpdf", "--show-xref", (dir / "x.pdf").string()});
  EXPECT_NE(show.out.find("1/0: uncompressed; offset = 9"), std::string::npos) << show.out;
}

TEST(FileId, ContentIdIsStableAndSeeded) {
  const std::string data(10000, 'a');
  Object a = content_file_id(as_bytes(data), 1);
  Object b = content_file_id(as_bytes(data), 1);
  Object c = content_file_id(as_bytes(data), 2);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  ASSERT_TRUE(a.is_array());
  ASSERT_EQ(a.array().size(), 2u);
  EXPECT_EQ(a.array()[0], a.array()[1]);
  EXPECT_TRUE(a.array()[0].string().hex);
  EXPECT_EQ(a.array()[0].string().bytes.size(), 16u);
  // Nothing fed: the empty input depends on the seed alone.
  EXPECT_NE(content_file_id({}, 1), content_file_id({}, 2));
  EXPECT_EQ(content_file_id({}, 1), content_file_id({}, 1));
}

TEST(FileId, EnsureKeepsOnlyTwoElementArrays) {
  const std::string data = "bytes";
  const Object expected = content_file_id(as_bytes(data), 0);
  struct Case {
    Object id;
    bool kept;
  };
  const Object empty_string = Object::new_string("", true);
  const Case kCases[] = {
      {Object(Array{empty_string, empty_string}), true},
      {Object(Array{empty_string}), false},
      {Object(Array{empty_string, empty_string, empty_string}), false},
      {Object(7), false},
  };
  for (const Case& c : kCases) {
    Dictionary trailer{{names::ID, c.id}};
    ensure_file_id(trailer, 0, as_bytes(data));
    EXPECT_EQ(*trailer.find(names::ID), c.kept ? c.id : expected);
  }
  Dictionary none;
  ensure_file_id(none, 0, as_bytes(data));
  EXPECT_EQ(*none.find(names::ID), expected);
}

TEST(FileId, FreshIdsAreNewUnlessDerivedFromASource) {
  const std::string data = "file";
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    Object id = fresh_file_id(std::nullopt, 5, as_bytes(data));
    ASSERT_TRUE(id.is_string());
    EXPECT_TRUE(id.string().hex);
    EXPECT_EQ(id.string().bytes.size(), 16u);
    seen.insert(id.string().bytes);
  }
  EXPECT_EQ(seen.size(), 8u);
  std::array<std::uint8_t, 16> source{};
  source[3] = 9;
  EXPECT_EQ(fresh_file_id(source, 5, as_bytes(data)), fresh_file_id(source, 5, as_bytes(data)));
  EXPECT_NE(fresh_file_id(source, 5, as_bytes(data)), fresh_file_id(source, 6, as_bytes(data)));
}

}  // namespace
}  // namespace pdfdrell::cos
