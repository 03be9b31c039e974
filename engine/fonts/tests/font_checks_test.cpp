#include "engine/fonts/plan/font_checks.h"

#include <gtest/gtest.h>

#include "engine/cos/document/objects.h"
#include "engine/fonts/full_font.h"
#include "engine/fonts/sfnt.h"
#include "engine/fonts/tests/font_builder.h"

namespace pdfdrell::fonts {
namespace {

using namespace pdfdrell::fonts::fixtures;

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kInterRegular[] = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";

ByteVector os2_with_fs_type(std::uint16_t fs_type, std::size_t size = 78) {
  ByteVector os2(size, 0);
  os2[8] = static_cast<std::uint8_t>(fs_type >> 8);
  os2[9] = static_cast<std::uint8_t>(fs_type);
  return os2;
}

const GlyfGlyph kBox{500, {square(0, 0, 100)}};

ByteVector small_font(std::vector<TableBytes> extra = {}, Mapping mapping = {{'A', 1}, {'B', 2}},
                      std::uint16_t units_per_em = 1000) {
  return glyf_font({{}, kBox, kBox}, mapping, units_per_em, std::move(extra));
}

// The same program with one table left out.
ByteVector without_table(std::string_view tag) {
  std::vector<GlyfGlyph> glyphs{{}, kBox};
  ByteVector full = glyf_font(glyphs, {{'A', 1}});
  auto font = SfntFont::parse(full);
  std::vector<TableBytes> tables;
  for (std::string_view t : {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp"}) {
    if (t == tag) continue;
    auto bytes = font->table(table_tag(t));
    tables.push_back({std::string(t), ByteVector(bytes->begin(), bytes->end())});
  }
  return build_sfnt(tables);
}

TEST(FontChecks, RefusalsInTheirOrder) {
  ByteVector collection = small_font();
  collection[0] = 't', collection[1] = 't', collection[2] = 'c', collection[3] = 'f';
  ByteVector woff = small_font();
  woff[0] = 'w', woff[1] = 'O', woff[2] = 'F', woff[3] = 'F';
  ByteVector huge(kMaxEmbeddedFontBytes + 1, 0);  // not a font either: size comes first
  ByteVector wide_glyph_map = glyf_font({{}, kBox}, {{'A', 1}, {'B', 2}});  // glyph 2 of 2

  struct Case {
    const char* what;
    ByteVector font;
    const char* message;  // null: accepted
  };
  const Case kCases[] = {
      {"a small static font", small_font(), nullptr},
      {"over 16 MiB", huge, "the selected font exceeds 16 MiB"},
      {"a collection", collection,
       "select a standalone TrueType/OpenType font (not a font collection)"},
      {"a WOFF file", woff, "select a standalone TrueType/OpenType font (not a font collection)"},
      {"a variable font", small_font({{"fvar", ByteVector(16, 0)}}),
       "select a static instance of this variable font before embedding"},
      {"a damaged fvar of 15 bytes", small_font({{"fvar", ByteVector(15, 0)}}), nullptr},
      {"no glyf and no CFF", without_table("glyf"),
       "the selected font has no usable TrueType/CFF outlines and metrics"},
      {"a CFF table that does not open", small_font({{"CFF ", ByteVector(40, 0)}}), nullptr},
      {"no hmtx", without_table("hmtx"),
       "the selected font has no usable TrueType/CFF outlines and metrics"},
      {"no hhea", without_table("hhea"),
       "the selected font has no usable TrueType/CFF outlines and metrics"},
      {"fsType 0x0004 preview and print", small_font({{"OS/2", os2_with_fs_type(0x0004)}}),
       "this font's embedding permissions prohibit editable outline embedding"},
      {"fsType 0x0002 restricted", small_font({{"OS/2", os2_with_fs_type(0x0002)}}),
       "this font's embedding permissions prohibit editable outline embedding"},
      {"fsType 0x0200 bitmaps only", small_font({{"OS/2", os2_with_fs_type(0x0200)}}),
       "this font's embedding permissions prohibit editable outline embedding"},
      {"fsType 0x0008 editable", small_font({{"OS/2", os2_with_fs_type(0x0008)}}), nullptr},
      {"fsType 0x0100 no subsetting", small_font({{"OS/2", os2_with_fs_type(0x0100)}}), nullptr},
      {"fsType restricted in a short OS/2", small_font({{"OS/2", os2_with_fs_type(0x0002, 77)}}),
       nullptr},
      {"units per em 0", small_font({}, {{'A', 1}}, 0),
       "the selected font has no Unicode mapping or valid units per em"},
      {"no cmap", without_table("cmap"),
       "the selected font has no Unicode mapping or valid units per em"},
      {"a map to glyph 0 only", small_font({}, {{'A', 0}}),
       "the selected font has no Unicode mapping or valid units per em"},
      {"a glyph past maxp", wide_glyph_map,
       "the selected font maps Unicode to a glyph outside its program"},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.what);
    auto refusal = check_font_embeddable(k.font);
    if (k.message) {
      ASSERT_TRUE(refusal);
      EXPECT_EQ(*refusal, k.message);
    } else {
      EXPECT_EQ(refusal, std::nullopt);
    }
  }
  // A CFF table that does not open is no substitute for glyf.
  ByteVector no_glyf_bytes = without_table("glyf");
  auto no_glyf = SfntFont::parse(no_glyf_bytes);
  std::vector<TableBytes> tables;
  for (std::string_view t : {"cmap", "head", "hhea", "hmtx", "maxp"}) {
    auto bytes = no_glyf->table(table_tag(t));
    tables.push_back({std::string(t), ByteVector(bytes->begin(), bytes->end())});
  }
  tables.push_back({"CFF ", ByteVector(40, 0)});
  EXPECT_EQ(check_font_embeddable(build_sfnt(tables, table_tag("OTTO"))),
            "the selected font has no usable TrueType/CFF outlines and metrics");
}

TEST(FontChecks, MappingCountStopsAtTheCodeLimit) {
  auto with_mappings = [](std::size_t count) {
    ByteVector groups;
    put16(groups, 12), put16(groups, 0), put32(groups, 28), put32(groups, 0), put32(groups, 1);
    put32(groups, 0x10000), put32(groups, static_cast<std::uint32_t>(0x10000 + count - 1)),
        put32(groups, 1);
    ByteVector program = glyf_font({{}, kBox}, {{'A', 1}});
    auto font = SfntFont::parse(program);
    std::vector<TableBytes> tables{{"cmap", cmap_table({{3, 10, groups}})}};
    for (std::string_view t : {"glyf", "head", "hhea", "hmtx", "loca"}) {
      auto bytes = font->table(table_tag(t));
      tables.push_back({std::string(t), ByteVector(bytes->begin(), bytes->end())});
    }
    // glyphs 1 to count: maxp must count them all.
    ByteVector maxp;
    put32(maxp, 0x00005000), put16(maxp, static_cast<std::uint32_t>(std::min<std::size_t>(count + 1, 0xFFFF)));
    tables.push_back({"maxp", maxp});
    return build_sfnt(tables);
  };
  EXPECT_EQ(check_font_embeddable(with_mappings(65534)), std::nullopt);
  EXPECT_EQ(check_font_embeddable(with_mappings(65535)),
            "the selected font has too many Unicode mappings for one PDF font");
}

TEST(FontChecks, InstalledFontsPass) {
  for (const char* path : {kDejaVuSans, kInterRegular}) {
    SCOPED_TRACE(path);
    auto program = read_font_file(path);
    if (!program) GTEST_SKIP() << path << " is not installed";
    EXPECT_EQ(check_font_embeddable(*program), std::nullopt);
  }
}

TEST(FontChecks, CoverageOfText) {
  ByteVector ab = small_font();
  ByteVector symbol = glyf_font({{}, kBox}, {{0xF041, 1}}, 1000, {}, 3, 0);
  struct Case {
    const char* what;
    const ByteVector& font;
    std::string_view text;
    bool covered;
  };
  const Case kCases[] = {
      {"line ends are skipped", ab, "A\r\nB", true},
      {"an unmapped letter", ab, "ABC", false},
      {"the empty text", ab, "", true},
      {"symbol map: A at U+F041", symbol, "A", true},
      {"symbol map: no retry from U+0141", symbol, "\xC5\x81", false},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(font_covers_text(k.font, k.text), k.covered);
  }
  ByteVector no_cmap = without_table("cmap");
  EXPECT_TRUE(font_covers_text(no_cmap, ""));
  EXPECT_TRUE(font_covers_text(no_cmap, "\n"));
  EXPECT_FALSE(font_covers_text(no_cmap, "A"));
  EXPECT_FALSE(font_covers_text(ByteVector{1, 2, 3}, ""));
}

TEST(FontChecks, StreamObjectsHoldTheBytesUnfiltered) {
  cos::Document document = cos::Document::create();
  for (std::string_view bytes : {std::string_view(""), std::string_view("<0001> 36\n")}) {
    cos::Object ref = add_stream_object(document, as_bytes(bytes));
    ASSERT_TRUE(ref.is_reference());
    EXPECT_EQ(ref.as_reference()->generation, 0);
    cos::SharedObject stored = cos::resolve_reference(document, ref);
    ASSERT_TRUE(stored->is_stream());
    EXPECT_EQ(stored->stream().dict.size(), 0u);
    EXPECT_EQ(as_chars(stored->stream().raw_bytes()), bytes);
  }
}

}  // namespace
}  // namespace pdfdrell::fonts
