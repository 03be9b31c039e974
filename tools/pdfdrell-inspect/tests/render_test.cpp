// The probe's render command, run as a separate process: its PNG against
// mutool's, and its failures as the renderer's texts with status 1.
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace pdfdrell::testing {
namespace {

namespace fs = std::filesystem;

struct Rgb {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> data;
};

std::optional<Rgb> read_png(const fs::path& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  Rgb out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  png_color white{255, 255, 255};
  if (!png_image_finish_read(&image, &white, out.data.data(), 0, nullptr)) return std::nullopt;
  return out;
}

std::string two_pages() {
  PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 120] /Contents 5 0 R "
              "/Resources << /Font << /F1 6 0 R >> >> >>");
  b.object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 120 200] /Rotate 90 /Contents 5 0 R "
              "/Resources << /Font << /F1 6 0 R >> >> >>");
  b.stream(5, "", "1 0 0 rg 20 20 80 40 re f BT /F1 20 Tf 10 90 Td (Probe) Tj ET");
  b.object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  b.trailer("/Root 1 0 R");
  return b.build();
}

PeerResult probe(std::vector<std::string> args) {
  args.insert(args.begin(), {"timeout", "300", PDFDRELL_INSPECT});
  return run_peer(args);
}

TEST(ProbeRender, MatchesMutool) {
  if (!peer_available("mutool")) GTEST_SKIP() << "mutool missing";
  TempDir dir;
  const fs::path pdf = dir / "two.pdf";
  write_file(pdf, two_pages());
  for (const char* page : {"1", "2"}) {
    SCOPED_TRACE(page);
    const fs::path ours = dir / "ours.png", theirs = dir / "theirs.png";
    const PeerResult r = probe({"render", pdf.string(), page, "--scale", "2", "-o", ours.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(run_peer({"mutool", "draw", "-q", "-r", "144", "-o", theirs.string(), pdf.string(), page})
                  .exit_code,
              0);
    const auto a = read_png(ours), b = read_png(theirs);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->width, b->width);
    ASSERT_EQ(a->height, b->height);
    int worst = 0;
    for (std::size_t i = 0; i < a->data.size(); ++i)
      worst = std::max(worst, std::abs(a->data[i] - b->data[i]));
    EXPECT_LE(worst, 1);
  }
}

TEST(ProbeRender, FailuresAreTheRenderersTexts) {
  TempDir dir;
  const fs::path pdf = dir / "two.pdf";
  write_file(pdf, two_pages());
  const fs::path out = dir / "out.png";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  std::vector<Case> cases = {
      {{"render", pdf.string(), "9", "-o", out.string()}, "page 9 does not exist\n"},
      {{"render", (dir / "missing.pdf").string(), "1", "-o", out.string()},
       "cannot read " + (dir / "missing.pdf").string() + "\n"},
  };
  if (peer_available("qpdf")) {
    const fs::path locked = dir / "locked.pdf";
    ASSERT_EQ(run_peer({"qpdf", "--encrypt", "user", "owner", "256", "--", pdf.string(), locked.string()})
                  .exit_code,
              0);
    cases.push_back({{"render", locked.string(), "1", "-o", out.string()},
                     "the document is protected by a password\n"});
    cases.push_back({{"render", locked.string(), "1", "--password", "nope", "-o", out.string()},
                     "the password is incorrect\n"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const PeerResult r = probe(c.args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
}  // namespace pdfdrell::testing
