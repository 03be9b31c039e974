#include "engine/cos/document/xref_chain.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tools/testing/pdf_builder.h"

namespace pdfdrell::cos {
namespace {

using testing::PdfBuilder;

std::string row(std::uint64_t offset, std::uint16_t generation, char type) {
  char text[21];
  std::snprintf(text, sizeof text, "%010llu %05u %c\n", static_cast<unsigned long long>(offset),
                static_cast<unsigned>(generation), type);
  return std::string(text, 20);
}

// A file assembled piece by piece, remembering where each piece starts.
struct Assembler {
  std::string text = "%PDF-1.7\n";
  std::uint64_t add(std::string_view piece) {
    const std::uint64_t at = text.size();
    text += piece;
    return at;
  }
  std::uint64_t object(std::uint32_t number, std::string_view body, std::uint16_t generation = 0) {
    return add(std::to_string(number) + " " + std::to_string(generation) + " obj\n" +
               std::string(body) + "\nendobj\n");
  }
  // A cross-reference stream with /W [1 4 2] over (type, field 2, field 3) rows.
  std::uint64_t xref_stream(std::uint32_t number, std::string_view entries,
                            const std::vector<std::array<std::uint64_t, 3>>& rows) {
    std::string data;
    for (const auto& r : rows) {
      data += static_cast<char>(r[0]);
      for (int b = 3; b >= 0; --b) data += static_cast<char>((r[1] >> (8 * b)) & 0xFF);
      for (int b = 1; b >= 0; --b) data += static_cast<char>((r[2] >> (8 * b)) & 0xFF);
    }
    return add(std::to_string(number) + " 0 obj\n<< /Type /XRef /W [1 4 2] " + std::string(entries) +
               " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
               "\nendstream\nendobj\n");
  }
  void startxref(std::uint64_t offset) {
    text += "startxref\n" + std::to_string(offset) + "\n%%EOF\n";
  }
};

struct Read {
  std::vector<std::string> warnings;
  Expected<XrefChain, CosError> chain = make_unexpected(CosError::not_pdf());
};

Read read(std::string_view file, std::uint64_t shift = 0) {
  Read r;
  r.chain = read_xref_chain(XrefReaderState{as_bytes(file), shift}, r.warnings);
  return r;
}

XrefEntry lookup(const Read& r, std::uint32_t n, std::string_view file) {
  return xref_lookup(r.chain->index, n, as_bytes(file));
}

PdfBuilder three_objects() {
  PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  b.object(3, "42", 4);
  b.trailer("/Root 1 0 R /Info 3 4 R");
  return b;
}

TEST(XrefChain, WellFormedFilesReadLazily) {
  PdfBuilder b = three_objects();
  const std::string file = b.build();
  Read r = read(file);
  ASSERT_TRUE(r.chain) << r.chain.error().message();
  EXPECT_TRUE(r.warnings.empty());
  ASSERT_TRUE(r.chain->index.as_lazy());
  EXPECT_EQ(lookup(r, 3, file), XrefEntry::in_file(b.offset_of(3), 4));
  EXPECT_EQ(lookup(r, 0, file), XrefEntry::free(65535));
  EXPECT_EQ(lookup(r, 4, file), XrefEntry::none());
  EXPECT_EQ(r.chain->trailer.find_integer("Size"), 4);
  EXPECT_TRUE(r.chain->trailer.contains("Root"));
  ASSERT_EQ(r.chain->revisions.size(), 1u);
  EXPECT_FALSE(r.chain->revisions[0].is_stream);
  EXPECT_TRUE(r.chain->suspects.empty());

  // An update: revisions oldest first, the newer entry wins, the newest
  // trailer is kept without /Prev.
  const std::string updated = testing::append_update(file, {{3, "43"}, {4, "(new)"}}, "/Root 1 0 R");
  Read u = read(updated);
  ASSERT_TRUE(u.chain) << u.chain.error().message();
  ASSERT_TRUE(u.chain->index.as_lazy());
  ASSERT_EQ(u.chain->revisions.size(), 2u);
  EXPECT_LT(u.chain->revisions[0].offset, u.chain->revisions[1].offset);
  EXPECT_EQ(lookup(u, 3, updated).offset, updated.find("3 0 obj\n43"));
  EXPECT_EQ(lookup(u, 1, updated), XrefEntry::in_file(b.offset_of(1), 0));
  EXPECT_FALSE(u.chain->trailer.contains("Prev"));
  EXPECT_EQ(xref_object_numbers(u.chain->index, as_bytes(updated)),
            (std::vector<std::uint32_t>{1, 2, 3, 4}));
}

TEST(XrefChain, FindingStartxref) {
  const std::string base = three_objects().build();
  const auto xref_at = base.substr(base.rfind("startxref") + 10);
  const std::string offset = xref_at.substr(0, xref_at.find('\n'));
  struct Case {
    const char* name;
    std::string file;
    const char* error;  // null: reads
  };
  const std::string body = base.substr(0, base.rfind("startxref"));
  const Case cases[] = {
      {"eight bytes", "%PDF-1.7", "syntax error at byte 8: no startxref"},
      {"no keyword", body, nullptr},  // message checked below: offset is the length
      {"a reference", body + "startxref 12 0 R\n%%EOF", nullptr},
      {"negative", body + "startxref -5\n%%EOF", nullptr},
      {"keyword 4100 bytes before the end", body + "startxref\n" + offset + "\n" + std::string(4100 - 10 - offset.size() - 1, '%'), nullptr},
      {"keyword exactly 4096 bytes before the end", body + "startxref\n" + offset + "\n" + std::string(4096 - 10 - offset.size() - 1, '%'), nullptr},
      {"the later of two keywords", body + "startxref 0\nstartxref\n" + offset + "\n%%EOF", nullptr},
  };
  auto message = [](const Read& r) { return r.chain ? std::string("ok") : r.chain.error().message(); };
  EXPECT_EQ(message(read(cases[0].file)), cases[0].error);
  EXPECT_EQ(message(read(cases[1].file)), "syntax error at byte " + std::to_string(body.size()) + ": no startxref");
  EXPECT_EQ(message(read(cases[2].file)), "syntax error at byte " + std::to_string(body.size()) + ": bad startxref value");
  EXPECT_EQ(message(read(cases[3].file)), "syntax error at byte " + std::to_string(body.size()) + ": bad startxref value");
  EXPECT_EQ(message(read(cases[4].file)), "syntax error at byte " + std::to_string(cases[4].file.size()) + ": no startxref");
  EXPECT_EQ(message(read(cases[5].file)), "ok");
  EXPECT_EQ(message(read(cases[6].file)), "ok");
}

TEST(XrefChain, PrevValues) {
  Assembler a;
  const auto o1 = a.object(1, "<< /Type /Catalog >>");
  const auto o5 = a.object(5, "(not an offset)");
  const std::string rows = "xref\n0 2\n" + row(0, 65535, 'f') + row(o1, 0, 'n') + "5 1\n" + row(o5, 0, 'n');
  struct Case {
    const char* name;
    std::string prev;
    std::vector<std::string> warnings;  // {A} stands for the section offset
  };
  const Case cases[] = {
      {"itself", "/Prev {A}", {"cross-reference chain loops at offset {A}; stopped"}},
      {"a real", "/Prev 1.5",
       {"the trailer at {A} has a /Prev that is not an offset; the sections before it are "
        "unreachable"}},
      {"a negative number", "/Prev -1",
       {"the trailer at {A} has a /Prev that is not an offset; the sections before it are "
        "unreachable"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Assembler f = a;
    const auto at = f.text.size();
    std::string prev = c.prev;
    if (auto p = prev.find("{A}"); p != std::string::npos) prev.replace(p, 3, std::to_string(at));
    f.add(rows + "trailer\n<< /Size 6 /Root 1 0 R " + prev + " >>\n");
    f.startxref(at);
    Read r = read(f.text);
    ASSERT_TRUE(r.chain) << r.chain.error().message();
    EXPECT_TRUE(r.chain->index.as_lazy());
    EXPECT_EQ(r.chain->revisions.size(), 1u);
    std::vector<std::string> expected = c.warnings;
    for (auto& w : expected) {
      if (auto p = w.find("{A}"); p != std::string::npos) w.replace(p, 3, std::to_string(at));
    }
    EXPECT_EQ(r.warnings, expected);
  }

  // /Prev 5 0 R where object 5 is no integer: read as offset 5, which holds
  // no section; the lazy pass gives up and the full pass fails on it.
  {
    Assembler f = a;
    const auto at = f.add(rows + "trailer\n<< /Size 6 /Root 1 0 R /Prev 5 0 R >>\n");
    f.startxref(at);
    Read r = read(f.text);
    ASSERT_FALSE(r.chain);
    const std::string head = "the trailer at " + std::to_string(at) + " gives /Prev as the reference 5 0 R; ";
    ASSERT_EQ(r.warnings.size(), 2u);
    EXPECT_EQ(r.warnings[0], head + "reading it as offset 5");
    EXPECT_EQ(r.warnings[1].rfind("older cross-reference section at 5 is unreadable: ", 0), 0u) << r.warnings[1];
  }
  // An integer object that holds the offset of the older section.
  {
    Assembler f;
    const auto c1 = f.object(1, "<< /Type /Catalog >>");
    const auto older = f.add("xref\n0 2\n" + row(0, 65535, 'f') + row(c1, 0, 'n') + "trailer\n<< /Size 2 >>\n");
    const auto o6 = f.object(6, std::to_string(older));
    const auto newer = f.add("xref\n6 1\n" + row(o6, 0, 'n') + "trailer\n<< /Size 7 /Root 1 0 R /Prev 6 0 R >>\n");
    f.startxref(newer);
    Read r = read(f.text);
    ASSERT_TRUE(r.chain) << r.chain.error().message();
    EXPECT_EQ(r.warnings, std::vector<std::string>{"the trailer at " + std::to_string(newer) +
                                                   " gives /Prev as the reference 6 0 R; reading the offset " +
                                                   std::to_string(older) + " it holds"});
    EXPECT_EQ(lookup(r, 1, f.text), XrefEntry::in_file(c1, 0));
    EXPECT_EQ(r.chain->revisions, (std::vector<XrefRevision>{{older, false, false}, {newer, false, false}}));
  }
}

TEST(XrefChain, SizeNotAboveHighestNumberReadsFully) {
  PdfBuilder b = three_objects();
  const std::string file = testing::replace_once(b.build(), "/Size 4", "/Size 3");
  Read r = read(file);
  ASSERT_TRUE(r.chain) << r.chain.error().message();
  ASSERT_TRUE(r.chain->index.as_merged());
  EXPECT_EQ(lookup(r, 3, file), XrefEntry::in_file(b.offset_of(3), 4));
}

TEST(XrefChain, HeaderShift) {
  const std::string file = "JUNK" + three_objects().build();
  Read r = read(file, 4);
  ASSERT_TRUE(r.chain) << r.chain.error().message();
  ASSERT_EQ(r.chain->revisions.size(), 1u);
  EXPECT_TRUE(r.chain->revisions[0].shifted);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0].rfind("xref at ", 0), 0u);
  EXPECT_NE(r.warnings[0].find("; retrying relative to the header"), std::string::npos);
  // Entries keep their unshifted offsets: loaders add the shift.
  EXPECT_EQ(lookup(r, 1, file).offset, file.find("1 0 obj") - 4);

  // Without a shift the chain cannot be read.
  EXPECT_FALSE(read(file).chain);
}

TEST(XrefChain, Hybrids) {
  // Object 7 is free in the table and in object stream 12 in the stream the
  // table names; objects 1 and 12 agree.
  auto hybrid_file = [](std::uint64_t stream_offset_of_1_delta) {
    Assembler f;
    const auto c1 = f.object(1, "<< /Type /Catalog >>");
    const auto s12 = f.object(12, "<< /Type /ObjStm /N 1 /First 4 /Length 9 >>\nstream\n7 0 (x)  \nendstream");
    const auto xs = f.xref_stream(20, "/Index [1 1 7 1 12 1]",
                                  {{1, c1 + stream_offset_of_1_delta, 0}, {2, 12, 0}, {1, s12, 0}});
    const auto table = f.add("xref\n0 2\n" + row(0, 65535, 'f') + row(c1, 0, 'n') + "7 1\n" + row(0, 1, 'f') +
                             "12 1\n" + row(s12, 0, 'n') + "trailer\n<< /Size 21 /Root 1 0 R /XRefStm " +
                             std::to_string(xs) + " >>\n");
    f.startxref(table);
    return std::make_pair(f.text, c1);
  };
  {
    auto [file, c1] = hybrid_file(0);
    Read r = read(file);
    ASSERT_TRUE(r.chain) << r.chain.error().message();
    ASSERT_TRUE(r.chain->index.as_lazy());
    EXPECT_EQ(lookup(r, 7, file), XrefEntry::in_object_stream(12, 0));
    EXPECT_EQ(lookup(r, 1, file), XrefEntry::in_file(c1, 0));
    EXPECT_FALSE(r.chain->trailer.contains("XRefStm"));
  }
  {
    // The stream disagrees on object 1: the full pass keeps the table's entry
    // and lists 1 as suspect; 7 still comes from the stream.
    auto [file, c1] = hybrid_file(3);
    Read r = read(file);
    ASSERT_TRUE(r.chain) << r.chain.error().message();
    ASSERT_TRUE(r.chain->index.as_merged());
    EXPECT_EQ(lookup(r, 1, file), XrefEntry::in_file(c1, 0));
    EXPECT_EQ(lookup(r, 7, file), XrefEntry::in_object_stream(12, 0));
    ASSERT_EQ(r.chain->suspects.size(), 1u);
    EXPECT_EQ(r.chain->suspects[0].object_number, 1u);
  }
}

TEST(XrefChain, HybridNamedAgainIsReadOnce) {
  Assembler f;
  const auto c1 = f.object(1, "<< /Type /Catalog >>");
  const auto o2 = f.object(2, "(two)");
  const auto xs = f.xref_stream(20, "/Index [2 1]", {{1, o2, 0}});
  const std::string stm = " /XRefStm " + std::to_string(xs);
  const auto s1 = f.add("xref\n0 2\n" + row(0, 65535, 'f') + row(c1, 0, 'n') + "trailer\n<< /Size 3" + stm + " >>\n");
  const auto s2 = f.add("xref\n1 1\n" + row(c1, 0, 'n') + "trailer\n<< /Size 3 /Prev " + std::to_string(s1) + stm + " >>\n");
  // /Size 2 keeps the lazy pass from being accepted.
  const auto s3 = f.add("xref\n1 1\n" + row(c1, 0, 'n') + "trailer\n<< /Size 2 /Root 1 0 R /Prev " +
                        std::to_string(s2) + stm + " >>\n");
  f.startxref(s3);
  Read r = read(f.text);
  ASSERT_TRUE(r.chain) << r.chain.error().message();
  ASSERT_TRUE(r.chain->index.as_merged());
  EXPECT_EQ(r.warnings, std::vector<std::string>{"hybrid /XRefStm at " + std::to_string(xs) +
                                                 " named again by the section at " + std::to_string(s2) +
                                                 "; read once"});
  EXPECT_EQ(lookup(r, 2, f.text), XrefEntry::in_file(o2, 0));
  EXPECT_EQ(r.chain->revisions.size(), 3u);
}

TEST(XrefChain, GenerationNotesStopAfter256) {
  Assembler f;
  std::vector<std::uint64_t> offsets;
  for (std::uint32_t n = 1; n <= 300; ++n) offsets.push_back(f.object(n, "null", 1));
  std::string table = "xref\n0 301\n" + row(0, 65535, 'f');
  for (auto o : offsets) table += row(o, 0, 'n');
  // /Size 300 is not above the highest number: the full pass runs.
  const auto at = f.add(table + "trailer\n<< /Size 300 >>\n");
  f.startxref(at);
  Read r = read(f.text);
  ASSERT_TRUE(r.chain) << r.chain.error().message();
  const auto* merged = r.chain->index.as_merged();
  ASSERT_TRUE(merged);
  const auto& notes = *merged->generation_notes;
  ASSERT_EQ(notes.size(), 257u);
  EXPECT_EQ(notes[0], "object 1: xref generation 0 disagrees with object header generation 1");
  EXPECT_EQ(notes[255], "object 256: xref generation 0 disagrees with object header generation 1");
  EXPECT_EQ(notes[256], "additional xref/header generation disagreements omitted after 256 objects");
}

TEST(XrefChain, UnreadableSections) {
  PdfBuilder b = three_objects();
  const std::string file = b.build();
  // The newest section is unreadable: an error, nothing else.
  const std::string broken = testing::replace_once(file, "trailer", "trailor");
  Read r = read(broken);
  ASSERT_FALSE(r.chain);
  EXPECT_EQ(r.chain.error().detail(), "bad xref subsection header");
  EXPECT_TRUE(r.warnings.empty());

  // An older section is unreadable: a warning first.
  const std::string updated = testing::append_update(broken, {{3, "43"}}, "/Root 1 0 R");
  Read u = read(updated);
  ASSERT_FALSE(u.chain);
  ASSERT_EQ(u.warnings.size(), 1u);
  EXPECT_EQ(u.warnings[0].rfind("older cross-reference section at ", 0), 0u);

  // An unreadable hybrid stream is a warning; the table stands.
  const std::string with_stm = testing::replace_once(file, "/Root 1 0 R", "/Root 1 0 R /XRefStm 3");
  Read h = read(with_stm);
  ASSERT_TRUE(h.chain) << h.chain.error().message();
  ASSERT_EQ(h.warnings.size(), 1u);
  EXPECT_EQ(h.warnings[0].rfind("hybrid /XRefStm at 3 unreadable: ", 0), 0u);
}

}  // namespace
}  // namespace pdfdrell::cos
