#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

#include <gtest/gtest.h>

namespace pdfdrell::testing {
namespace {

std::string two_page_file() {
  PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 200] >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R >>");
  b.object(4, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
  b.stream(5, "", "BT /F1 12 Tf (Hi) Tj ET");
  b.trailer("/Root 1 0 R");
  return b.build();
}

// The builder is only useful if its files are ones a strict peer accepts.
TEST(PdfBuilder, FilesPassQpdfCheckWholeAndUpdated) {
  if (!peer_available("qpdf")) GTEST_SKIP() << "qpdf not installed";
  TempDir dir;
  std::string file = two_page_file();
  write_file(dir / "a.pdf", file);
  auto check = run_peer({"qpdf", "--check", (dir / "a.pdf").string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  auto pages = run_peer({"qpdf", "--show-npages", (dir / "a.pdf").string()});
  EXPECT_EQ(pages.out, "2\n");

  std::string updated = append_update(file, {{3, "<< /Type /Page /Parent 2 0 R /Rotate 90 >>"}},
                                      "/Root 1 0 R");
  ASSERT_EQ(updated.compare(0, file.size(), file), 0);
  write_file(dir / "b.pdf", updated);
  check = run_peer({"qpdf", "--check", (dir / "b.pdf").string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  EXPECT_EQ(check.err, "");
}

TEST(PdfBuilder, PrefixShiftsOffsetsAndReplaceOnceReportsMisses) {
  PdfBuilder b;
  b.prefix("junk").object(1, "<< /Type /Catalog >>").trailer("/Root 1 0 R");
  std::string file = b.build();
  EXPECT_EQ(file.compare(b.offset_of(1), 7, "1 0 obj"), 0);
  EXPECT_EQ(file.substr(0, 9), "junk%PDF-");
  EXPECT_EQ(replace_once("abc", "x", "y"), "");
  EXPECT_EQ(replace_once("abcb", "b", "y"), "aycb");
}

TEST(Peer, MissingProgramAndExitCodes) {
  EXPECT_EQ(run_peer({"pdfdrell-no-such-program"}).exit_code, -1);
  auto r = run_peer({"sh", "-c", "echo out; echo err >&2; exit 3"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.out, "out\n");
  EXPECT_EQ(r.err, "err\n");
}

}  // namespace
}  // namespace pdfdrell::testing
