// Page text read from PDF files through the interpreter: glyph positions
// against mutool, words against pdftotext, and what marked content,
// replacement texts, forms, text direction and damage do to the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <zlib.h>

#include "engine/render/pool.h"
#include "engine/render/render_document.h"
#include "engine/render/tests/fixtures.h"
#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace pdfdrell::render {
namespace {

using pdfdrell::testing::PdfBuilder;
using testing::shared_bytes;

// A one-page document: /F1 Helvetica, /F2 a Helvetica whose ToUnicode map
// gives codes A to E the Hebrew letters alef, bet, gimel, dalet, he and codes
// a to c the Arabic letters alef, beh, teh; /F3 a composite font writing
// vertically whose codes 0021 to 0023 are the CJK numerals one, two, three;
// `objects` add to the page's
// resources (`resources`) by number from 20.
std::string page_pdf(std::string_view content, std::string_view resources = "",
                     const std::vector<std::pair<std::uint32_t, std::string>>& objects = {},
                     std::string_view page_entries = "/MediaBox [0 0 612 792]",
                     std::string_view content_entries = "") {
  PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R " + std::string(page_entries) +
                  " /Resources << /Font << /F1 5 0 R /F2 6 0 R /F3 8 0 R >> " + std::string(resources) +
                  " >> /Contents 4 0 R >>");
  b.stream(4, content_entries, content);
  b.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  b.object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 7 0 R >>");
  b.stream(7, "",
           "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
           "1 begincodespacerange <00> <FF> endcodespacerange\n"
           "8 beginbfchar <41> <05D0> <42> <05D1> <43> <05D2> <44> <05D3> <45> <05D4>\n"
           "<61> <0627> <62> <0628> <63> <062A> endbfchar\n"
           "3 beginbfchar <31> <0031> <32> <0032> <33> <0033> endbfchar\n"
           "endcmap CMapName currentdict /CMap defineresource pop end end\n");
  b.object(8, "<< /Type /Font /Subtype /Type0 /BaseFont /Vert /Encoding /Identity-V /DescendantFonts [9 0 R] "
              "/ToUnicode 10 0 R >>");
  b.object(9, "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Vert /CIDSystemInfo << /Registry (Adobe) "
              "/Ordering (Identity) /Supplement 0 >> /FontDescriptor 11 0 R >>");
  b.stream(10, "",
           "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
           "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
           "3 beginbfchar <0021> <4E00> <0022> <4E8C> <0023> <4E09> endbfchar\n"
           "endcmap CMapName currentdict /CMap defineresource pop end end\n");
  b.object(11, "<< /Type /FontDescriptor /FontName /Vert /Flags 4 /FontBBox [0 -200 1000 800] /ItalicAngle 0 "
               "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>");
  for (const auto& [n, body] : objects) {
    if (body.starts_with("stream:")) {
      const auto split = body.find('|');
      b.stream(n, body.substr(7, split - 7), body.substr(split + 1));
    } else {
      b.object(n, body);
    }
  }
  b.trailer("/Root 1 0 R");
  return b.build();
}

// A form XObject object for page_pdf's list.
std::pair<std::uint32_t, std::string> form(std::uint32_t n, std::string_view content,
                                           std::string_view extra = "") {
  return {n, "stream:/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> " +
                 std::string(extra) + " >>|" + std::string(content)};
}

PageText read_page(const std::string& pdf, const TextExtractionOptions& options = {}) {
  RenderDocument doc = RenderDocument::open(shared_bytes(pdf), {});
  EXPECT_TRUE(doc.parsed());
  auto text = doc.visit_page_text(0, options);
  EXPECT_TRUE(text) << text.error();
  return text ? std::move(*text) : PageText{};
}

std::size_t count(std::string_view text, std::string_view word) {
  std::size_t n = 0;
  for (auto p = text.find(word); p != std::string_view::npos; p = text.find(word, p + 1)) ++n;
  return n;
}

TEST(TextInterpreter, ShowsTextWithWordSpacesAndLines) {
  const PageText t = read_page(page_pdf(
      "BT /F1 12 Tf 72 700 Td (Hello World) Tj 0 -14 Td [(Second) -600 (line)] TJ "
      "14 TL T* (Next) Tj 2 Tc 0 -14 Td (S p a c e d) Tj ET BT /F1 12 Tf 72 600 Td (Third) ' ET"));
  EXPECT_EQ(t.text(), "Hello World\nSecond line\nNext\nS p a c e d\nThird");
  EXPECT_FALSE(t.incomplete);
}

TEST(TextInterpreter, PageOutOfRangeCannotBeRead) {
  RenderDocument doc = RenderDocument::open(shared_bytes(page_pdf("")), {});
  const auto text = doc.visit_page_text(1);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), "the page could not be read");
}

struct TraceGlyph {
  std::string unicode;
  double x, y;
};

// The glyphs of `mutool trace` on MuPDF's displayed page (y down).
std::vector<TraceGlyph> mutool_glyphs(const std::filesystem::path& file, double page_height) {
  const auto r = pdfdrell::testing::run_peer({"timeout", "20", "mutool", "trace", file.string()});
  std::vector<TraceGlyph> out;
  const auto attribute = [](std::string_view line, std::string_view name) {
    const std::string key = " " + std::string(name) + "=\"";
    const auto at = line.find(key);
    if (at == std::string_view::npos) return std::string();
    const auto start = at + key.size();
    return std::string(line.substr(start, line.find('"', start) - start));
  };
  // Glyph origins are given in user space; the text's transform (which
  // has the page's y flip in it) takes them to the page.
  double m[6] = {1, 0, 0, -1, 0, page_height};
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("<fill_text ") != std::string::npos) {
      std::istringstream numbers(attribute(line, "transform"));
      for (double& v : m) numbers >> v;
    }
    if (line.find("<g ") == std::string::npos) continue;
    const double x = std::stod(attribute(line, "x")), y = std::stod(attribute(line, "y"));
    out.push_back({attribute(line, "unicode"), m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]});
  }
  return out;
}

TEST(TextInterpreter, GlyphOriginsAgreeWithMutoolTrace) {
  if (!pdfdrell::testing::peer_available("mutool")) GTEST_SKIP() << "mutool missing";
  // Character and word spacing, horizontal scaling, rise, kerning in TJ, a
  // turned text matrix and a scaled transform.
  const std::string pdf = page_pdf(
      "BT /F1 12 Tf 72 700 Td 2 Tc 3 Tw 110 Tz 1.5 Ts (Hi there) Tj [(A) -250 (B) 120 (C)] TJ ET "
      "q 1.5 0 0 1.5 10 20 cm BT /F1 9 Tf 0 Tc 0 Tw 100 Tz 0 Ts 50 300 Td (Scaled) Tj ET Q "
      "BT /F1 10 Tf 0.866 0.5 -0.5 0.866 300 200 Tm (Turned) Tj ET");
  pdfdrell::testing::TempDir dir;
  pdfdrell::testing::write_file(dir / "origins.pdf", pdf);
  std::vector<TraceGlyph> expected;
  for (TraceGlyph& g : mutool_glyphs(dir / "origins.pdf", 792))
    if (g.unicode != " ") expected.push_back(std::move(g));
  ASSERT_EQ(expected.size(), 22u);

  const PageText t = read_page(pdf);
  EXPECT_EQ(t.glyphs.size(), expected.size() + 1);  // the space of "Hi there" is a glyph too
  // Reading order keeps each line's content order here; match by text and
  // nearest origin so that line order does not matter.
  for (const TraceGlyph& e : expected) {
    SCOPED_TRACE(e.unicode + " at " + std::to_string(e.x) + "," + std::to_string(e.y));
    double best = INFINITY;
    for (const PageGlyph& g : t.glyphs) {
      if (g.text != e.unicode) continue;  // spaces are glyphs of ours, not of mutool's list
      // The baseline origin lies a fifth of the way from p0 to p3.
      const double x = g.quad[0].x + 0.2 * (g.quad[3].x - g.quad[0].x);
      const double y = g.quad[0].y + 0.2 * (g.quad[3].y - g.quad[0].y);
      best = std::min(best, std::hypot(x - e.x, y - e.y));
    }
    EXPECT_LE(best, 0.01);
  }
}

TEST(TextInterpreter, ReplacementTextStandsOnceForItsGlyphs) {
  const std::string shown = "BT /F1 12 Tf 72 700 Td (XYZ) Tj ET";
  struct Case {
    const char* name;
    std::string content;
    std::string resources;
    std::vector<std::pair<std::uint32_t, std::string>> objects;
  };
  const std::vector<Case> cases = {
      {"on the page", "/Span <</ActualText (Replacement)>> BDC " + shown + " EMC", "", {}},
      {"from the properties", "/Span /P1 BDC " + shown + " EMC",
       "/Properties << /P1 << /ActualText (Replacement) >> >>", {}},
      {"inside a form", "/Fm Do", "/XObject << /Fm 20 0 R >>",
       {form(20, "/Span <</ActualText (Replacement)>> BDC " + shown + " EMC")}},
      {"around a form", "/Span <</ActualText (Replacement)>> BDC /Fm Do EMC", "/XObject << /Fm 20 0 R >>",
       {form(20, shown)}},
      {"in a form inside a form", "/Outer Do", "/XObject << /Outer 21 0 R >>",
       {form(20, "/Span <</ActualText <FEFF005200650070006C006100630065006D0065006E0074>>> BDC " + shown + " EMC"),
        form(21, "/Fm Do", "/XObject << /Fm 20 0 R >>")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageText t = read_page(page_pdf(c.content + " BT /F1 12 Tf 72 600 Td (After) Tj ET", c.resources, c.objects));
    const std::string text = t.text();
    EXPECT_EQ(count(text, "Replacement"), 1u) << text;
    EXPECT_EQ(count(text, "X"), 0u) << text;
    EXPECT_EQ(count(text, "After"), 1u) << text;
  }
}

TEST(TextInterpreter, InvisibleTextIsKeptUnlessExcluded) {
  const std::string pdf = page_pdf(
      "BT /F1 12 Tf 72 700 Td (Seen) Tj ET BT 3 Tr /F1 12 Tf 72 680 Td (Hidden) Tj ET");
  EXPECT_EQ(read_page(pdf).text(), "Seen\nHidden");
  TextExtractionOptions options;
  options.exclude_images = true;
  EXPECT_EQ(read_page(pdf, options).text(), "Seen");
}

TEST(TextInterpreter, MarkedContentLeftOutByMcidAndTag) {
  const std::string pdf = page_pdf(
      "/P <</MCID 3>> BDC BT /F1 12 Tf 72 700 Td (Three) Tj ET EMC "
      "/TD <</MCID 4>> BDC /Code BMC BT /F1 12 Tf 72 680 Td (Cell) Tj ET EMC EMC "
      "BT /F1 12 Tf 72 660 Td (Rest) Tj ET");
  EXPECT_EQ(read_page(pdf).text(), "Three\nCell\nRest");
  TextExtractionOptions by_mcid;
  by_mcid.excluded_mcids = {3};
  EXPECT_EQ(read_page(pdf, by_mcid).text(), "Cell\nRest");
  TextExtractionOptions tables;
  tables.exclude_tables = true;
  EXPECT_EQ(read_page(pdf, tables).text(), "Three\nRest");
}

TEST(TextInterpreter, RightToLeftLinesReadInLogicalOrderWithNumbersLeftToRight) {
  // Drawn left to right as a viewer shows them: "123" then the Hebrew word
  // dalet-gimel-bet-alef, which reads alef-bet-gimel-dalet from the right.
  const PageText hebrew = read_page(page_pdf("BT /F2 12 Tf 72 700 Td (123 DCBA) Tj ET"));
  EXPECT_EQ(hebrew.text(), "\u05D0\u05D1\u05D2\u05D3 123");
  const PageText arabic = read_page(page_pdf("BT /F2 12 Tf 72 700 Td (cba 12) Tj ET"));
  EXPECT_EQ(arabic.text(), "12 \u0627\u0628\u062A");
}

TEST(TextInterpreter, TurnedAndVerticalTextIsGroupedByDirection) {
  // A horizontal line, a line turned to run down the page, one running up
  // and a column in vertical writing, drawn interleaved; each stays whole.
  const PageText t = read_page(page_pdf(
      "BT /F1 12 Tf 72 700 Td (Across) Tj ET "
      "BT /F1 12 Tf 0 -1 1 0 300 600 Tm (Down) Tj ET "
      "BT /F3 20 Tf 500 700 Td <002100220023> Tj ET "
      "BT /F1 12 Tf 72 680 Td (Below) Tj ET "
      "BT /F1 12 Tf 0 1 -1 0 400 300 Tm (Up) Tj ET"));
  std::istringstream lines(t.text());
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);) got.push_back(line);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"Across", "Below", "Down", "Up", "\u4E00\u4E8C\u4E09"})) << t.text();
}

std::string deflate(std::string_view data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
           static_cast<uLong>(data.size()));
  out.resize(size);
  return out;
}

TEST(TextInterpreter, DamagedContentKeepsTheGlyphsBeforeItAndIsIncomplete) {
  // Text, then 60 KB of path operators that compress poorly (so that the
  // damage falls among them, after the text was decoded), then more text.
  std::string content = "BT /F1 12 Tf 72 700 Td (Before) Tj ET ";
  std::uint32_t seed = 12345;
  for (int i = 0; i < 6000; ++i) {
    seed = seed * 1103515245u + 12345u;
    content += std::to_string(seed % 100000) + " " + std::to_string((seed >> 8) % 100000) + " m ";
  }
  content += "n BT /F1 12 Tf 72 600 Td (After) Tj ET";
  const std::string packed = deflate(content);
  std::string damaged = packed;
  for (std::size_t i = damaged.size() / 2; i < damaged.size() / 2 + 16; ++i) damaged[i] = '\xff';
  struct Case {
    const char* name;
    std::string pdf;
  };
  const Case cases[] = {
      {"compressed data cut in the middle",
       page_pdf(packed.substr(0, packed.size() / 2), "", {}, "/MediaBox [0 0 612 792]", "/Filter /FlateDecode")},
      {"compressed data damaged in the middle",
       page_pdf(damaged, "", {}, "/MediaBox [0 0 612 792]", "/Filter /FlateDecode")},
      {"content that ends inside a string", page_pdf("BT /F1 12 Tf 72 700 Td (Before) Tj ET BT 72 600 Td (After")},
      {"content broken by garbage",
       page_pdf("BT /F1 12 Tf 72 700 Td (Before) Tj ET \x01\x02 ] } >> ) <<< [ /Q 1 0 obj stream BT 72 600 Td (After) Tj ET")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageText t = read_page(c.pdf);
    const std::string text = t.text();
    EXPECT_EQ(text.substr(0, 6), "Before");
    EXPECT_EQ(count(text, "After"), 0u) << text;
    EXPECT_TRUE(t.incomplete);
  }
}

TEST(TextInterpreter, FormThatDrawsItselfEnds) {
  const PageText t = read_page(page_pdf("/Fm Do", "/XObject << /Fm 20 0 R >>",
                                        {form(20, "BT /F1 12 Tf 72 700 Td (Once) Tj ET /Fm Do", "/XObject << /Fm 20 0 R >>")}));
  EXPECT_EQ(t.text(), "Once");
}

TEST(TextInterpreter, AnnotationAppearancesFollowThePageText) {
  const PageText t = read_page(page_pdf(
      "BT /F1 12 Tf 72 700 Td (Page) Tj ET", "", {
          {20, "<< /Type /Annot /Subtype /FreeText /Rect [100 100 300 130] /AP << /N 21 0 R >> >>"},
          form(21, "BT /F1 12 Tf 5 10 Td (Comment) Tj ET"),
      },
      "/MediaBox [0 0 612 792] /Annots [20 0 R]"));
  EXPECT_EQ(t.text(), "Page\nComment");
}

TEST(TextInterpreter, LayersAndCommentsSwitchedOffStayOutOfTheText) {
  PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [6 0 R 7 0 R] /D << /OFF [6 0 R] >> >> >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [8 0 R] /Resources << /Font << /F1 5 0 R >> "
              "/Properties << /off 6 0 R /on 7 0 R >> >> /Contents 4 0 R >>");
  b.stream(4, "",
           "BT /F1 12 Tf 72 700 Td (Shown) Tj ET /OC /off BDC BT /F1 12 Tf 72 680 Td (Hidden) Tj ET EMC "
           "/OC /on BDC BT /F1 12 Tf 72 660 Td (Layer) Tj ET EMC");
  b.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  b.object(6, "<< /Type /OCG /Name (Off) >>");
  b.object(7, "<< /Type /OCG /Name (On) >>");
  b.object(8, "<< /Type /Annot /Subtype /FreeText /Rect [100 100 300 130] /AP << /N 9 0 R >> >>");
  b.stream(9, "/Type /XObject /Subtype /Form /BBox [0 0 200 30] /Resources << /Font << /F1 5 0 R >> >>",
           "BT /F1 12 Tf 5 10 Td (Comment) Tj ET");
  b.trailer("/Root 1 0 R");
  const std::string pdf = b.build();
  EXPECT_EQ(read_page(pdf).text(), "Shown\nLayer\nComment");

  RenderOptions options;
  options.hidden_layers = std::vector<cos::ObjectId>{{7, 0}};
  options.hide_comments = true;
  RenderDocument doc = RenderDocument::open(shared_bytes(pdf), options);
  auto text = doc.visit_page_text(0);
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(text->text(), "Shown\nHidden");
}

// The render pool's text jobs answer with the page text.
TEST(TextInterpreter, PoolTextJobsAnswerPageTexts) {
  RenderPool pool(shared_bytes(page_pdf("BT /F1 12 Tf 72 700 Td (Pooled) Tj ET")), 1, {}, false);
  RenderRequest request;
  request.kind = RenderKind::Text;
  pool.submit({request});
  std::optional<RenderResult> r;
  for (int i = 0; i < 2000 && !(r = pool.poll()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(r);
  ASSERT_FALSE(r->error) << *r->error;
  ASSERT_TRUE(r->text);
  EXPECT_EQ(r->text->text(), "Pooled");
}

// Words of each page as pdftotext -raw gives them, ligatures spelled out.
std::vector<std::multiset<std::string>> pdftotext_words(const std::filesystem::path& file) {
  const auto r = pdfdrell::testing::run_peer({"timeout", "20", "pdftotext", "-raw", "-enc", "UTF-8", file.string(), "-"});
  std::vector<std::multiset<std::string>> pages(1);
  std::string word;
  auto flush = [&] {
    if (!word.empty()) pages.back().insert(word);
    word.clear();
  };
  for (char ch : r.out) {
    if (ch == '\f') {
      flush();
      pages.emplace_back();
    } else if (ch == ' ' || ch == '\n' || ch == '\t' || ch == '\r') {
      flush();
    } else {
      word += ch;
    }
  }
  flush();
  if (pages.size() > 1 && pages.back().empty()) pages.pop_back();
  return pages;
}

std::multiset<std::string> words_of(const std::string& text) {
  std::multiset<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

TEST(TextInterpreter, WordsPerPageMatchPdftotext) {
  if (!pdfdrell::testing::peer_available("pdftotext")) GTEST_SKIP() << "pdftotext missing";
  const auto root = pdfdrell::testing::testdata_dir();
  if (root.empty()) GTEST_SKIP() << "no test data";
  // Text documents whose words both readers split alike.
  const char* files[] = {
      "qpdf/qpdf/qtest/qpdf/boxes.pdf",
      "qpdf/qpdf/qtest/qpdf/boxes2.pdf",
      "qpdf/qpdf/qtest/qpdf/deterministic-id-in.pdf",
      // Encrypted with an empty password, junk before the header: MuPDF
      // repairs it and then shows the encryption strings decrypted, which
      // our own password check refused.
      "qpdf/qpdf/qtest/qpdf/leading-junk.pdf",
  };
  for (const char* name : files) {
    SCOPED_TRACE(name);
    const auto path = root / name;
    const auto expected = pdftotext_words(path);
    RenderDocument doc = RenderDocument::open(testing::read_bytes(path.string()), {});
    ASSERT_TRUE(doc.parsed());
    ASSERT_EQ(doc.page_count(), expected.size());
    for (std::size_t page = 0; page < doc.page_count(); ++page) {
      SCOPED_TRACE(page + 1);
      auto text = doc.visit_page_text(page);
      ASSERT_TRUE(text) << text.error();
      EXPECT_EQ(words_of(text->text()), expected[page]);
    }
  }
}

}  // namespace
}  // namespace pdfdrell::render
