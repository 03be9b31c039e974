#include "engine/fonts/shaped_text_fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/cos/document/objects.h"
#include "engine/cos/serialize.h"
#include "engine/cos/stream_decode.h"
#include "tools/testing/peer.h"

namespace pdfdrell::fonts {
namespace {

using cos::Dictionary;
using cos::Object;

std::string text_of(const ByteVector& b) { return std::string(b.begin(), b.end()); }

bool thai_face_present() { return builtin_face_program(2).has_value(); }

ShapedCluster cluster(std::string text, double advance, std::vector<ClusterGlyph> glyphs = {{1, 0, 0}}) {
  return ShapedCluster{std::move(glyphs), std::move(text), advance, 2};
}

// One square glyph 0.5 em wide, from (0, 0) to (0.5, 0.7).
OutlineTable square_outlines() {
  GlyphOutline square;
  square.contours = {{{0, 0}, {0.5, 0}, {0.5, 0.7}, {0, 0.7}}};
  square.advance = 0.5;
  square.box = {0, 0, 0.5, 0.7};
  GlyphOutline blank;
  blank.advance = 0.25;
  blank.box = {0, 0, 0.25, 0};
  return {{{2, 1}, square}, {{2, 2}, blank}};
}

std::string procedure_of(const Dictionary& font, std::string_view glyph) {
  const Object* procs = font.find("CharProcs");
  const Object* proc = procs->dictionary().find(glyph);
  return text_of(*cos::decode_stream_data(proc->stream(), 1 << 20));
}

TEST(Type3ShapedFont, WritesProceduresWidthsAndText) {
  std::vector<ShapedCluster> clusters{
      cluster("\u0E01", 0.5125),
      cluster(" ", 0.25, {{2, 0, 0}}),
      cluster("", 0.5, {{1, 0.1, -0.2}, {9, 0, 0}}),
  };
  Dictionary font = write_type3_shaped_font(clusters, square_outlines(), keep_direct());
  std::vector<std::string_view> keys;
  for (const auto& e : font) keys.push_back(e.key());
  EXPECT_EQ(keys, (std::vector<std::string_view>{"Type", "Subtype", "FontDescriptor", "FontBBox",
                                                 "FontMatrix", "FirstChar", "LastChar", "Widths",
                                                 "Encoding", "CharProcs", "ToUnicode"}));
  EXPECT_EQ(cos::serialize_to_string(*font.find("Widths")), "[513 250 500]");
  EXPECT_EQ(cos::serialize_to_string(*font.find("FontMatrix")), "[0.001 0 0 0.001 0 0]");
  EXPECT_EQ(cos::serialize_to_string(*font.find("Encoding")),
            "<</Type /Encoding/Differences [1 /g01 /g02 /g03]>>");
  EXPECT_EQ(font.find_integer("LastChar"), 3);
  // The box holds the origin and the shifted square of the third glyph.
  EXPECT_EQ(cos::serialize_to_string(*font.find("FontBBox")), "[0 -200 600 700]");
  EXPECT_EQ(procedure_of(font, "g01"),
            "512.5 0 0 0 500 700 d1\n0 0 m\n500 0 l\n500 700 l\n0 700 l\nh\nf\n");
  EXPECT_EQ(procedure_of(font, "g02"), "250 0 0 0 0 0 d1\n");
  EXPECT_EQ(procedure_of(font, "g03"),
            "500 0 100 -200 600 500 d1\n100 -200 m\n600 -200 l\n600 500 l\n100 500 l\nh\nf\n");
  const Dictionary& descriptor = font.find("FontDescriptor")->dictionary();
  EXPECT_EQ(cos::serialize_to_string(Object(descriptor)),
            "<</Type /FontDescriptor/FontName /Thai/FontFamily (Thai)/Flags 4/ItalicAngle 0>>");
  std::string cmap = text_of(*cos::decode_stream_data(font.find("ToUnicode")->stream(), 1 << 20));
  EXPECT_NE(cmap.find("2 beginbfchar\n<01> <0E01>\n<02> <0020>\nendbfchar\n"), std::string::npos);

  clusters[1].face = 0;
  Dictionary mixed = write_type3_shaped_font(clusters, square_outlines(), keep_direct());
  EXPECT_EQ(cos::serialize_to_string(*mixed.find("FontDescriptor")),
            "<</Type /FontDescriptor/FontName /PdfDrellShapedText/FontFamily (PdfDrell Shaped "
            "Text)/Flags 4/ItalicAngle 0>>");
}

TEST(Type3ShapedFont, IndirectStorageAddsObjects) {
  cos::Document document = cos::Document::create();
  std::vector<ShapedCluster> clusters{cluster("a", 0.5)};
  Dictionary font = write_type3_shaped_font(clusters, square_outlines(), add_indirect(document));
  EXPECT_TRUE(font.find("FontDescriptor")->is_reference());
  EXPECT_TRUE(font.find("ToUnicode")->is_reference());
  const Object* proc = font.find("CharProcs")->dictionary().find("g01");
  ASSERT_TRUE(proc->is_reference());
  EXPECT_TRUE(cos::resolve_reference(document, *proc)->is_stream());
}

TEST(ShapedGlyphRuns, SelectFontsAndEscapeCodes) {
  ShapedTextFonts fonts;
  fonts.font_names = {"PDTh1", "PDTh2"};
  std::vector<ShapedCluster> clusters;
  for (GlyphSlot slot : {39u, 40u, 91u, 9u, 12u, 240u}) {
    ShapedCluster c = cluster(std::to_string(slot), 0.5);
    fonts.slots.emplace(c, slot);
    clusters.push_back(c);
  }
  clusters.push_back(cluster("unknown", 3));
  ByteVector out;
  ShapedFontState state;
  double x = write_shaped_glyph_runs(fonts, out, clusters, 10, 20, 10, 0.5, 2, state);
  EXPECT_EQ(text_of(out),
            "/PDTh1 10 Tf 1 0 0 1 10 20 Tm (\\() Tj\n"
            "1 0 0 1 15.5 20 Tm (\\)) Tj\n"
            "1 0 0 1 21 20 Tm (\\\\) Tj\n"
            "1 0 0 1 26.5 20 Tm (\\n) Tj\n"
            "1 0 0 1 32 20 Tm (\\r) Tj\n"
            "/PDTh2 10 Tf 1 0 0 1 37.5 20 Tm (\x01) Tj\n");
  EXPECT_DOUBLE_EQ(x, 43);
  EXPECT_EQ(state, 1u);

  // A space cluster also takes the word spacing.
  ShapedCluster space = cluster(" ", 0.25);
  fonts.slots.emplace(space, 0);
  ByteVector more;
  EXPECT_DOUBLE_EQ(write_shaped_glyph_runs(fonts, more, std::span(&space, 1), 0, 0, 10, 0.5, 2, state),
                   2.5 + 0.5 + 2);

  ShapedTextFonts none;
  ByteVector nothing;
  ShapedFontState fresh;
  EXPECT_DOUBLE_EQ(write_shaped_glyph_runs(none, nothing, clusters, 7, 0, 10, 0, 0, fresh), 7);
  EXPECT_TRUE(nothing.empty());
}

const std::string kKoKai = "\u0E01";

// Thai texts whose clusters are all distinct: each consonant with each mark.
std::vector<std::string> distinct_cluster_texts(std::size_t n) {
  const char* marks[] = {"", "\u0E34", "\u0E35", "\u0E36", "\u0E37", "\u0E48"};
  std::vector<std::string> texts;
  for (const char* mark : marks) {
    for (char32_t c = 0x0E01; c <= 0x0E2E && texts.size() < n; ++c) {
      std::string t;
      t += static_cast<char>(0xE0), t += static_cast<char>(0xB8 + ((c >> 6) & 1)),
          t += static_cast<char>(0x80 | (c & 0x3F));
      texts.push_back(t + mark);
    }
  }
  return texts;
}

TEST(ShapedTextFonts, PacksDistinctClustersIntoFontsOf240) {
  if (!thai_face_present()) GTEST_SKIP() << "this build has no Thai face";
  std::vector<std::string> texts = distinct_cluster_texts(241);
  Dictionary resources;
  ShapedTextFonts fonts = write_shaped_text_fonts(texts, resources);
  ASSERT_EQ(fonts.slots.size(), 241u);
  ASSERT_EQ(fonts.font_names, (std::vector<std::string>{"PDTh1", "PDTh2"}));
  EXPECT_EQ(resources.find("PDTh1")->dictionary().find_integer("LastChar"), 240);
  EXPECT_EQ(resources.find("PDTh2")->dictionary().find_integer("LastChar"), 1);
  const ShapedCluster& last = fonts.runs[240][0].clusters[0];
  EXPECT_EQ(fonts.slots.at(last), 240u);
}

TEST(ShapedTextFonts, SharesSlotsAcrossTextsAndAvoidsNameClashes) {
  if (!thai_face_present()) GTEST_SKIP() << "this build has no Thai face";
  std::string word = kKoKai + "\u0E32" + "\u0E23";
  std::vector<std::string> texts{"a " + word, word + " b", "plain"};
  Dictionary resources{{"PDTh1", Object(1)}, {"PDTh1_1", Object(2)}};
  ShapedTextFonts fonts = write_shaped_text_fonts(texts, resources);
  ASSERT_EQ(fonts.runs.size(), 3u);
  EXPECT_EQ(fonts.runs[0][0], ThaiRun::plain("a "));
  EXPECT_EQ(fonts.runs[1][1], ThaiRun::plain(" b"));
  EXPECT_EQ(fonts.runs[2], std::vector<ThaiRun>{ThaiRun::plain("plain")});
  EXPECT_EQ(fonts.runs[0][1].clusters, fonts.runs[1][0].clusters);
  EXPECT_EQ(fonts.slots.size(), fonts.runs[0][1].clusters.size());
  EXPECT_EQ(fonts.font_names, std::vector<std::string>{"PDTh1_2"});
  EXPECT_TRUE(resources.find("PDTh1_2")->is_dictionary());
}

TEST(ShapedTextFonts, WithoutTheFaceEveryTextIsPlain) {
  if (thai_face_present()) GTEST_SKIP() << "this build has a Thai face";
  Dictionary resources{{"F1", Object(1)}};
  Dictionary before = resources;
  ShapedTextFonts fonts = write_shaped_text_fonts(std::vector<std::string>{kKoKai, "x"}, resources);
  EXPECT_EQ(resources, before);
  EXPECT_EQ(fonts.runs[0], std::vector<ThaiRun>{ThaiRun::plain(kKoKai)});
  EXPECT_TRUE(fonts.font_names.empty());
  EXPECT_TRUE(fonts.slots.empty());
}

// The written fonts must read back through a real PDF reader: pdftotext
// finds the Thai text through the ToUnicode maps.
TEST(ShapedTextFonts, ReadBackByPoppler) {
  if (!thai_face_present()) GTEST_SKIP() << "this build has no Thai face";
  if (!testing::peer_available("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  std::string word = "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35";  // sawatdi
  std::vector<std::string> texts{word};
  Dictionary resources;
  ShapedTextFonts fonts = write_shaped_text_fonts(texts, resources);
  ASSERT_EQ(fonts.font_names.size(), 1u);
  ByteVector content;
  const char* begin = "BT\n";
  content.insert(content.end(), begin, begin + 3);
  ShapedFontState state;
  write_shaped_glyph_runs(fonts, content, fonts.runs[0][0].clusters, 72, 700, 24, 0, 0, state);
  const char* end = "ET\n";
  content.insert(content.end(), end, end + 3);

  // Streams become indirect objects, as the appearance writers do it.
  std::vector<std::string> objects;
  auto hoist = [&](auto& self, Object& value) -> void {
    if (value.is_stream()) {
      cos::Stream s = value.stream();
      s.dict.set("Length", Object(static_cast<std::int64_t>(s.raw_bytes().size())));
      ByteVector body;
      cos::write_dictionary(s.dict, body);
      std::string text(body.begin(), body.end());
      text += "\nstream\n" + std::string(as_chars(s.raw_bytes())) + "\nendstream";
      objects.push_back(text);
      value = Object(cos::ObjectId{static_cast<std::uint32_t>(objects.size() + 4), 0});
    } else if (cos::Dictionary* d = value.as_dictionary()) {
      for (auto& e : *d) self(self, e.value);
    } else if (cos::Array* a = value.as_array()) {
      for (auto& e : *a) self(self, e);
    }
  };
  Object font_dict(resources);
  hoist(hoist, font_dict);
  std::string pdf = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  auto add = [&](std::string body) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  add("<</Type/Catalog/Pages 2 0 R>>");
  add("<</Type/Pages/Kids[3 0 R]/Count 1>>");
  add("<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Resources<</Font " +
      cos::serialize_to_string(font_dict) + ">>/Contents 4 0 R>>");
  add("<</Length " + std::to_string(content.size()) + ">>\nstream\n" + text_of(content) +
      "\nendstream");
  for (const std::string& o : objects) add(o);
  std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  char line[24];
  for (std::size_t o : offsets) {
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    pdf += line;
  }
  pdf += "trailer\n<</Size " + std::to_string(offsets.size() + 1) + "/Root 1 0 R>>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  testing::TempDir dir;
  testing::write_file(dir / "thai.pdf", pdf);
  auto result = testing::run_peer({"pdftotext", (dir / "thai.pdf").string(), "-"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find(word), std::string::npos) << result.out;
  if (testing::peer_available("qpdf")) {
    auto check = testing::run_peer({"qpdf", "--check", (dir / "thai.pdf").string()});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  }
}

}  // namespace
}  // namespace pdfdrell::fonts
