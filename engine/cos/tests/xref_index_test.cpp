#include <gtest/gtest.h>

#include <string>

#include "engine/cos/document/xref.h"

namespace pdfdrell::cos {
namespace {

using Kind = XrefEntry::Kind;

// A stream section with /W [1 2 1] over the given rows (type, field 2, field 3).
XrefSection stream_section(std::vector<XrefSubsection> subs,
                           std::vector<std::array<std::uint32_t, 3>> rows,
                           std::array<std::uint8_t, 3> widths = {1, 2, 1}) {
  XrefSection s;
  ByteVector bytes;
  for (const auto& r : rows) {
    for (int f = 0; f < 3; ++f)
      for (int b = widths[f] - 1; b >= 0; --b) bytes.push_back(static_cast<std::uint8_t>(r[f] >> (8 * b)));
  }
  s.stream_rows = std::make_shared<const ByteVector>(std::move(bytes));
  s.widths = widths;
  const std::uint64_t width = std::uint64_t{widths[0]} + widths[1] + widths[2];
  for (auto& sub : subs) sub.row_length = width;
  s.subsections = std::move(subs);
  return s;
}

// A table section over rows that lie in `file` at 20-byte distances.
XrefSection table_section(const std::string& file, std::uint32_t first, std::uint32_t count) {
  XrefSection s;
  s.subsections.push_back({file.find_first_of("0123456789"), 20, first, count});
  return s;
}

TEST(XrefIndex, SectionRows) {
  const std::string file =
      "0000000000 65535 f\r\n"
      "0000000100 00002 n\r\n"
      "0000000000 00000 n\r\n"  // in use at offset 0: no entry
      "0000000300 99999 n\r\n"  // generation above 65535 is clamped
      "0000000400 00000 x\r\n"
      "0000000500 0000z f\r\n";  // an unreadable generation reads as 0
  const XrefSection table = table_section(file, 4, 6);
  struct Case {
    std::uint32_t number;
    XrefEntry entry;
  };
  const Case table_cases[] = {
      {3, XrefEntry::none()},        {4, XrefEntry::free(65535)},  {5, XrefEntry::in_file(100, 2)},
      {6, XrefEntry::none()},        {7, XrefEntry::in_file(300, 65535)},
      {8, XrefEntry::none()},        {9, XrefEntry::free(0)},      {10, XrefEntry::none()},
  };
  for (const Case& c : table_cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(xref_section_row(table, c.number, as_bytes(file)), c.entry);
  }

  // Two subsections with a gap; the last row is cut short by the data.
  XrefSection stream = stream_section({{0, 0, 1, 3}, {12, 0, 10, 3}},
                                      {{0, 0, 7}, {1, 500, 1}, {2, 12, 4}, {3, 1, 1}, {1, 0, 0}});
  const Case stream_cases[] = {
      {0, XrefEntry::none()},         {1, XrefEntry::free(7)},
      {2, XrefEntry::in_file(500, 1)}, {3, XrefEntry::in_object_stream(12, 4)},
      {4, XrefEntry::none()},          {10, XrefEntry::none()},  // type 3
      {11, XrefEntry::none()},                                   // offset 0
      {12, XrefEntry::none()},                                   // beyond the rows present
      {4294967295u, XrefEntry::none()},
  };
  for (const Case& c : stream_cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(xref_section_row(stream, c.number, {}), c.entry);
  }
  std::vector<std::uint32_t> numbers;
  xref_section_numbers(stream, numbers);
  EXPECT_EQ(numbers, (std::vector<std::uint32_t>{1, 2, 3, 10, 11}));

  // W0 = 0: every row is of type 1.
  XrefSection typeless = stream_section({{0, 0, 5, 1}}, {{9, 77, 0}}, {0, 2, 1});
  EXPECT_EQ(xref_section_row(typeless, 5, {}), XrefEntry::in_file(77, 0));
}

TEST(XrefIndex, LazyLookupNewestFirstWithHybrids) {
  // Newest: a table marks 7 free, its /XRefStm puts 7 in object stream 12;
  // 8 is free in the newest section and in use in the older one.
  const std::string file =
      "0000000000 00001 f\r\n"   // 7
      "0000000000 00003 f\r\n";  // 8
  XrefSectionPair newest{table_section(file, 7, 2),
                         stream_section({{0, 0, 7, 1}}, {{2, 12, 0}})};
  XrefSectionPair older{stream_section({{0, 0, 8, 2}}, {{1, 900, 0}, {1, 950, 0}}), std::nullopt};
  std::vector<XrefSectionPair> sections;
  sections.push_back(newest);
  sections.push_back(older);
  const XrefIndex lazy = XrefIndex::lazy(std::move(sections));
  ASSERT_TRUE(lazy.as_lazy());

  const auto f = as_bytes(file);
  EXPECT_EQ(xref_lookup(lazy, 7, f), XrefEntry::in_object_stream(12, 0));
  EXPECT_EQ(xref_lookup(lazy, 8, f), XrefEntry::free(3));  // the newer free row hides the older
  EXPECT_EQ(xref_lookup(lazy, 9, f), XrefEntry::in_file(950, 0));
  EXPECT_EQ(xref_lookup(lazy, 10, f), XrefEntry::none());
  EXPECT_EQ(xref_object_numbers(lazy, f), (std::vector<std::uint32_t>{7, 9}));

  XrefEntryMap map{{7, XrefEntry::in_object_stream(12, 0)}, {8, XrefEntry::free(3)},
                   {9, XrefEntry::in_file(950, 0)}};
  const XrefIndex merged = XrefIndex::merged(map);
  EXPECT_EQ(xref_lookup(merged, 8, {}), XrefEntry::free(3));
  EXPECT_EQ(xref_lookup(merged, 10, {}), XrefEntry::none());
  EXPECT_EQ(xref_object_numbers(merged, {}), (std::vector<std::uint32_t>{7, 9}));

  const XrefIndex empty = XrefIndex::empty();
  ASSERT_TRUE(empty.as_merged());
  EXPECT_TRUE(empty.as_merged()->entries->empty());
  EXPECT_TRUE(empty.as_merged()->generation_notes->empty());
  EXPECT_EQ(xref_lookup(XrefIndex{}, 1, {}), XrefEntry::none());
}

}  // namespace
}  // namespace pdfdrell::cos
