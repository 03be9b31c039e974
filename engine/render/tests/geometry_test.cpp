#include "engine/render/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/tests/fixtures.h"
#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace pdfdrell::render {
namespace {

using testing::make_pdf;
using testing::PageSpec;
using testing::shared_bytes;

ParsedPage page(std::array<double, 4> media, std::optional<std::array<double, 4>> crop = {},
                std::uint8_t turns = 0, float unit = 1) {
  ParsedPage p;
  p.media = media;
  p.crop = crop.value_or(media);
  p.quarter_turns = turns;
  p.user_unit = unit;
  return p;
}

TEST(PageGeometry, Rules) {
  const double inf = INFINITY;
  struct Case {
    std::string_view name;
    ParsedPage page;
    std::array<float, 4> crop;
    float width, height;
    std::int16_t rotation;
  };
  const Case cases[] = {
      {"plain A4", page({0, 0, 595, 842}), {0, 0, 595, 842}, 595, 842, 0},
      {"turned", page({0, 0, 595, 842}, {}, 1), {0, 0, 595, 842}, 842, 595, 90},
      {"crop outside media", page({0, 0, 595, 842}, std::array<double, 4>{700, 900, 800, 1000}),
       {700, 900, 700, 900}, 612, 792, 0},
      {"crop outside media, turned",
       page({0, 0, 595, 842}, std::array<double, 4>{700, 900, 800, 1000}, 3),
       {700, 900, 700, 900}, 792, 612, 270},
      {"crop inside media", page({0, 0, 595, 842}, std::array<double, 4>{10, 20, 110, 220}),
       {10, 20, 110, 220}, 100, 200, 0},
      {"user unit 2", page({0, 0, 100, 100}, {}, 0, 2), {0, 0, 100, 100}, 200, 200, 0},
      {"minimum side through the user unit", page({0, 0, 0.5, 0.5}, {}, 0, 0.001f),
       {0, 0, 0.5, 0.5}, 1, 1, 0},
      {"infinite size", page({0, 0, inf, 100}, {}, 1), {0, 0, static_cast<float>(inf), 100}, 612,
       792, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageInfo info = page_info(c.page, 0);
    EXPECT_EQ(info.crop_box, c.crop);
    EXPECT_FLOAT_EQ(info.width, c.width);
    EXPECT_FLOAT_EQ(info.height, c.height);
    EXPECT_EQ(info.rotation, c.rotation);
    EXPECT_EQ(info.label, "1");
  }
}

TEST(PageGeometry, ParsedRotationAndUserUnit) {
  const std::string pdf = make_pdf({
      PageSpec{"/MediaBox [0 0 595 842]", ""},
      PageSpec{"/MediaBox [0 0 595 842] /Rotate 450", ""},
      PageSpec{"/MediaBox [0 0 595 842] /Rotate 45", ""},
      PageSpec{"/MediaBox [0 0 100 100] /UserUnit 2", ""},
      PageSpec{"/MediaBox [595 842 0 0] /Rotate -90", ""},
  });
  auto parsed = parse_document_pages(shared_bytes(pdf), std::nullopt);
  ASSERT_TRUE(parsed);
  const std::vector<PageInfo> infos = page_infos(parsed->pages);
  ASSERT_EQ(infos.size(), 5u);
  EXPECT_EQ(infos[0].width, 595);
  EXPECT_EQ(infos[1].rotation, 90);
  EXPECT_EQ(infos[1].width, 842);
  EXPECT_EQ(infos[2].rotation, 0);
  EXPECT_EQ(infos[2].width, 595);
  EXPECT_EQ(infos[3].width, 200);
  EXPECT_EQ(infos[4].rotation, 270);
  EXPECT_EQ(infos[4].crop_box, (std::array<float, 4>{0, 0, 595, 842}));
  EXPECT_EQ(infos[4].label, "5");
}

TEST(PageGeometry, VersionText) {
  struct Case {
    std::string_view name;
    std::string pdf;
    std::string version;
  };
  std::string base = make_pdf({PageSpec{}});
  std::string v14 = pdfdrell::testing::replace_once(base, "%PDF-1.7", "%PDF-1.4");
  std::string in_catalog = pdfdrell::testing::replace_once(v14, "/Type /Catalog", "/Version /1.6 /Type /Catalog");
  std::string far = std::string(2500, ' ') + v14;
  const Case cases[] = {
      {"header", v14, "1.4"},
      {"catalog overrides", in_catalog, "1.6"},
      {"header past 2000 bytes", far, "1.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = parse_document_pages(shared_bytes(c.pdf), std::nullopt);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->version, c.version);
  }
}

TEST(OverviewErrors, Texts) {
  EXPECT_EQ(OverviewError::unreadable("x").message(), "the file is not a readable PDF: x");
  EXPECT_EQ(OverviewError::from_parser(ParserError::PasswordProtected, false).message(),
            "the document is protected by a password");
  EXPECT_EQ(OverviewError::from_parser(ParserError::PasswordProtected, true).message(),
            "the password is incorrect");
  EXPECT_EQ(OverviewError::from_parser(ParserError::MissingIdEntry, true).message(),
            "encryption not supported: MissingIDEntry");
  EXPECT_EQ(OverviewError::from_parser(ParserError::NoDocument, false).message(),
            "the file is not a readable PDF: no readable page tree or cross-reference data was "
            "found");
  EXPECT_EQ(crash_message(std::make_exception_ptr(std::runtime_error("boom"))), "boom");
  EXPECT_EQ(crash_message(std::make_exception_ptr(42)), "unknown panic");
}

TEST(OverviewErrors, UnreadableAndPageCount) {
  auto junk = guarded_parse(shared_bytes("this is not a PDF"), std::nullopt);
  ASSERT_FALSE(junk);
  EXPECT_EQ(junk.error().message(),
            "the file is not a readable PDF: no readable page tree or cross-reference data was "
            "found");

  const auto four = shared_bytes(make_pdf({PageSpec{}, PageSpec{}, PageSpec{}, PageSpec{}}));
  EXPECT_TRUE(verify_page_count(four, std::nullopt, 4));
  auto changed = verify_page_count(four, std::nullopt, 5);
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error().kind(), OverviewError::Kind::Unreadable);
  EXPECT_EQ(changed.error().message(),
            "the file is not a readable PDF: the edit changed the page count from 5 to 4");
}

// Encrypted copies written by qpdf.
class Passwords : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pdfdrell::testing::peer_available("qpdf")) GTEST_SKIP() << "qpdf missing";
    pdfdrell::testing::write_file(dir_ / "plain.pdf", make_pdf({PageSpec{}, PageSpec{}}));
  }
  std::string encrypt(const std::vector<std::string>& how) {
    std::vector<std::string> argv{"qpdf", "--encrypt", "user", "owner"};
    argv.insert(argv.end(), how.begin(), how.end());
    argv.insert(argv.end(), {"--", "--allow-weak-crypto", "--object-streams=disable", (dir_ / "plain.pdf").string(),
                             (dir_ / "out.pdf").string()});
    const auto r = pdfdrell::testing::run_peer(argv);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return pdfdrell::testing::read_file(dir_ / "out.pdf");
  }
  // The trailer's /ID blanked out, offsets kept.
  static std::string without_id(std::string pdf) {
    for (std::size_t p = pdf.find("/ID"); p != std::string::npos; p = pdf.find("/ID", p + 1)) {
      const std::size_t open = pdf.find_first_not_of(' ', p + 3);
      if (open == std::string::npos || pdf[open] != '[') continue;
      const std::size_t close = pdf.find(']', open);
      if (close == std::string::npos) break;
      pdf.replace(p, close + 1 - p, close + 1 - p, ' ');
    }
    return pdf;
  }
  static std::string open_text(const std::string& pdf, std::optional<std::string_view> password) {
    auto parsed = guarded_parse(shared_bytes(pdf), password);
    if (!parsed) return parsed.error().message();
    return "opened " + std::to_string(parsed->pages.size());
  }
  pdfdrell::testing::TempDir dir_;
};

TEST_F(Passwords, EngineWords) {
  const std::string r2 = encrypt({"40"});
  const std::string r3 = encrypt({"128", "--use-aes=n"});
  const std::string r4 = encrypt({"128", "--use-aes=y"});
  const std::string r6 = encrypt({"256"});
  struct Case {
    std::string_view name;
    std::string pdf;
    std::optional<std::string_view> password;
    std::string expected;
  };
  const Case cases[] = {
      {"r2 user", r2, "user", "opened 2"},
      {"r2 owner", r2, "owner", "opened 2"},
      {"r3 none", r3, std::nullopt, "the document is protected by a password"},
      {"r3 owner", r3, "owner", "opened 2"},
      {"r4 none", r4, std::nullopt, "the document is protected by a password"},
      {"r4 empty counts as given", r4, "", "the password is incorrect"},
      {"r4 wrong", r4, "nope", "the password is incorrect"},
      {"r4 user", r4, "user", "opened 2"},
      {"r4 owner", r4, "owner", "opened 2"},
      {"r6 none", r6, std::nullopt, "the document is protected by a password"},
      {"r6 wrong", r6, "nope", "the password is incorrect"},
      {"r6 owner", r6, "owner", "opened 2"},
      {"r4 without /ID", without_id(r4), "user", "encryption not supported: MissingIDEntry"},
      {"r6 without /ID needs none", without_id(r6), "user", "opened 2"},
      {"unknown handler", pdfdrell::testing::replace_once(r4, "/Filter /Standard", "/Filter /Unknown1"),
       "user", "encryption not supported: UnsupportedAlgorithm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(open_text(c.pdf, c.password), c.expected);
  }
}

TEST_F(Passwords, RenderingNeedsThePassword) {
  const std::string r4 = encrypt({"128", "--use-aes=y"});
  auto parsed = detail::parse_interpreter_document(shared_bytes(r4), "owner");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->pages.size(), 2u);
  EXPECT_FALSE(detail::parse_interpreter_document(shared_bytes(r4), std::nullopt));
}

}  // namespace
}  // namespace pdfdrell::render
