#include "engine/cos/document/xref_section.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/filters/flate.h"

namespace pdfdrell::cos {
namespace {

std::string replace_first(std::string text, std::string_view from, std::string_view to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A cross-reference stream object "N 0 obj" whose rows are the given
// (type, field 2, field 3) triples written with the widths `w`.
std::string xref_stream(std::uint32_t number, std::string_view dict_entries,
                        const std::vector<std::array<std::uint64_t, 3>>& rows,
                        std::array<int, 3> w, bool flate = false) {
  std::string data;
  for (const auto& r : rows)
    for (int f = 0; f < 3; ++f)
      for (int b = w[f] - 1; b >= 0; --b) data += static_cast<char>((r[f] >> (8 * b)) & 0xFF);
  if (flate) {
    const ByteVector z = filters::flate_encode(as_bytes(data));
    data.assign(z.begin(), z.end());
  }
  return std::to_string(number) + " 0 obj\n<< /Type /XRef " + std::string(dict_entries) +
         (flate ? " /Filter /FlateDecode" : "") + " /Length " + std::to_string(data.size()) +
         " >>\nstream\n" + data + "\nendstream\nendobj\n";
}

struct Merged {
  XrefEntryMap entries;
  std::vector<std::uint32_t> suspects;
  std::uint64_t rows = 0;
  std::vector<std::string> warnings;
  Expected<XrefTrailer, CosError> result = make_unexpected(CosError::not_pdf());
};

Merged merge(std::string_view file, std::uint64_t offset = 0, std::uint64_t shift = 0) {
  Merged m;
  m.result = merge_xref_section({as_bytes(file), shift}, offset, m.entries, m.suspects, m.rows,
                                m.warnings);
  return m;
}

Expected<std::optional<LazyXrefSection>, CosError> lazy(std::string_view file,
                                                        std::uint64_t offset = 0) {
  return read_xref_section({as_bytes(file)}, offset);
}

// Every entry the light reading gives, read back through row lookups.
XrefEntryMap entries_of(const XrefSection& s, std::string_view file) {
  XrefEntryMap out;
  std::vector<std::uint32_t> numbers;
  xref_section_numbers(s, numbers);
  for (std::uint32_t n : numbers) {
    const XrefEntry e = xref_section_row(s, n, as_bytes(file));
    if (!e.is_none()) out.emplace(n, e);
  }
  return out;
}

TEST(XrefSection, TablesReadBothWays) {
  struct Case {
    const char* name;
    std::string file;
    bool lazily;  // the light reader keeps it
    XrefEntryMap entries;
    std::vector<std::uint32_t> suspects;
  };
  const Case cases[] = {
      {"rows ending in a single LF",
       "xref\n0 3\n0000000000 65535 f\n0000000015 00000 n\n0000000099 00002 n\ntrailer\n<< /Size 3 >>",
       true,
       {{0, XrefEntry::free(65535)}, {1, XrefEntry::in_file(15, 0)}, {2, XrefEntry::in_file(99, 2)}},
       {}},
      {"irregular spacing reads fully only",
       "xref\n0 3\n0000000000 65535 f\n15 0 n\n0000000099 00002 n\ntrailer\n<< /Size 3 >>", false,
       {{0, XrefEntry::free(65535)}, {1, XrefEntry::in_file(15, 0)}, {2, XrefEntry::in_file(99, 2)}},
       {}},
      {"in use at offset 0: no entry, a suspect",
       "xref\n0 1\n0000000000 00000 n \n7 1\n0000000000 00000 n \ntrailer << >>", false, {}, {7}},
      {"object 0 in use at offset 0 is passed over",
       "xref\n0 2\n0000000000 00000 n \n0000000010 00000 n \ntrailer << >>", true,
       {{1, XrefEntry::in_file(10, 0)}}, {}},
      {"listed twice with different offsets: the first stays",
       "xref\n4 1\n0000000010 00000 n \n4 1\n0000000020 00000 n \ntrailer << >>", false,
       {{4, XrefEntry::in_file(10, 0)}}, {4}},
      {"listed twice alike: no suspect",
       "xref\n4 1\n0000000010 00000 n \n4 1\n0000000010 00000 n \ntrailer << >>", false,
       {{4, XrefEntry::in_file(10, 0)}}, {}},
      {"a generation that is no number reads as 0",
       "xref\n3 1\n0000000010 0000x n \ntrailer << >>", true, {{3, XrefEntry::in_file(10, 0)}}, {}},
      {"empty subsections are left out",
       "xref\n0 0\n5 1\n0000000010 00000 n \n9 0\ntrailer << >>", true,
       {{5, XrefEntry::in_file(10, 0)}}, {}},
      {"descending subsections read fully only",
       "xref\n5 1\n0000000010 00000 n \n2 1\n0000000020 00000 n \ntrailer << >>", false,
       {{2, XrefEntry::in_file(20, 0)}, {5, XrefEntry::in_file(10, 0)}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Merged m = merge(c.file);
    ASSERT_TRUE(m.result) << m.result.error().message();
    EXPECT_FALSE(m.result->is_stream);
    EXPECT_EQ(m.entries, c.entries);
    EXPECT_EQ(m.suspects, c.suspects);
    auto l = lazy(c.file);
    ASSERT_TRUE(l) << l.error().message();
    ASSERT_EQ(l->has_value(), c.lazily);
    if (c.lazily) {
      EXPECT_EQ(entries_of((*l)->section, c.file), c.entries);
      EXPECT_EQ((*l)->trailer, m.result->trailer);
    }
  }
  auto lf = lazy(cases[0].file);
  ASSERT_TRUE(lf && *lf);
  const XrefSection& s = (**lf).section;
  ASSERT_EQ(s.subsections.size(), 1u);
  EXPECT_EQ(s.subsections[0], (XrefSubsection{9, 19, 0, 3}));
  EXPECT_EQ(s.highest_number, 2u);
  EXPECT_EQ(s.row_count, 3u);
  EXPECT_TRUE(s.lists_any);
  EXPECT_FALSE(s.is_stream());
}

TEST(XrefSection, SubsectionNumberedFromOne) {
  const std::string head = "%PDF-1.4\n1 0 obj << >> endobj\n";
  const std::string rows_to_obj1 =
      "xref\n1 3\n0000000000 65535 f \n0000000009 00000 n \n0000000009 00000 n \ntrailer << >>";
  const std::string file = head + rows_to_obj1;
  const std::uint64_t at = head.size();
  Merged m = merge(file, at);
  ASSERT_TRUE(m.result);
  EXPECT_EQ(m.entries, (XrefEntryMap{{0, XrefEntry::free(65535)}, {1, XrefEntry::in_file(9, 0)},
                                     {2, XrefEntry::in_file(9, 0)}}));
  EXPECT_EQ(m.warnings, std::vector<std::string>{
                            "xref subsection at " + std::to_string(at) +
                            " is numbered from 1 but begins with object 0's entry; read from 0"});
  auto l = lazy(file, at);
  ASSERT_TRUE(l && *l);
  EXPECT_TRUE((**l).section.starts_from_zero);
  EXPECT_EQ((**l).section.subsections[0].first_number, 0u);

  // The second row points elsewhere: the numbers stand as written.
  const std::string elsewhere = replace_first(file, "0000000009 00000 n \n0000000009",
                                              "0000000012 00000 n \n0000000009");
  Merged m2 = merge(elsewhere, at);
  ASSERT_TRUE(m2.result);
  EXPECT_TRUE(m2.warnings.empty());
  EXPECT_EQ(m2.entries.begin()->first, 1u);

  // Behind junk before the header, the row's offset counts from the header.
  const std::string shifted = "JUNK" + file;
  Merged m3 = merge(shifted, at + 4, 4);
  ASSERT_TRUE(m3.result);
  EXPECT_EQ(m3.entries.begin()->first, 0u);
}

TEST(XrefSection, TableFaults) {
  struct Case {
    const char* name;
    std::string file;
    const char* error;
  };
  const Case cases[] = {
      {"row type x", "xref\n0 1\n0000000000 65535 x \ntrailer << >>",
       "syntax error at byte 27: bad xref entry"},
      {"in-use row without an offset", "xref\n0 1\n00000000zz 00000 n \ntrailer << >>",
       "syntax error at byte 27: bad xref entry"},
      {"no trailer", "xref\n0 1\n0000000000 65535 f \nstartxref 0", "syntax error at byte 40: bad xref subsection header"},
      {"trailer is an array", "xref\n0 0\ntrailer [1]", "syntax error at byte 20: trailer is not a dictionary"},
      {"count above ten million", "xref\n0 10000001\n", "syntax error at byte 15: invalid xref object range"},
      {"numbers past 2^32", "xref\n4294967295 2\n", "syntax error at byte 17: invalid xref object range"},
      {"negative first number", "xref\n-1 2\n", "syntax error at byte 9: invalid xref object range"},
      {"neither table nor stream", "1 0 obj << >> endobj", "syntax error at byte 0: expected xref table or stream"},
      {"a stream of another type", "1 0 obj << /Type /XObject /Length 0 >> stream\n\nendstream",
       "syntax error at byte 0: stream at startxref is not /Type /XRef"},
      {"nothing there", "garbage", "syntax error at byte 0: expected object header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Merged m = merge(c.file);
    ASSERT_FALSE(m.result);
    EXPECT_EQ(m.result.error().message(), c.error);
    auto l = lazy(c.file);
    ASSERT_FALSE(l);
    EXPECT_EQ(l.error().message(), c.error);
  }
  // The light reader gives up on a too large table before reading its rows.
  auto big = lazy("xref\n0 2000001\n");
  ASSERT_TRUE(big);
  EXPECT_FALSE(big->has_value());
}

TEST(XrefSection, Streams) {
  using Rows = std::vector<std::array<std::uint64_t, 3>>;
  struct Case {
    const char* name;
    std::string file;
    bool lazily;
    XrefEntryMap entries;
    std::vector<std::uint32_t> suspects;
    std::uint64_t rows_read;
  };
  const Case cases[] = {
      {"no /Index uses 0 to /Size", xref_stream(9, "/W [1 2 1] /Size 3", Rows{{0, 0, 255}, {1, 300, 2}, {2, 9, 4}}, {1, 2, 1}),
       true,
       {{0, XrefEntry::free(255)}, {1, XrefEntry::in_file(300, 2)}, {2, XrefEntry::in_object_stream(9, 4)}},
       {}, 3},
      {"flate compressed", xref_stream(9, "/W [1 2 1] /Size 2", Rows{{0, 0, 255}, {1, 300, 2}}, {1, 2, 1}, true),
       true, {{0, XrefEntry::free(255)}, {1, XrefEntry::in_file(300, 2)}}, {}, 2},
      {"no type field: all in the file", xref_stream(9, "/W [0 2 1] /Index [5 2]", Rows{{0, 10, 0}, {0, 20, 1}}, {0, 2, 1}),
       true, {{5, XrefEntry::in_file(10, 0)}, {6, XrefEntry::in_file(20, 1)}}, {}, 2},
      {"a width above 8 counts as 8", xref_stream(9, "/W [1 12 1] /Size 1", Rows{{1, 77, 0}}, {1, 8, 1}),
       true, {{0, XrefEntry::in_file(77, 0)}}, {}, 1},
      {"fewer rows than /Index promises", xref_stream(9, "/W [1 2 1] /Index [3 5]", Rows{{1, 10, 0}, {1, 20, 0}}, {1, 2, 1}),
       true, {{3, XrefEntry::in_file(10, 0)}, {4, XrefEntry::in_file(20, 0)}}, {}, 2},
      {"row type 3", xref_stream(9, "/W [1 2 1] /Size 2", Rows{{1, 10, 0}, {3, 20, 0}}, {1, 2, 1}), false,
       {{0, XrefEntry::in_file(10, 0)}}, {1}, 2},
      {"in use at offset 0", xref_stream(9, "/W [1 2 1] /Size 2", Rows{{1, 0, 0}, {1, 0, 0}}, {1, 2, 1}), false,
       {}, {1}, 2},
      {"/Index going backwards", xref_stream(9, "/W [1 2 1] /Index [10 1 2 1]", Rows{{1, 10, 0}, {1, 20, 0}}, {1, 2, 1}),
       false, {{2, XrefEntry::in_file(20, 0)}, {10, XrefEntry::in_file(10, 0)}}, {}, 2},
      {"odd /Index value and non-numbers ignored",
       xref_stream(9, "/W [1 2 1] /Index [4 (x) 1.0 7]", Rows{{1, 10, 0}}, {1, 2, 1}),
       true, {{4, XrefEntry::in_file(10, 0)}}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Merged m = merge(c.file);
    ASSERT_TRUE(m.result) << m.result.error().message();
    EXPECT_TRUE(m.result->is_stream);
    EXPECT_EQ(m.entries, c.entries);
    EXPECT_EQ(m.suspects, c.suspects);
    EXPECT_EQ(m.rows, c.rows_read);
    auto l = lazy(c.file);
    ASSERT_TRUE(l) << l.error().message();
    ASSERT_EQ(l->has_value(), c.lazily);
    if (c.lazily) {
      EXPECT_EQ(entries_of((*l)->section, c.file), c.entries);
      EXPECT_TRUE((*l)->is_stream);
      EXPECT_TRUE((*l)->trailer.find_name("Type") == "XRef");
    }
  }
  auto cut = lazy(cases[4].file);
  ASSERT_TRUE(cut && *cut);
  EXPECT_EQ((**cut).section.subsections, (std::vector<XrefSubsection>{{0, 4, 3, 2}}));
  EXPECT_EQ((**cut).section.highest_number, 4u);
  auto wide = lazy(cases[3].file);
  ASSERT_TRUE(wide && *wide);
  EXPECT_EQ((**wide).section.subsections[0].row_length, 10u);
}

TEST(XrefSection, StreamFaults) {
  using Rows = std::vector<std::array<std::uint64_t, 3>>;
  struct Case {
    const char* name;
    std::string file;
    const char* error;
  };
  const Case cases[] = {
      {"two widths", xref_stream(9, "/W [1 2] /Size 1", Rows{{1, 10, 0}}, {1, 2, 0}),
       "syntax error at byte 0: xref stream /W invalid"},
      {"no widths", xref_stream(9, "/Size 1", Rows{{1, 10, 0}}, {1, 2, 0}),
       "syntax error at byte 0: xref stream /W invalid"},
      {"zero widths", xref_stream(9, "/W [0 0 0] /Size 1", Rows{}, {0, 0, 0}),
       "syntax error at byte 0: xref stream row width 0"},
      {"range past 2^32", xref_stream(9, "/W [1 2 1] /Index [4294967295 2]", Rows{{1, 10, 0}}, {1, 2, 1}),
       "syntax error at byte 0: invalid xref object range"},
      {"negative count", xref_stream(9, "/W [1 2 1] /Index [0 -1]", Rows{{1, 10, 0}}, {1, 2, 1}),
       "syntax error at byte 0: invalid xref object range"},
      {"undecodable data", replace_first(xref_stream(9, "/W [1 2 1] /Size 1", Rows{{1, 10, 0}}, {1, 2, 1}),
                                         "/Length", "/Filter /DCTDecode /Length"),
       "stream data could not be decoded: unsupported filter: DCTDecode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Merged m = merge(c.file);
    ASSERT_FALSE(m.result);
    EXPECT_EQ(m.result.error().message(), c.error);
    auto l = lazy(c.file);
    ASSERT_FALSE(l);
    EXPECT_EQ(l.error().message(), c.error);
  }

  // Full reading merges the rows of earlier /Index pairs before a later pair fails.
  Merged partial = merge(xref_stream(9, "/W [1 2 1] /Index [1 1 4294967295 2]", Rows{{1, 10, 0}, {1, 20, 0}}, {1, 2, 1}));
  ASSERT_FALSE(partial.result);
  EXPECT_EQ(partial.entries, (XrefEntryMap{{1, XrefEntry::in_file(10, 0)}}));
}

}  // namespace
}  // namespace pdfdrell::cos
