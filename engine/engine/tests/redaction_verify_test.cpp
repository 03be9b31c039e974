#include "engine/engine/redaction_verify.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine/tests/fixtures.h"
#include "engine/cos/document/open.h"
#include "engine/filters/flate.h"
#include "engine/render/render_document.h"
#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace pdfdrell::engine {
namespace {

using testing::open_text;

constexpr std::string_view kSecret = "BT /F1 20 Tf 20 100 Td (Secret) Tj ET";
constexpr std::string_view kBox = "0 0 0 rg 10 90 140 40 re f";

// A Flate stream of a black box and the secret text cut off halfway through
// its compressed data: the text is in the part that is gone.
std::string broken_flate() {
  const std::string content = std::string(kBox) + "\n" + std::string(kSecret) + "\n" +
                              std::string(kSecret) + "\n" + std::string(kSecret);
  const ByteVector packed = filters::flate_encode(as_bytes(content));
  return std::string(as_chars(ByteSpan(packed).first(packed.size() / 2)));
}

// One 200 x 200 page; `contents` is its /Contents entry. Object 5 draws the
// secret text, object 6 a black box, object 7 the text again (as a stream a
// redaction might add), object 8 is a content stream broken off halfway.
std::string redaction_pdf(std::string_view contents, std::string_view page_extra = "") {
  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 4 "
              "0 R >> >> /Contents " + std::string(contents) + " " + std::string(page_extra) + " >>");
  b.object(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  b.stream(5, "", kSecret);
  b.stream(6, "", kBox);
  b.stream(7, "", kSecret);
  b.stream(8, "/Filter /FlateDecode", broken_flate());
  b.trailer("/Root 1 0 R");
  return b.build();
}

const AppliedRedaction kOverText{{3, 0}, {OpRect{150, 130, 10, 90}}};  // corners in any order
const AppliedRedaction kElsewhere{{3, 0}, {OpRect{0, 0, 50, 20}}};

std::string refusal(const Expected<void, EngineError>& r) { return r ? "verified" : r.error().text(); }

TEST(VerifyRedactions, NothingToCheckWithoutMarkedPages) {
  const cos::Document d = open_text(redaction_pdf("[5 0 R]"));
  const std::vector<AppliedRedaction> gone{{{40, 0}, {OpRect{0, 0, 200, 200}}}};
  EXPECT_TRUE(verify_batch_redactions(d, {}, gone, std::nullopt));
  EXPECT_TRUE(verify_batch_redactions(d, {}, {}, std::nullopt));
}

TEST(VerifyRedactions, Outcomes) {
  struct Case {
    std::string name;
    std::string pdf;
    std::vector<cos::ObjectId> added;
    std::vector<AppliedRedaction> marks;
    std::string result;
  };
  const std::string left6 =
      "redaction could not be verified: 6 item(s) were still found under the marks, so nothing "
      "was changed";
  const Case cases[] = {
      {"text under the mark", redaction_pdf("[5 0 R 6 0 R]"), {{6, 0}}, {kOverText}, left6},
      {"text elsewhere", redaction_pdf("[5 0 R 6 0 R]"), {{6, 0}}, {kElsewhere}, "verified"},
      {"text removed", redaction_pdf("[6 0 R]"), {{6, 0}}, {kOverText}, "verified"},
      // An added stream is left out of the check when it sits in a Contents array...
      {"added stream in array", redaction_pdf("[6 0 R 7 0 R]"), {{7, 0}}, {kOverText}, "verified"},
      // ... but a page whose only content it is keeps it.
      {"added stream alone", redaction_pdf("7 0 R"), {{7, 0}}, {kOverText}, left6},
      {"two marks over one glyph count once", redaction_pdf("[5 0 R]"), {},
       {kOverText, kOverText}, left6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cos::Document d = open_text(c.pdf);
    EXPECT_EQ(refusal(verify_batch_redactions(d, c.added, c.marks, std::nullopt)), c.result);
    EXPECT_TRUE(d.objects.empty());  // the working document is never changed
  }
}

TEST(VerifyRedactions, RefusalsTravelInTheirVariants) {
  const cos::Document d = open_text(redaction_pdf("[5 0 R]"));
  const auto r = verify_batch_redactions(d, {}, std::vector{kOverText}, std::nullopt);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), EngineError::Kind::Redact);
  ASSERT_NE(r.error().wrapped()->get<RedactionCheckFailure>(), nullptr);
  EXPECT_EQ(r.error().wrapped()->get<RedactionCheckFailure>()->number(), 6u);
}

TEST(VerifyRedactions, UnreadablePageStopsTheCheck) {
  // The page's text can be read only up to where its content breaks off; no
  // glyph of what was read lies under the mark, but what is lost may.
  const std::string pdf = redaction_pdf("[6 0 R 8 0 R]");
  {
    auto doc = render::RenderDocument::open(testing::shared_bytes(pdf), {});
    render::RenderRequest r;
    r.kind = render::RenderKind::Text;
    const render::RenderResult result = doc.render_page(r);
    ASSERT_NE(result.text, nullptr);
    ASSERT_TRUE(result.text->incomplete) << "the fixture no longer breaks the text extraction";
  }
  const cos::Document d = open_text(pdf);
  const auto r = verify_batch_redactions(d, {}, std::vector{kOverText}, std::nullopt);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), EngineError::Kind::Redact);
  EXPECT_EQ(r.error().text(), "page 1 has content that can't be read, so it can't be redacted safely");
  ASSERT_NE(r.error().wrapped()->get<RedactionCheckFailure>(), nullptr);
  EXPECT_EQ(r.error().wrapped()->get<RedactionCheckFailure>()->kind(),
            RedactionCheckFailure::Kind::UnreadablePage);
  // A broken stream that is one the marks added is taken out before the
  // check, so the page reads whole again.
  EXPECT_TRUE(verify_batch_redactions(d, std::vector<cos::ObjectId>{{8, 0}}, std::vector{kOverText},
                                      std::nullopt));
}

TEST(VerifyRedactions, PasswordTheSessionLacksIsAWriteFailure) {
  // The trial copy of an encrypted document read back with a wrong password.
  const std::string plain = redaction_pdf("[5 0 R]");
  pdfdrell::testing::TempDir dir;
  pdfdrell::testing::write_file(dir / "in.pdf", plain);
  const auto q = pdfdrell::testing::run_peer({"qpdf", "--encrypt", "user", "owner", "256", "--",
                                              (dir / "in.pdf").string(), (dir / "out.pdf").string()});
  if (q.exit_code != 0) GTEST_SKIP() << "qpdf is not available";
  const std::string encrypted = pdfdrell::testing::read_file(dir / "out.pdf");
  auto d = cos::open_document(testing::shared_bytes(encrypted), cos::Credential::password("user"));
  ASSERT_TRUE(d);
  const auto r = verify_batch_redactions(*d, {}, std::vector{kOverText}, std::nullopt);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(),
            "the edited document could not be written: the document is protected by a password");
}

render::PageText glyphs(std::initializer_list<std::pair<std::string, std::array<float, 4>>> list) {
  render::PageText t;
  for (const auto& [text, box] : list) {
    render::PageGlyph glyph;
    glyph.text = text;
    glyph.bbox = {box[0], box[1], box[2], box[3]};
    t.glyphs.push_back(glyph);
  }
  return t;
}

TEST(CountGlyphsUnder, HalfCoverageByOneAreaCounts) {
  render::PageInfo page;
  page.crop_box = {0, 0, 100, 100};
  page.width = 100;
  page.height = 100;
  // Glyph boxes in view space (y down); x 0..10 becomes PDF x 0..10.
  const render::PageText text = glyphs({
      {"a", {0, 0, 10, 10}},   // PDF y 90..100
      {" ", {0, 0, 10, 10}},   // blank: never counted
      {"b", {20, 0, 20, 10}},  // no width: never counted
  });
  struct Case {
    std::vector<OpRect> areas;
    std::uint64_t count;
  };
  const Case cases[] = {
      {{{0, 90, 5, 100}}, 1},                   // exactly half
      {{{0, 90, 4, 100}, {6, 90, 10, 100}}, 0},  // 40 % and 40 %: not summed
      {{{0, 90, 10, 100}, {0, 90, 10, 100}}, 1},  // two areas over one glyph count once
      {{{50, 50, 60, 60}}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(count_glyphs_under(text, page, c.areas), c.count);
}

TEST(ViewBoxToPdf, RotationsMapTheViewCorners) {
  const std::array<float, 4> crop{0, 0, 100, 200};
  struct Case {
    int rotation;
    float vw, vh;
    std::array<float, 4> box;
    OpRect pdf;
  };
  const Case cases[] = {
      {0, 100, 200, {0, 0, 10, 20}, {0, 180, 10, 200}},      // top left of the view: top left
      {90, 200, 100, {0, 0, 20, 10}, {0, 0, 10, 20}},        // top left of a turned view: bottom left
      {180, 100, 200, {0, 0, 10, 20}, {90, 0, 100, 20}},
      {270, 200, 100, {0, 0, 20, 10}, {90, 180, 100, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    const OpRect r = view_box_to_pdf(crop, c.vw, c.vh, c.rotation, c.box);
    EXPECT_NEAR(r.x0, c.pdf.x0, 1e-4);
    EXPECT_NEAR(r.y0, c.pdf.y0, 1e-4);
    EXPECT_NEAR(r.x1, c.pdf.x1, 1e-4);
    EXPECT_NEAR(r.y1, c.pdf.y1, 1e-4);
  }
}

TEST(BlankText, WhiteSpaceOnly) {
  EXPECT_TRUE(is_blank_text(""));
  EXPECT_TRUE(is_blank_text(" \t"));
  EXPECT_TRUE(is_blank_text("\xc2\xa0"));      // no-break space
  EXPECT_TRUE(is_blank_text("\xe3\x80\x80"));  // ideographic space
  EXPECT_FALSE(is_blank_text("a"));
  EXPECT_FALSE(is_blank_text(" x "));
  EXPECT_FALSE(is_blank_text("\xe2\x80\x8b"));  // a zero-width space is no white space
}

}  // namespace
}  // namespace pdfdrell::engine
