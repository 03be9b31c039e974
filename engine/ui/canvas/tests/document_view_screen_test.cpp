// The document view in a real window under Xvfb: the first page of a real
// document drawn where the layout puts it, compared with mutool's drawing of
// the same page at the same scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/engine.h"
#include "engine/ui/canvas/document_view.h"
#include "engine/ui/panes/doc_tab.h"
#include "engine/ui/toolkit/shell.h"
#include "engine/ui/toolkit/tests/xvfb_server.h"

namespace pdfdrell::ui::canvas {
namespace {

namespace fs = std::filesystem;

const std::string kFile = std::string(PDFDRELL_TESTDATA) + "/qpdf/qpdf/qtest/qpdf/appearances-1.pdf";

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::array<int, 3> at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// A binary PPM as mutool writes it.
std::optional<Image> read_ppm(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max = 0;
  Image image;
  in >> magic >> image.width >> image.height >> max;
  in.get();
  if (magic != "P6" || max != 255 || image.width <= 0 || image.height <= 0) return std::nullopt;
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
  if (!in) return std::nullopt;
  return image;
}

// What the window saw; it outlives the window's application.
struct Seen {
  std::optional<toolkit::Screenshot> screenshot;
  std::optional<SurfaceRect> placement;
};

// Shows one document and takes a picture once its first page is drawn from
// a render at the frame's scale.
class CanvasApp : public toolkit::App {
 public:
  CanvasApp(std::uint64_t id, engine::Engine engine, Seen& seen)
      : seen_(seen), engine_(std::move(engine)) {
    tabs_.emplace_back();
    tabs_[0].document_id = id;
    tabs_[0].zoom_mode = ZoomMode::Fixed;
    tabs_[0].zoom = 0.75f;  // one PDF point on one interface point
  }
  void ui(toolkit::Context& context) override {
    const auto& window = context.window();
    draw_document_canvas(context, engine_, tabs_, 0, {0, 0, window.width, window.height}, {});
    const panes::DocTab& tab = tabs_[0];
    if (auto shot = context.take_screenshot()) {
      seen_.screenshot = std::move(shot);
      context.send({toolkit::ViewportCommand::Kind::Close, {}, 0, 0, false, {}});
      return;
    }
    const auto page = tab.image_cache.pages.find(0);
    if (page != tab.image_cache.pages.end() && page->second.key == tab.render_scale_key) {
      if (++drawn_passes == 2) {
        for (const PlacedPage& placed : tab.page_placements) {
          if (placed.page == 0) seen_.placement = placed.placement.rect;
        }
        context.request_screenshot();
      }
    }
    context.request_repaint_after(std::chrono::milliseconds(10));
  }

  int drawn_passes = 0;

 private:
  Seen& seen_;
  engine::Engine engine_;
  std::vector<panes::DocTab> tabs_;
};

// Mean difference per channel between the screenshot at the page's place
// moved by (dx, dy) pixels and mutool's page.
double difference(const toolkit::Screenshot& shot, const Image& page, int left, int top, int dx,
                  int dy) {
  double sum = 0;
  std::size_t count = 0;
  for (int y = 0; y < page.height; ++y) {
    const int sy = top + y + dy;
    if (sy < 0 || sy >= static_cast<int>(shot.height)) continue;
    for (int x = 0; x < page.width; ++x) {
      const int sx = left + x + dx;
      if (sx < 0 || sx >= static_cast<int>(shot.width) - 20) continue;  // the scroll bar
      const std::size_t i = (static_cast<std::size_t>(sy) * shot.width + sx) * 4;
      const auto want = page.at(x, y);
      for (int c = 0; c < 3; ++c) sum += std::abs(static_cast<int>(shot.rgba[i + c]) - want[c]);
      count += 3;
    }
  }
  return count > 0 ? sum / static_cast<double>(count) : 1e9;
}

TEST(DocumentViewScreen, FirstPageMatchesMutoolWhereTheLayoutPutsIt) {
  if (!toolkit::testing::XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
  if (std::system("command -v mutool >/dev/null 2>&1") != 0) GTEST_SKIP() << "mutool is missing";
  toolkit::testing::XvfbServer xvfb;
  ASSERT_TRUE(xvfb.start());

  const fs::path expected_file = fs::temp_directory_path() / ("docview-page-" + std::to_string(::getpid()) + ".ppm");
  const std::string command = "mutool draw -q -r 72 -o '" + expected_file.string() + "' '" + kFile + "' 1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto expected = read_ppm(expected_file);
  fs::remove(expected_file);
  ASSERT_TRUE(expected);

  std::ifstream in(kFile, std::ios::binary);
  auto bytes = std::make_shared<ByteVector>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  engine::Engine engine;
  const auto id = engine.open_bytes("appearances-1.pdf", kFile, bytes, std::nullopt);
  ASSERT_TRUE(id) << id.error().text();

  Seen seen;
  toolkit::WindowOptions options;
  options.inner_width = 1000;
  options.inner_height = 760;
  options.max_passes = 3000;
  auto run = toolkit::run_native("canvas-test", options, [&](toolkit::CreationContext&)
      -> Expected<std::unique_ptr<toolkit::App>, std::string> {
    return std::unique_ptr<toolkit::App>(std::make_unique<CanvasApp>(*id, std::move(engine), seen));
  });
  ASSERT_TRUE(run) << run.error().debug_description();
  ASSERT_TRUE(seen.screenshot) << "the page was never drawn from its render";
  ASSERT_TRUE(seen.placement);
  const toolkit::Screenshot& shot = *seen.screenshot;
  // One PDF point is one pixel here (zoom 0.75 of 4/3 at one pixel per point).
  EXPECT_NEAR(seen.placement->width(), expected->width, 1);
  EXPECT_NEAR(seen.placement->height(), expected->height, 1);
  const int left = static_cast<int>(std::lround(seen.placement->x0));
  const int top = static_cast<int>(std::lround(seen.placement->y0));
  // The page sits centred between the margins of a 1000-point window.
  EXPECT_NEAR(left, (1000 - 14 - expected->width) / 2, 2);
  EXPECT_EQ(top, 28);

  // For a person to look at: PDFDRELL_SCREENSHOT_DIR=folder keeps the picture.
  if (const char* dir = std::getenv("PDFDRELL_SCREENSHOT_DIR")) {
    std::ofstream out(fs::path(dir) / "document-view.ppm", std::ios::binary);
    out << "P6\n" << shot.width << " " << shot.height << "\n255\n";
    for (std::size_t i = 0; i < shot.rgba.size(); i += 4) out.write(reinterpret_cast<const char*>(&shot.rgba[i]), 3);
  }
  const double aligned = difference(shot, *expected, left, top, 0, 0);
  RecordProperty("difference", std::to_string(aligned));
  EXPECT_LT(aligned, 4.0) << "the drawn page differs from mutool's";
  // The comparison sees a misplaced page: a few pixels off it differs clearly.
  for (const auto& [dx, dy] : {std::pair{4, 0}, std::pair{0, 4}, std::pair{-4, -4}}) {
    EXPECT_GT(difference(shot, *expected, left, top, dx, dy), aligned * 2 + 1)
        << "shift " << dx << "," << dy;
  }
  // Paper and shadow: beside the page the window's background shows, not paper.
  const std::size_t beside = (static_cast<std::size_t>(top + 100) * shot.width + (left - 40)) * 4;
  EXPECT_LT(shot.rgba[beside], 250);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
