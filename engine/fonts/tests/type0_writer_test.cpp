#include "engine/fonts/pdf/type0_writer.h"

#include <gtest/gtest.h>

#include "engine/cos/document/objects.h"
#include "engine/cos/names.h"
#include "engine/cos/serialize.h"
#include "engine/cos/stream_decode.h"
#include "engine/base/utf8.h"
#include "engine/fonts/tests/font_builder.h"
#include "engine/fonts/tests/one_page.h"
#include "tools/testing/peer.h"

namespace pdfdrell::fonts {
namespace {

using namespace pdfdrell::fonts::fixtures;
using cos::Dictionary;
using cos::Object;

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kInterRegular[] = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";

const GlyfGlyph kBox{600, {square(0, 0, 100)}};

// Glyphs 1 to 3 mapped from A, B and C; 1,000 units an em.
ByteVector abc_font() { return glyf_font({{}, kBox, kBox, {300, {square(0, 0, 50)}}}, {{'A', 1}, {'B', 2}, {'C', 3}}); }

Dictionary resolved(const cos::Document& document, const Object& value) {
  auto d = cos::resolve_dictionary(document, value);
  return d ? *d : Dictionary{};
}

std::string stream_text(const cos::Document& document, const Object& value) {
  cos::SharedObject o = cos::resolve_reference(document, value);
  if (!o->is_stream()) return "(not a stream)";
  auto data = cos::decode_stream_data(o->stream(), 1 << 24);
  return data ? std::string(as_chars(*data)) : "(undecodable)";
}

std::vector<std::string> keys_of(const Dictionary& d) {
  std::vector<std::string> keys;
  for (const auto& e : d) keys.emplace_back(e.key());
  return keys;
}

TEST(Type0Writer, WritesTheObjectsOfATrueTypeFont) {
  cos::Document document = cos::Document::create();
  ByteVector program = abc_font();
  std::vector<GlyphMapping> mappings{{"A", 1}, {"fi", 2}, {"", 3}, {"\xF0\x9F\x98\x80", 1}};
  Dictionary fonts;
  std::size_t before = document.object_numbers().size();
  auto name = write_type0_font(document, fonts, program, "Noto Sans CJK", mappings);
  ASSERT_TRUE(name) << name.error();
  EXPECT_EQ(*name, "PDFull0");
  EXPECT_EQ(document.object_numbers().size(), before + 6);  // program, descriptor, map, CIDFont, ToUnicode, Type0

  Dictionary type0 = resolved(document, *fonts.find("PDFull0"));
  EXPECT_EQ(keys_of(type0), (std::vector<std::string>{"Type", "Subtype", "BaseFont", "Encoding",
                                                      "DescendantFonts", "ToUnicode"}));
  EXPECT_EQ(type0.find_name("BaseFont"), "NotoSansCJK");
  EXPECT_EQ(type0.find_name("Encoding"), "Identity-H");
  Dictionary cid = resolved(document, type0.find_array("DescendantFonts")->front());
  EXPECT_EQ(keys_of(cid), (std::vector<std::string>{"Type", "Subtype", "BaseFont", "CIDSystemInfo",
                                                    "FontDescriptor", "CIDToGIDMap", "W"}));
  EXPECT_EQ(cid.find_name("Subtype"), "CIDFontType2");
  EXPECT_EQ(cos::serialize_to_string(*cid.find("W")), "[1 [600 600 300 600]]");
  EXPECT_EQ(cos::serialize_to_string(*cid.find("CIDSystemInfo")),
            "<</Registry (Adobe)/Ordering (Identity)/Supplement 0>>");
  EXPECT_EQ(stream_text(document, *cid.find("CIDToGIDMap")),
            std::string("\0\0\0\1\0\2\0\3\0\1", 10));

  Dictionary descriptor = resolved(document, *cid.find("FontDescriptor"));
  EXPECT_EQ(keys_of(descriptor),
            (std::vector<std::string>{"Type", "FontName", "FontFamily", "Flags", "ItalicAngle",
                                      "Ascent", "Descent", "CapHeight", "StemV", "FontBBox",
                                      "FontFile2"}));
  EXPECT_EQ(descriptor.find_string("FontFamily")->bytes, "Noto Sans CJK");
  EXPECT_EQ(descriptor.find_integer("Flags"), 4);
  EXPECT_EQ(descriptor.find_number("Ascent"), 800);   // hhea, no OS/2
  EXPECT_EQ(descriptor.find_number("Descent"), -200);
  EXPECT_EQ(descriptor.find_number("CapHeight"), 800);  // no cap height: the ascent
  EXPECT_EQ(cos::serialize_to_string(*descriptor.find("FontBBox")), "[0 -200 1000 800]");
  cos::SharedObject file = cos::resolve_reference(document, *descriptor.find("FontFile2"));
  ASSERT_TRUE(file->is_stream());
  EXPECT_EQ(file->stream().dict.find_integer("Length1"), static_cast<std::int64_t>(program.size()));
  EXPECT_EQ(file->stream().dict.find_bool("PDFullFont"), true);
  EXPECT_FALSE(file->stream().dict.contains("Subtype"));

  std::string unicode = stream_text(document, *type0.find("ToUnicode"));
  EXPECT_EQ(unicode,
            "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "/CMapName /PDUnicode def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\n"
            "endcodespacerange\n4 beginbfchar\n<0001> <0041>\n<0002> <00660069>\n<0003> <>\n"
            "<0004> <D83DDE00>\nendbfchar\nendcmap\nCMapName currentdict /CMap defineresource pop\n"
            "end\nend\n");
}

TEST(Type0Writer, CmapBlocksHoldAHundredMappings) {
  std::vector<GlyphMapping> mappings(101, GlyphMapping{"A", 36});
  std::string glyphs = glyph_cmap_text(mappings);
  EXPECT_NE(glyphs.find("/CMapName /PDGlyphs def\n/CMapType 1 def\n"), std::string::npos);
  EXPECT_NE(glyphs.find("endcodespacerange\n100 begincidchar\n<0001> 36\n"), std::string::npos);
  EXPECT_NE(glyphs.find("<0064> 36\nendcidchar\n1 begincidchar\n<0065> 36\nendcidchar\nendcmap\n"),
            std::string::npos);
  std::string empty = glyph_cmap_text({});
  EXPECT_NE(empty.find("endcodespacerange\nendcmap\n"), std::string::npos);
}

TEST(Type0Writer, EmptyMappingList) {
  cos::Document document = cos::Document::create();
  Dictionary fonts;
  ASSERT_TRUE(write_type0_font(document, fonts, abc_font(), "Sample", {}));
  Dictionary type0 = resolved(document, *fonts.find("PDFull0"));
  Dictionary cid = resolved(document, type0.find_array("DescendantFonts")->front());
  EXPECT_EQ(cos::serialize_to_string(*cid.find("W")), "[1 []]");
  EXPECT_EQ(stream_text(document, *cid.find("CIDToGIDMap")), std::string("\0\0", 2));
}

TEST(Type0Writer, RefusalsChangeNothing) {
  ByteVector program = abc_font();
  std::vector<GlyphMapping> too_many(65535, GlyphMapping{"A", 1});
  std::vector<GlyphMapping> most(65534, GlyphMapping{"A", 1});
  ByteVector wide = glyf_font({{}, {20000, {square(0, 0, 1)}}}, {{'A', 1}});
  struct Case {
    const char* what;
    ByteVector font;
    std::string family;
    std::vector<GlyphMapping> mappings;
    const char* message;
  };
  const Case kCases[] = {
      {"a collection", ByteVector{'t', 't', 'c', 'f', 0, 0, 0, 0, 0, 0, 0, 0}, "Sample", {},
       "select a standalone TrueType/OpenType font (not a font collection)"},
      {"65,535 mappings", program, "Sample", too_many, "shaped font mapping exceeds its budget"},
      {"a text of 4,097 bytes", program, "Sample", {{std::string(4097, 'a'), 1}},
       "shaped font mapping exceeds its budget"},
      {"glyph 65,536", program, "Sample", {{"A", 1}, {"B", 65536}}, "font glyph limit"},
      {"glyph 0 among valid ones", program, "Sample", {{"A", 1}, {"?", 0}, {"B", 2}},
       "font contains an unavailable shaped glyph"},
      {"the glyph count", program, "Sample", {{"A", 4}}, "font contains an unavailable shaped glyph"},
      {"an advance of 20 em", wide, "Sample", {{"A", 1}}, "font contains an invalid advance"},
      {"a family of blanks", program, "   ", {{"A", 1}}, "the font family name is invalid"},
      {"a family of non-ASCII letters", program, "\xC3\x84\xC3\x96", {{"A", 1}},
       "the font family name is invalid"},
      {"a family of 129 letters", program, std::string(129, 'a'), {}, "the font family name is invalid"},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.what);
    cos::Document document = cos::Document::create();
    Dictionary fonts{{"F1", Object(cos::ObjectId{1, 0})}};
    auto result = write_type0_font(document, fonts, k.font, k.family, k.mappings);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), k.message);
    EXPECT_EQ(document.object_numbers().size(), 2u);
    EXPECT_EQ(fonts.size(), 1u);
  }
  cos::Document document = cos::Document::create();
  Dictionary fonts;
  EXPECT_TRUE(write_type0_font(document, fonts, program, std::string(128, 'a'), most));
}

TEST(Type0Writer, TakesTheFirstFreeResourceName) {
  cos::Document document = cos::Document::create();
  Dictionary fonts{{"PDFull0", Object()}, {"PDFull1", Object(cos::ObjectId{1, 0})}, {"PDFull3", Object()}};
  auto name = write_type0_font(document, fonts, abc_font(), "Sample", std::vector<GlyphMapping>{{"A", 1}});
  ASSERT_TRUE(name);
  EXPECT_EQ(*name, "PDFull2");
}

TEST(Type0Writer, ReusesWrittenFontsAndPrograms) {
  cos::Document document = cos::Document::create();
  ByteVector program = abc_font();
  std::vector<GlyphMapping> ab{{"A", 1}, {"B", 2}};
  std::vector<GlyphMapping> ba{{"B", 2}, {"A", 1}};
  auto program_of = [&](const Dictionary& fonts, std::string_view name) {
    Dictionary type0 = resolved(document, *fonts.find(name));
    Dictionary cid = resolved(document, type0.find_array("DescendantFonts")->front());
    return *resolved(document, *cid.find("FontDescriptor")).find_reference("FontFile2");
  };

  Dictionary page1;
  auto first = write_type0_font(document, page1, program, "Sample", ab);
  ASSERT_TRUE(first);
  std::size_t objects = document.object_numbers().size();
  auto again = write_type0_font(document, page1, program, "Sample", ab);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(document.object_numbers().size(), objects);

  auto other = write_type0_font(document, page1, program, "Sample", ba);
  ASSERT_TRUE(other);
  EXPECT_EQ(*other, "PDFull1");
  EXPECT_EQ(document.object_numbers().size(), objects + 5);  // everything but the program
  EXPECT_EQ(program_of(page1, "PDFull1"), program_of(page1, "PDFull0"));

  Dictionary page2;  // another page: the program is found among the document's objects
  auto elsewhere = write_type0_font(document, page2, program, "Sample", ab);
  ASSERT_TRUE(elsewhere);
  EXPECT_EQ(*elsewhere, "PDFull0");
  EXPECT_EQ(program_of(page2, "PDFull0"), program_of(page1, "PDFull0"));

  // A family name of another spelling gives another BaseFont: a new font.
  auto renamed = write_type0_font(document, page1, program, "Sample2", ab);
  ASSERT_TRUE(renamed);
  EXPECT_EQ(*renamed, "PDFull2");
}

TEST(Type0Writer, OnlyTheFirst256CandidatesAreExamined) {
  cos::Document document = cos::Document::create();
  ByteVector program = abc_font();
  std::vector<GlyphMapping> ab{{"A", 1}, {"B", 2}};
  Dictionary written;
  ASSERT_TRUE(write_type0_font(document, written, program, "Sample", ab));
  Object reusable = *written.find("PDFull0");
  for (int count : {255, 256}) {
    SCOPED_TRACE(count);
    Dictionary fonts;
    for (int i = 0; i < count; ++i) fonts.set("PDFullX" + std::to_string(i), Object());
    fonts.set("PDFullZ", reusable);
    auto name = write_type0_font(document, fonts, program, "Sample", ab);
    ASSERT_TRUE(name);
    EXPECT_EQ(*name == "PDFullZ", count == 255);
  }
}

TEST(Type0Writer, PassesOverACandidateWhoseToUnicodeDoesNotDecode) {
  cos::Document document = cos::Document::create();
  ByteVector program = abc_font();
  std::vector<GlyphMapping> ab{{"A", 1}, {"B", 2}};
  Dictionary fonts;
  ASSERT_TRUE(write_type0_font(document, fonts, program, "Sample", ab));
  // A copy of the font whose ToUnicode stream is damaged, listed first.
  Dictionary broken = resolved(document, *fonts.find("PDFull0"));
  broken.set("ToUnicode", add_object_reference(document, Object(cos::Stream::make(
      Dictionary{{"Filter", Object::new_name("FlateDecode")}}, ByteVector{9, 9, 9}))));
  Dictionary reordered{{"PDFullA", add_object_reference(document, Object(broken))},
                       {"PDFull0", *fonts.find("PDFull0")}};
  auto name = write_type0_font(document, reordered, program, "Sample", ab);
  ASSERT_TRUE(name);
  EXPECT_EQ(*name, "PDFull0");
}

// Real fonts through the peers: the file must check, its text must come back
// through the ToUnicode map, and it must draw.
TEST(Type0Writer, RealFontsReadBackThroughThePeers) {
  if (!testing::peer_available("qpdf") || !testing::peer_available("pdftotext")) {
    GTEST_SKIP() << "qpdf or pdftotext is not installed";
  }
  for (const char* path : {kDejaVuSans, kInterRegular}) {
    SCOPED_TRACE(path);
    auto program = read_font_file(path);
    if (!program) {
      std::printf("skipped: %s is not installed\n", path);
      continue;
    }
    auto font = SfntFont::parse(*program);
    auto charmap = font->charmap();
    ASSERT_TRUE(charmap);
    std::string text = "Quib Rado \xC3\xA9t\xC3\xA9";  // été
    std::vector<GlyphMapping> mappings;
    for_each_code_point_bytewise(text, [&](char32_t c) {
      GlyphMapping m;
      append_utf8(m.text, c);
      m.glyph = charmap->glyph_of(c);
      mappings.push_back(m);
    });
    cos::Document document = cos::Document::create();
    Dictionary fonts;
    auto name = write_type0_font(document, fonts, *program, "Sample Face", mappings);
    ASSERT_TRUE(name) << name.error();
    std::string content = "BT /" + *name + " 24 Tf 20 100 Td " + hex_codes(1, mappings.size()) +
                          " Tj ET\n";
    std::string pdf = save_one_page(document, fonts, content);
    ASSERT_FALSE(pdf.empty());
    testing::TempDir dir;
    auto file = (dir / "type0.pdf").string();
    testing::write_file(file, pdf);
    auto check = testing::run_peer({"qpdf", "--check", file});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    auto extracted = testing::run_peer({"pdftotext", file, "-"});
    ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
    EXPECT_NE(extracted.out.find(text), std::string::npos) << extracted.out;
    if (testing::peer_available("mutool")) {
      auto png = (dir / "page.png").string();
      auto draw = testing::run_peer({"mutool", "draw", "-q", "-o", png, file, "1"});
      EXPECT_EQ(draw.exit_code, 0) << draw.err;
      EXPECT_EQ(draw.err.find("error"), std::string::npos) << draw.err;
      auto traced = testing::run_peer({"mutool", "draw", "-F", "trace", file, "1"});
      EXPECT_NE(traced.out.find("Sample"), std::string::npos);  // the embedded font draws
      EXPECT_NE(traced.out.find("<g unicode=\"Q\""), std::string::npos) << traced.out.substr(0, 2000);
    }
  }
}

}  // namespace
}  // namespace pdfdrell::fonts
