// The probe's text and find commands, run as a separate process.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace pdfdrell::testing {
namespace {

namespace fs = std::filesystem;

// Two pages; the second is turned a quarter.
std::string two_pages() {
  PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 5 0 R "
              "/Resources << /Font << /F1 7 0 R >> >> >>");
  b.object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Rotate 90 /Contents 6 0 R "
              "/Resources << /Font << /F1 7 0 R >> >> >>");
  b.stream(5, "", "BT /F1 20 Tf 10 150 Td (First line) Tj 0 -30 Td (Probe here) Tj ET");
  b.stream(6, "", "BT /F1 20 Tf 10 150 Td (Second probe) Tj ET");
  b.object(7, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  b.trailer("/Root 1 0 R");
  return b.build();
}

PeerResult probe(std::vector<std::string> args) {
  args.insert(args.begin(), {"timeout", "300", PDFDRELL_INSPECT});
  return run_peer(args);
}

TEST(ProbeText, PagesInReadingOrderSeparatedByFormFeeds) {
  TempDir dir;
  const fs::path pdf = dir / "two.pdf";
  write_file(pdf, two_pages());
  const PeerResult all = probe({"text", pdf.string()});
  EXPECT_EQ(all.exit_code, 0) << all.err;
  EXPECT_EQ(all.out, "First line\nProbe here\n\fSecond probe\n");
  const PeerResult second = probe({"text", pdf.string(), "2"});
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(second.out, "Second probe\n");

  struct Failure {
    std::vector<std::string> args;
    std::string err;
  };
  const Failure failures[] = {
      {{"text", pdf.string(), "3"}, "page 3 does not exist\n"},
      {{"text", pdf.string(), "0"}, "pdfdrell-inspect: PAGE must be a page number from 1\n"},
      {{"text", (dir / "missing.pdf").string()}, "cannot read " + (dir / "missing.pdf").string() + "\n"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.args.back());
    const PeerResult r = probe(f.args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, f.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST(ProbeFind, OneJsonLinePerHitWithQuads) {
  TempDir dir;
  const fs::path pdf = dir / "two.pdf";
  write_file(pdf, two_pages());
  const PeerResult r = probe({"find", pdf.string(), "probe"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::istringstream lines(r.out);
  std::vector<nlohmann::json> hits;
  for (std::string line; std::getline(lines, line);) hits.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0]["page"], 1);
  EXPECT_EQ(hits[0]["text"], "Probe");
  EXPECT_EQ(hits[1]["page"], 2);
  ASSERT_EQ(hits[0]["quads"].size(), 1u);
  const auto& q = hits[0]["quads"][0];
  ASSERT_EQ(q.size(), 8u);
  // "Probe" on the first page: baseline at y = 200 - 120, 20 pt high glyphs
  // from x = 10.
  EXPECT_NEAR(q[0].get<double>(), 10, 0.01);
  EXPECT_NEAR(q[1].get<double>(), 80 + 4, 0.01);   // the box reaches 0.2 em below the baseline
  EXPECT_NEAR(q[7].get<double>(), 80 - 16, 0.01);  // and 0.8 em above it
  EXPECT_GT(q[2].get<double>(), 60);
  // On the turned page the word runs down the displayed page.
  const auto& turned = hits[1]["quads"][0];
  EXPECT_NEAR(turned[0].get<double>(), turned[2].get<double>(), 0.01);
  EXPECT_GT(turned[3].get<double>(), turned[1].get<double>());

  const PeerResult cased = probe({"find", pdf.string(), "Probe", "--case"});
  EXPECT_EQ(cased.out.find("\"page\":2"), std::string::npos);
  EXPECT_NE(cased.out.find("\"page\":1"), std::string::npos);
  const PeerResult whole = probe({"find", pdf.string(), "Prob", "--whole-word"});
  EXPECT_EQ(whole.exit_code, 0);
  EXPECT_EQ(whole.out, "");
}

}  // namespace
}  // namespace pdfdrell::testing
