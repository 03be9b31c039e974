// The probe's report command, run as a separate process: its JSON against
// pdfinfo and qpdf on shared files, the font substitution it explains, and
// the engine's texts for files that do not open.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace pdfdrell::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

PeerResult probe(std::vector<std::string> args) {
  args.insert(args.begin(), {"timeout", "300", PDFDRELL_INSPECT, "report"});
  return run_peer(args);
}

// The value of "Key:" in pdfinfo's output, trimmed; none when absent.
std::optional<std::string> pdfinfo_field(const std::string& out, const std::string& key) {
  const std::string prefix = key + ":";
  std::size_t pos = 0;
  while (pos < out.size()) {
    const std::size_t end = std::min(out.find('\n', pos), out.size());
    const std::string line = out.substr(pos, end - pos);
    if (line.starts_with(prefix)) {
      const std::size_t start = line.find_first_not_of(' ', prefix.size());
      return start == std::string::npos ? std::string() : line.substr(start);
    }
    pos = end + 1;
  }
  return std::nullopt;
}

std::string roman(std::int64_t n, bool upper) {
  static const std::pair<int, const char*> table[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                      {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                      {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                      {1, "i"}};
  std::string out;
  for (const auto& [value, digits] : table) {
    for (; n >= value; n -= value) out += digits;
  }
  if (upper) {
    for (char& c : out) c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A page's label from qpdf's label dictionary for that page (its /St
// already counts the page's place in the range); none for styles this
// oracle does not spell out.
std::optional<std::string> qpdf_label(const Json& label) {
  // qpdf writes text strings as "u:" and their text; binary ones as "b:" and hex.
  std::string text = label.value("/P", std::string());
  if (text.starts_with("b:")) return std::nullopt;
  if (text.starts_with("u:")) text.erase(0, 2);
  const std::int64_t start = label.value("/St", std::int64_t{1});
  const std::string style = label.value("/S", std::string());
  if (style.empty()) return text;
  if (style == "/D") return text + std::to_string(start);
  if ((style == "/r" || style == "/R") && start > 0 && start < 4000) return text + roman(start, style == "/R");
  if ((style == "/a" || style == "/A") && start > 0 && start <= 26 * 100) {
    const char letter = static_cast<char>((style == "/a" ? 'a' : 'A') + (start - 1) % 26);
    return text + std::string(static_cast<std::size_t>((start - 1) / 26 + 1), letter);
  }
  return std::nullopt;
}

struct SharedCase {
  const char* file;
  const char* password;
};

TEST(ProbeReport, SharedFilesAgreeWithPdfinfoAndQpdf) {
  if (!peer_available("pdfinfo") || !peer_available("qpdf")) GTEST_SKIP() << "pdfinfo or qpdf missing";
  const fs::path root = testdata_dir();
  if (root.empty()) GTEST_SKIP() << "no shared files";
  const SharedCase cases[] = {
      {"qpdf/examples/qtest/bookmarks/1.pdf", nullptr},
      {"qpdf/qpdf/qtest/qpdf/11-pages-with-labels.pdf", nullptr},
      {"qpdf/qpdf/qtest/qpdf/enc-XI-R6,V5,U=view,O=master.pdf", "view"},
      {"qpdf/qpdf/qtest/qpdf/enc-R3,V2,U=view,O=master.pdf", "view"},
      {"qpdf/qpdf/qtest/qpdf/attachment-fields.pdf", nullptr},
      {"qpdf/qpdf/qtest/qpdf/comment-annotation.pdf", nullptr},
  };
  std::size_t compared = 0;
  for (const SharedCase& c : cases) {
    const fs::path file = root / c.file;
    if (!fs::exists(file)) continue;
    SCOPED_TRACE(file.string());
    std::vector<std::string> ours{file.string()};
    std::vector<std::string> info{"timeout", "20", "pdfinfo"};
    std::vector<std::string> pages{"timeout", "20", "qpdf", "--json", "--json-key=pages"};
    if (c.password) {
      ours.insert(ours.end(), {"--password", c.password});
      info.insert(info.end(), {"-upw", c.password});
      pages.push_back(std::string("--password=") + c.password);
    }
    info.push_back(file.string());
    pages.push_back(file.string());

    const PeerResult report = probe(ours);
    ASSERT_EQ(report.exit_code, 0) << report.err;
    const Json json = Json::parse(report.out);
    const PeerResult expected = run_peer(info);
    ASSERT_EQ(expected.exit_code, 0) << expected.err;

    EXPECT_EQ(std::to_string(json["page_count"].get<std::size_t>()), pdfinfo_field(expected.out, "Pages"));
    EXPECT_EQ(json["version"].get<std::string>(), pdfinfo_field(expected.out, "PDF version"));
    const std::string encrypted = pdfinfo_field(expected.out, "Encrypted").value_or("no");
    EXPECT_EQ(json["encrypted"].get<bool>(), encrypted.starts_with("yes"));
    EXPECT_EQ(json["tagged"].get<bool>(), pdfinfo_field(expected.out, "Tagged") == "yes");
    if (auto title = pdfinfo_field(expected.out, "Title"); title && !title->empty()) {
      EXPECT_EQ(json["info"]["title"], *title);
    }
    ASSERT_EQ(json["pages"].size(), json["page_count"].get<std::size_t>());

    const PeerResult labels = run_peer(pages);
    ASSERT_EQ(labels.exit_code, 0) << labels.err;
    const Json qpdf_pages = Json::parse(labels.out)["pages"];
    ASSERT_EQ(qpdf_pages.size(), json["pages"].size());
    for (std::size_t i = 0; i < qpdf_pages.size(); ++i) {
      const std::string ours_label = json["pages"][i]["label"];
      if (!qpdf_pages[i].contains("label") || qpdf_pages[i]["label"].is_null()) {
        EXPECT_EQ(ours_label, std::to_string(i + 1)) << "page " << i + 1;
      } else if (auto label = qpdf_label(qpdf_pages[i]["label"])) {
        // An empty label leaves the page its physical number.
        EXPECT_EQ(ours_label, label->empty() ? std::to_string(i + 1) : *label) << "page " << i + 1;
      }
    }
    ++compared;
  }
  EXPECT_GE(compared, 4u);
}

TEST(ProbeReport, ExplainsFontSubstitutionAndListsTheStructure) {
  TempDir dir;
  PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 8 0 R /PageLabels << /Nums [0 << /S /r >>] >> >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R "
              "/Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> /Annots [7 0 R] >>");
  b.stream(4, "", "BT /F1 12 Tf 10 10 Td (Hi) Tj ET");
  b.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>");
  b.object(6, "<< /Type /Font /Subtype /TrueType /BaseFont /Unheard-Of /FontDescriptor << /Flags 1 >> >>");
  b.object(7, "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (A note) /T (Ann) >>");
  b.object(8, "<< /First 9 0 R /Last 9 0 R >>");
  b.object(9, "<< /Title (Start) /Parent 8 0 R /Dest [3 0 R /Fit] >>");
  b.object(10, "<< /Title (Probe report) /Company (Quib) >>");
  b.trailer("/Root 1 0 R /Info 10 0 R");
  const fs::path pdf = dir / "fonts.pdf";
  write_file(pdf, b.build());

  const PeerResult report = probe({pdf.string()});
  ASSERT_EQ(report.exit_code, 0) << report.err;
  const Json json = Json::parse(report.out);
  EXPECT_EQ(json["info"]["title"], "Probe report");
  ASSERT_EQ(json["info"]["custom"].size(), 1u);
  EXPECT_EQ(json["info"]["custom"][0]["key"], "Company");
  EXPECT_EQ(json["pages"][0]["label"], "i");
  EXPECT_EQ(json["pages"][0]["width"], 200);
  ASSERT_EQ(json["outline"].size(), 1u);
  EXPECT_EQ(json["outline"][0]["title"], "Start");
  EXPECT_EQ(json["outline"][0]["destination"]["page"], 1);
  ASSERT_EQ(json["comments"].size(), 1u);
  EXPECT_EQ(json["comments"][0]["contents"], "A note");
  EXPECT_EQ(json["comments"][0]["author"], "Ann");

  ASSERT_EQ(json["fonts"].size(), 2u);
  EXPECT_EQ(json["fonts"][0]["name"], "Helvetica-Bold");
  EXPECT_EQ(json["fonts"][0]["substitute"], "Helvetica-Bold");
  EXPECT_EQ(json["fonts"][0]["substitution"],
            "names one of the standard 14 fonts, or a well-known alias of one, whose metrics are exact");
  EXPECT_EQ(json["fonts"][1]["name"], "Unheard-Of");
  EXPECT_EQ(json["fonts"][1]["substitute"], "Courier");
  EXPECT_EQ(json["fonts"][1]["substitution"],
            "not embedded and not a known family, so the nearest standard-14 face was chosen by its "
            "descriptor flags");
}

TEST(ProbeReport, FilesThatDoNotOpenGiveTheEnginesWords) {
  const fs::path root = testdata_dir();
  TempDir dir;
  write_file(dir / "garbage.pdf", "this is not a PDF");
  struct Case {
    fs::path file;
    std::vector<std::string> extra;
    std::string error_start;
  };
  std::vector<Case> cases{{dir / "garbage.pdf", {}, "the file is not a readable PDF: "},
                          {dir / "missing.pdf", {}, "cannot read "}};
  const fs::path encrypted = root / "qpdf/qpdf/qtest/qpdf/enc-XI-R6,V5,U=view,O=master.pdf";
  if (!root.empty() && fs::exists(encrypted)) {
    cases.push_back({encrypted, {}, "the document is protected by a password"});
    cases.push_back({encrypted, {"--password", "wrong"}, "the password is incorrect"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string() + " " + c.error_start);
    std::vector<std::string> args{c.file.string()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const PeerResult r = probe(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_TRUE(r.err.starts_with(c.error_start)) << r.err;
  }
}

}  // namespace
}  // namespace pdfdrell::testing
