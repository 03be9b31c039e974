#include "engine/fonts/pdf_font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/cos/document/objects.h"
#include "engine/cos/document/open.h"
#include "engine/cos/stream_decode.h"

namespace pdfdrell::fonts {
namespace {

using cos::Array;
using cos::Dictionary;
using cos::Object;

struct FontDoc {
  cos::Document document = cos::Document::create();
  cos::DecodeBudget budget = cos::DecodeBudget::default_budget();

  Object add(Object o) {
    std::uint32_t n = document.next_object_number();
    document.set_object(n, 0, std::move(o));
    return Object(cos::ObjectId{n, 0});
  }
  Object stream(std::string_view data) {
    return add(Object(cos::make_flate_stream({}, as_bytes(data))));
  }
  PdfFont load(const Dictionary& font) {
    FontStreamContext context{document, budget};
    return load_pdf_font(context, font);
  }
};

Object name(std::string_view n) { return Object::new_name(n); }
Array numbers(std::initializer_list<double> values) {
  Array a;
  for (double v : values) a.push_back(Object(v));
  return a;
}

std::vector<SplitCode> split(const PdfFont& f, std::string_view bytes) {
  return f.split_codes(as_bytes(bytes));
}

TEST(PdfFont, SplitsCodesByTheCodespace) {
  PdfFont two;
  two.codespace.kind = Codespace::Kind::TwoByte;
  EXPECT_EQ(split(two, "\x01\x02\x03"), (std::vector<SplitCode>{{0x0102, 2}, {0x03, 1}}));

  PdfFont ranges;
  ranges.codespace.kind = Codespace::Kind::Ranges;
  ranges.codespace.ranges = {{std::string("\x00", 1), "\x80", 1}, {"\x81\x40", "\x9F\xFC", 2},
                             {std::string("\x00\x00\x00\x00\x00", 5), "\xFF\xFF\xFF\xFF\xFF", 5}};
  EXPECT_EQ(split(ranges, "A\x81\x41"), (std::vector<SplitCode>{{0x41, 1}, {0x8141, 2}}));
  // No range matches 0xA0: the first range's byte count is used.
  EXPECT_EQ(split(ranges, "\xA0\xA1"), (std::vector<SplitCode>{{0xA0, 1}, {0xA1, 1}}));
  // The second byte lies outside the two-byte range: the five-byte range takes
  // the bytes, and only its last four count.
  PdfFont five;
  five.codespace.kind = Codespace::Kind::Ranges;
  five.codespace.ranges = {{"\xF0", "\xFF", 5}};
  EXPECT_EQ(split(five, "\xF1\x02\x03\x04\x05"), (std::vector<SplitCode>{{0x02030405, 5}}));
  PdfFont empty_ranges;
  empty_ranges.codespace.kind = Codespace::Kind::Ranges;
  EXPECT_EQ(split(empty_ranges, "ab").size(), 2u);
}

TEST(PdfFont, ASpaceOfZeroWidthStillShowsUnlessSubset) {
  FontDoc doc;
  Dictionary dict{{"Subtype", name("TrueType")},
                  {"BaseFont", name("Custom")},
                  {"FirstChar", Object(32)},
                  {"Widths", Object(numbers({0}))},
                  {"ToUnicode", doc.stream("1 beginbfchar <20> <0020> endbfchar")}};
  PdfFont font = doc.load(dict);
  EXPECT_EQ(font.code_width(32), 0);
  EXPECT_TRUE(font.code_shows_char(32, U' '));
  dict.set("BaseFont", name("ABCDEF+Custom"));
  PdfFont subset = doc.load(dict);
  EXPECT_TRUE(subset.is_subset);
  EXPECT_FALSE(subset.code_shows_char(32, U' '));
  EXPECT_EQ(subset.encode_text(" "), std::nullopt);
}

TEST(PdfFont, StandardWidthsWithoutAWidthsArray) {
  FontDoc doc;
  PdfFont bold = doc.load(Dictionary{{"Subtype", name("TrueType")}, {"BaseFont", name("Arial,Bold")}});
  ASSERT_EQ(bold.standard_font, StandardFont::HelveticaBold);
  EXPECT_DOUBLE_EQ(bold.code_width(' '), 0.278);
  EXPECT_DOUBLE_EQ(bold.code_width('A'), 0.722);
  // The encoding's character picks the WinAnsi byte: StandardEncoding's
  // quoteright at 0x27 measures as 0x92.
  EXPECT_DOUBLE_EQ(bold.code_width(0x27), 0.278);
  PdfFont unknown = doc.load(Dictionary{{"Subtype", name("Type1")}, {"BaseFont", name("Frutiger")},
                                        {"Encoding", name("WinAnsiEncoding")}});
  EXPECT_EQ(unknown.standard_font, StandardFont::Helvetica);
  EXPECT_DOUBLE_EQ(unknown.code_width('i'), 0.222);
  EXPECT_DOUBLE_EQ(unknown.code_width(0x81), 0);  // no glyph: default width
  EXPECT_EQ(unknown.decode_text(as_bytes("Caf\xE9")), "Caf\xC3\xA9");
  EXPECT_EQ(unknown.encode_text("Caf\xC3\xA9"), ByteVector({'C', 'a', 'f', 0xE9}));
}

TEST(PdfFont, Type3WidthsUseTheFontMatrix) {
  FontDoc doc;
  PdfFont font = doc.load(Dictionary{{"Subtype", name("Type3")},
                                     {"FontMatrix", Object(numbers({0.01, 0, 0, 0.01, 0, 0}))},
                                     {"FirstChar", Object(65)},
                                     {"Widths", Object(numbers({50}))}});
  EXPECT_DOUBLE_EQ(font.code_width(65), 0.5);
  EXPECT_FALSE(font.standard_font);
}

TEST(PdfFont, CidFontsMeasureByCid) {
  FontDoc doc;
  Dictionary descendant{{"Subtype", name("CIDFontType2")},
                        {"DW", Object(500)},
                        {"W", Object(Array{Object(10), Object(numbers({100, 200})), Object(20),
                                           Object(30), Object(300), Object(25), Object(40),
                                           Object(999)})}};
  Object encoding = doc.stream(
      "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
      "1 begincidrange <0100> <01FF> 10 endcidrange\n"
      "1 begincidchar <0005> 25 endcidchar\n");
  Dictionary dict{{"Subtype", name("Type0")},
                  {"BaseFont", name("Font")},
                  {"Encoding", encoding},
                  {"DescendantFonts", Object(Array{doc.add(Object(descendant))})},
                  {"ToUnicode", doc.stream("1 beginbfrange <0100> <0110> <0041> endbfrange "
                                           "1 beginbfchar <0005> <0061> endbfchar")}};
  PdfFont font = doc.load(dict);
  EXPECT_TRUE(font.is_cid);
  EXPECT_EQ(font.codespace.kind, Codespace::Kind::Ranges);
  EXPECT_EQ(font.code_bytes, 2u);
  EXPECT_TRUE(font.dw_given);
  EXPECT_DOUBLE_EQ(font.code_width(0x100), 0.1);   // CID 10
  EXPECT_DOUBLE_EQ(font.code_width(0x101), 0.2);   // CID 11
  EXPECT_DOUBLE_EQ(font.code_width(0x105), 0.5);   // CID 15: the default width
  EXPECT_DOUBLE_EQ(font.code_width(0x10C), 0.3);   // CID 22: the first range wins
  EXPECT_DOUBLE_EQ(font.code_width(0x0005), 0.3);  // cidchar CID 25
  EXPECT_DOUBLE_EQ(font.code_width(0x0006), 0.5);  // outside every cid range: CID 0
  EXPECT_EQ(font.decode_text(as_bytes(std::string_view("\x01\x00\x00\x05", 4))), "Aa");
  EXPECT_TRUE(font.code_shows_char(0x100, U'A'));
  EXPECT_FALSE(font.code_shows_char(0x0006, U'a'));  // no cid range applies
  EXPECT_EQ(font.encode_text("Ba"), ByteVector({0x01, 0x01, 0x00, 0x05}));
}

TEST(PdfFont, EncodingPrefersTheLowestCode) {
  FontDoc doc;
  Dictionary dict{{"Subtype", name("Type1")},
                  {"BaseFont", name("Helvetica")},
                  {"ToUnicode", doc.stream("2 beginbfchar <50> <0041> <48> <0041> endbfchar "
                                           "1 beginbfrange <60> <62> <0041> endbfrange")}};
  PdfFont font = doc.load(dict);
  // StandardEncoding's own codes are the lowest here.
  EXPECT_EQ(font.encode_text("AAB"), ByteVector({0x41, 0x41, 0x42}));
  // Without a base encoding only the ToUnicode mappings give codes.
  dict.set("BaseFont", name("Symbol"));
  PdfFont symbol = doc.load(dict);
  EXPECT_EQ(symbol.encode_text("AAB"), ByteVector({0x48, 0x48, 0x61}));
  EXPECT_EQ(font.encode_text("\xE2\x82\xAC"), std::nullopt);  // no code shows €
  font.budget_exhausted = true;
  EXPECT_EQ(font.encode_text(""), ByteVector{});
  EXPECT_EQ(font.encode_text("A"), std::nullopt);
}

TEST(PdfFont, CodesAreWrittenInTheFontsByteCount) {
  PdfFont two;
  two.is_cid = true;
  two.code_bytes = 2;
  two.code_text_map.encoding[0x41] = "A";
  two.finish();
  EXPECT_EQ(two.encode_text("A"), ByteVector({0x00, 0x41}));
  PdfFont one;
  one.code_text_map.encoding[0x141] = "A";
  one.finish();
  EXPECT_EQ(one.encode_text("A"), ByteVector({0x41}));
}

TEST(PdfFont, ReplacementCharactersAreFoundInsideRanges) {
  FontDoc doc;
  // Codes 0x10..0x1F read U+D7F0.. : 0x20 reads U+D800, a lone surrogate
  // (U+FFFD); 0x1F reads U+D7FF.
  Dictionary dict{{"Subtype", name("Type1")},
                  {"BaseFont", name("Helvetica")},
                  {"ToUnicode", doc.stream("1 beginbfrange <10> <30> <D7F0> endbfrange "
                                           "1 beginbfrange <40> <41> <D83D DE00> endbfrange")}};
  PdfFont font = doc.load(dict);
  EXPECT_EQ(font.encode_text("\xEF\xBF\xBD"), ByteVector({0x20}));
  EXPECT_EQ(font.encode_text("\xED\x9F\xBF"), ByteVector({0x1F}));
  EXPECT_EQ(font.encode_text("\U0001F601"), ByteVector({0x41}));
  EXPECT_EQ(font.encode_text("\U0001F602"), std::nullopt);
}

TEST(PdfFont, MatchesCodePairs) {
  FontDoc doc;
  std::string cmap = "17 beginbfchar ";
  std::array<std::pair<std::uint32_t, char32_t>, 17> pairs;
  for (std::uint32_t i = 0; i < 17; ++i) {
    pairs[i] = {0x10 + i, static_cast<char32_t>('a' + i)};
    char line[32];
    std::snprintf(line, sizeof line, "<%02X> <%04X> ", 0x10 + i, 'a' + i);
    cmap += line;
  }
  cmap += "endbfchar 1 beginbfrange <00FF> <01FF> <0E01> endbfrange";
  PdfFont font = doc.load(Dictionary{{"Subtype", name("Type1")}, {"ToUnicode", doc.stream(cmap)}});
  EXPECT_TRUE(font.matches_code_pairs(pairs, 0x0E01));
  EXPECT_FALSE(font.matches_code_pairs(pairs, 0x0E02));
  pairs[16].second = U'z';
  EXPECT_FALSE(font.matches_code_pairs(pairs, 0x0E01));
}

TEST(PdfFont, NameAndStyle) {
  FontDoc doc;
  Object descriptor = doc.add(Object(Dictionary{{"FontName", name("Glyphs")}, {"Flags", Object(64)}}));
  EXPECT_EQ(pdf_font_name(doc.document, Dictionary{{"Subtype", name("Type3")},
                                                   {"FontDescriptor", descriptor}}),
            "Glyphs");
  EXPECT_EQ(pdf_font_name(doc.document, Dictionary{{"Subtype", name("TrueType")},
                                                   {"FontDescriptor", descriptor}}),
            "");
  EXPECT_EQ(pdf_font_name(doc.document, Dictionary{{"BaseFont", name("A\xFF")}}), "A\uFFFD");
  PdfFont font = doc.load(Dictionary{{"BaseFont", name("ABCDEF+Foo-Bold")},
                                     {"FontDescriptor", descriptor}});
  EXPECT_TRUE(font.bold);
  EXPECT_TRUE(font.italic);
  EXPECT_TRUE(font.is_subset);
  EXPECT_FALSE(doc.load(Dictionary{{"BaseFont", name("ABCDE+Foo")}}).is_subset);
}

// Every font of real files loads, and every code whose text a font's map
// gives back for a single character encodes to a code that reads the same.
TEST(PdfFont, RealDocumentsRoundTrip) {
  const std::filesystem::path root = PDFDRELL_TESTDATA;
  const char* files[] = {"qpdf/qpdf/qtest/qpdf/form-filled-by-acrobat.pdf",
                         "qpdf/qpdf/qtest/qpdf/need-appearances-utf8.pdf",
                         "qpdf/qpdf/qtest/qpdf/appearances-1.pdf",
                         "qpdf/examples/qtest/mod-info/files/source2.pdf"};
  int fonts = 0;
  for (const char* file : files) {
    std::ifstream in(root / file, std::ios::binary);
    if (!in) continue;
    auto bytes = std::make_shared<const ByteVector>(std::istreambuf_iterator<char>(in),
                                                    std::istreambuf_iterator<char>());
    auto document = cos::open_document(bytes, cos::Credential::none());
    if (!document) continue;
    for (std::uint32_t number : document->object_numbers()) {
      cos::SharedObject object =
          cos::load_object_or_null(*document, number, document->generation_of(number));
      const Dictionary* dict = object->as_dictionary();
      if (!dict || dict->find_name("Type") != "Font" || !dict->find_name("Subtype")) continue;
      SCOPED_TRACE(std::string(file) + " object " + std::to_string(number));
      cos::DecodeBudget budget = cos::DecodeBudget::default_budget();
      FontStreamContext context{*document, budget};
      PdfFont font = load_pdf_font(context, *dict);
      ++fonts;
      for (const auto& [c, code] : font.char_to_code) {
        std::string text;
        text += font.decode_text(*font.encode_text(font.code_text_map.text_of(code).value_or("")));
        EXPECT_EQ(text, font.code_text_map.text_of(code).value_or(""));
      }
    }
  }
  if (fonts == 0) GTEST_SKIP() << "no test files with fonts";
}

}  // namespace
}  // namespace pdfdrell::fonts
