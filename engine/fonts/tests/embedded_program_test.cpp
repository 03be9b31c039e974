#include "engine/fonts/embedded_program.h"

#include <gtest/gtest.h>

#include "engine/cos/stream_decode.h"
#include "engine/fonts/detail/big_endian.h"
#include "engine/fonts/tests/font_builder.h"

namespace pdfdrell::fonts {
namespace {

using cos::Array;
using cos::Dictionary;
using cos::Object;
using namespace pdfdrell::fonts::fixtures;

ByteVector head_table() {
  ByteVector head;
  put32(head, 0x00010000), put32(head, 0x00010000), put32(head, 0), put32(head, 0x5F0F3CF5);
  put16(head, 0), put16(head, 1000);
  for (int i = 0; i < 4; ++i) put32(head, 0);
  put16(head, 0), put16(head, 0), put16(head, 1000), put16(head, 800);
  put16(head, 0), put16(head, 8), put16(head, 2), put16(head, 0), put16(head, 0);
  return head;
}

ByteVector format0(std::initializer_list<std::pair<int, int>> mapping) {
  ByteVector out;
  put16(out, 0), put16(out, 262), put16(out, 0);
  ByteVector glyphs(256, 0);
  for (auto [code, glyph] : mapping) glyphs[code] = static_cast<std::uint8_t>(glyph);
  out.insert(out.end(), glyphs.begin(), glyphs.end());
  return out;
}

std::uint32_t file_checksum(ByteSpan bytes) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t j = 0; j < 4; ++j) word = (word << 8) | (i + j < bytes.size() ? bytes[i + j] : 0);
    sum += word;
  }
  return sum;
}

struct FontDoc {
  cos::Document document = cos::Document::create();
  Object add(Object o) {
    std::uint32_t n = document.next_object_number();
    document.set_object(n, 0, std::move(o));
    return Object(cos::ObjectId{n, 0});
  }
  Object stream(ByteSpan data) { return add(Object(cos::make_flate_stream({}, data))); }
};

TEST(EmbeddedProgram, GivesASubsetWithoutUnicodeMapOneFromItsCodes) {
  ByteVector program = build_sfnt({{"cmap", cmap_table({{1, 0, format0({{0x41, 5}})}})},
                                   {"head", head_table()}});
  FontDoc doc;
  Object descriptor = doc.add(Object(Dictionary{{"FontFile2", doc.stream(program)}}));
  Dictionary font{{"Subtype", Object::new_name("TrueType")},
                  {"BaseFont", Object::new_name("ABCDEF+Custom")},
                  {"FirstChar", Object(0x41)},
                  {"Widths", Object(Array{Object(500)})},
                  {"FontDescriptor", descriptor},
                  {"ToUnicode", doc.stream(as_bytes("1 beginbfchar <41> <0041> endbfchar"))}};
  auto repaired = load_embedded_font_program_unlimited(doc.document, font);
  ASSERT_TRUE(repaired);
  auto parsed = SfntFont::parse(*repaired);
  ASSERT_TRUE(parsed);
  auto charmap = parsed->charmap();
  ASSERT_TRUE(charmap);
  EXPECT_EQ(charmap->platform(), 3);
  EXPECT_EQ(charmap->encoding(), 10);
  EXPECT_EQ(charmap->format(), 12);
  EXPECT_EQ(charmap->glyph_of(U'A'), 5u);
  EXPECT_EQ(file_checksum(*repaired), 0xB1B0AFBAu);

  // A spent budget gives nothing.
  cos::DecodeBudget spent = cos::DecodeBudget::create(4, 0);
  EXPECT_FALSE(load_embedded_font_program(doc.document, font, spent));
}

TEST(EmbeddedProgram, AMappedProgramComesBackUnchanged) {
  ByteVector program = synthetic_font({{'A', 1}, {'B', 2}});
  FontDoc doc;
  Object descriptor = doc.add(Object(Dictionary{{"FontFile2", doc.stream(program)}}));
  Dictionary font{{"Subtype", Object::new_name("TrueType")}, {"FontDescriptor", descriptor}};
  EXPECT_EQ(load_embedded_font_program_unlimited(doc.document, font), program);
}

TEST(EmbeddedProgram, Type0FontsAreRepairedOnlyForIdentityH) {
  ByteVector program = build_sfnt({{"cmap", cmap_table({{1, 0, format0({{0x41, 5}})}})},
                                   {"head", head_table()}});
  FontDoc doc;
  Object descriptor = doc.add(Object(Dictionary{{"FontFile2", doc.stream(program)}}));
  Object descendant = doc.add(Object(Dictionary{{"Subtype", Object::new_name("CIDFontType2")},
                                                {"FontDescriptor", descriptor}}));
  Dictionary font{{"Subtype", Object::new_name("Type0")},
                  {"BaseFont", Object::new_name("ABCDEF+Custom")},
                  {"Encoding", Object::new_name("Identity-V")},
                  {"DescendantFonts", Object(Array{descendant})},
                  {"ToUnicode", doc.stream(as_bytes("1 beginbfchar <0005> <0041> endbfchar"))}};
  EXPECT_FALSE(load_embedded_font_program_unlimited(doc.document, font));
  font.set("Encoding", Object::new_name("Identity-H"));
  auto repaired = load_embedded_font_program_unlimited(doc.document, font);
  ASSERT_TRUE(repaired);
  EXPECT_EQ(SfntFont::parse(*repaired)->charmap()->glyph_of(U'A'), 5u);
}

TEST(EmbeddedProgram, NoDescriptorOrProgramGivesNothing) {
  FontDoc doc;
  EXPECT_FALSE(load_embedded_font_program_unlimited(doc.document, Dictionary{}));
  Object descriptor = doc.add(Object(Dictionary{{"FontFile2", doc.stream(as_bytes("not a font"))}}));
  EXPECT_FALSE(load_embedded_font_program_unlimited(
      doc.document, Dictionary{{"FontDescriptor", descriptor}}));
}

TEST(AddUnicodeCmapTable, InsertsARecordIntoTheDirectory) {
  std::vector<TableBytes> tables;
  for (const char* tag : {"OS/2", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post", "prep"}) {
    tables.push_back({tag, std::string_view(tag) == "head" ? head_table() : ByteVector(6, 7)});
  }
  ByteVector program = build_sfnt(tables);
  std::vector<std::uint32_t> old_offsets;
  for (int i = 0; i < 10; ++i) old_offsets.push_back(*detail::read_u32(program, 12 + i * 16 + 8));
  ASSERT_TRUE(add_unicode_cmap_table(program, {{U'A', 3}, {U'\u0E01', 9}}));
  EXPECT_EQ(detail::read_u16(program, 4), 11);
  EXPECT_EQ(detail::read_u16(program, 6), 128);
  EXPECT_EQ(detail::read_u16(program, 8), 3);
  EXPECT_EQ(detail::read_u16(program, 10), 48);
  // Records sorted by tag, every old table 16 bytes further on.
  std::vector<std::uint32_t> new_offsets;
  std::uint32_t previous_tag = 0;
  for (int i = 0; i < 11; ++i) {
    std::uint32_t tag = *detail::read_u32(program, 12 + i * 16);
    EXPECT_GT(tag, previous_tag);
    previous_tag = tag;
    if (tag != table_tag("cmap")) new_offsets.push_back(*detail::read_u32(program, 12 + i * 16 + 8));
  }
  std::sort(old_offsets.begin(), old_offsets.end());
  std::sort(new_offsets.begin(), new_offsets.end());
  for (std::size_t i = 0; i < old_offsets.size(); ++i) EXPECT_EQ(new_offsets[i], old_offsets[i] + 16);
  EXPECT_EQ(file_checksum(program), 0xB1B0AFBAu);
  auto parsed = SfntFont::parse(program);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->charmap()->glyph_of(0x0E01), 9u);
  EXPECT_EQ(parsed->table(table_tag("cmap"))->size(), 28u + 24u);
}

TEST(AddUnicodeCmapTable, RefusesWhatTheDirectoryCannotTake) {
  std::vector<TableBytes> tables;
  for (int i = 0; i < 256; ++i) {
    std::string tag = "t" + std::to_string(1000 + i).substr(1);
    tables.push_back({tag, ByteVector(4, 0)});
  }
  ByteVector full = build_sfnt(tables);
  ByteVector before = full;
  EXPECT_FALSE(add_unicode_cmap_table(full, {{U'A', 1}}));
  EXPECT_EQ(full, before);
  ByteVector tiny{0, 1, 0, 0};
  EXPECT_FALSE(add_unicode_cmap_table(tiny, {{U'A', 1}}));
  CharGlyphMap huge;
  for (char32_t c = 0; c < 65537; ++c) huge[c] = 1;
  ByteVector program = synthetic_font({{'A', 1}});
  EXPECT_FALSE(add_unicode_cmap_table(program, huge));
  // A program with a cmap record gets the new table in its place.
  ASSERT_TRUE(add_unicode_cmap_table(program, {{U'Z', 1}}));
  EXPECT_EQ(SfntFont::parse(program)->charmap()->glyph_of(U'Z'), 1u);
  EXPECT_EQ(SfntFont::parse(program)->charmap()->glyph_of(U'A'), 0u);
}

TEST(FontCoverageCache, AnswersOnceAFontKey) {
  ByteVector program = synthetic_font({{'A', 1}});
  FontCoverageCache cache;
  EXPECT_TRUE(cache.covers(7, program, U'A'));
  EXPECT_FALSE(cache.covers(7, program, U'B'));
  // The answer is kept for the key, whatever program comes with it later.
  EXPECT_TRUE(cache.covers(7, ByteVector{}, U'A'));
  EXPECT_FALSE(cache.covers(8, ByteVector{}, U'A'));
}

}  // namespace
}  // namespace pdfdrell::fonts
