// The application's frame drawing shows the active tab's pages: a file
// opened as from the command line ends up drawn on the canvas, where the
// layout puts its first page, as mutool draws it at the same scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ui/app/app_state.h"
#include "engine/ui/canvas/page_transforms.h"
#include "engine/ui/toolkit/shell.h"
#include "engine/ui/toolkit/tests/xvfb_server.h"

namespace pdfdrell::ui::app {
namespace {

namespace fs = std::filesystem;

const std::string kFile = std::string(PDFDRELL_TESTDATA) + "/qpdf/qpdf/qtest/qpdf/appearances-1.pdf";

struct Seen {
  std::optional<toolkit::Screenshot> screenshot;
  std::optional<canvas::SurfaceRect> placement;
  std::size_t tabs = 0;
};

// The application as the program runs it, with a camera: once the first
// page shows its render, the next pass is photographed.
class PhotographedApp : public AppState {
 public:
  explicit PhotographedApp(Seen& seen) : seen_(seen) {}

 protected:
  void draw_frame(toolkit::Context& context) override {
    auto& tabs = tabs_for_testing();
    // One PDF point on one pixel, so that mutool's page can be laid over it.
    if (!tabs.empty() && tabs[0].zoom_mode != canvas::ZoomMode::Fixed) {
      tabs[0].zoom_mode = canvas::ZoomMode::Fixed;
      tabs[0].zoom = 0.75f;
    }
    AppState::draw_frame(context);
    context.request_repaint_after(std::chrono::milliseconds(10));
    if (auto shot = context.take_screenshot()) {
      seen_.screenshot = std::move(shot);
      seen_.tabs = tabs.size();
      context.send({toolkit::ViewportCommand::Kind::Close, {}, 0, 0, false, {}});
      return;
    }
    if (tabs.empty()) return;
    const auto page = tabs[0].image_cache.pages.find(0);
    if (page == tabs[0].image_cache.pages.end() || page->second.key != tabs[0].render_scale_key) return;
    if (++drawn_ < 2) return;
    for (const canvas::PlacedPage& placed : tabs[0].page_placements) {
      if (placed.page == 0) seen_.placement = placed.placement.rect;
    }
    context.request_screenshot();
  }

 private:
  Seen& seen_;
  int drawn_ = 0;
};

std::optional<std::vector<std::uint8_t>> mutool_page(int& width, int& height) {
  const fs::path file = fs::temp_directory_path() / ("frame-page-" + std::to_string(::getpid()) + ".ppm");
  const std::string command = "mutool draw -q -r 72 -o '" + file.string() + "' '" + kFile + "' 1";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> width >> height >> max;
  in.get();
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  fs::remove(file);
  if (magic != "P6" || !in) return std::nullopt;
  return rgb;
}

TEST(CanvasFrame, OpenedFileShowsItsFirstPageOnTheCanvas) {
  if (!toolkit::testing::XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
  if (std::system("command -v mutool >/dev/null 2>&1") != 0) GTEST_SKIP() << "mutool is missing";
  int width = 0, height = 0;
  const auto expected = mutool_page(width, height);
  ASSERT_TRUE(expected);
  toolkit::testing::XvfbServer xvfb;
  ASSERT_TRUE(xvfb.start());

  Seen seen;
  toolkit::WindowOptions options;
  options.title = "Quib Rado";
  options.inner_width = 900;
  options.inner_height = 700;
  options.max_passes = 3000;
  auto run = toolkit::run_native("Quib Rado", options, [&](toolkit::CreationContext&)
      -> Expected<std::unique_ptr<toolkit::App>, std::string> {
    auto app = std::make_unique<PhotographedApp>(seen);
    app->open_file_with_fragment(kFile, std::nullopt, {});
    return std::unique_ptr<toolkit::App>(std::move(app));
  });
  ASSERT_TRUE(run) << run.error().debug_description();
  ASSERT_TRUE(seen.screenshot) << "the first page never showed its render";
  ASSERT_TRUE(seen.placement);
  EXPECT_EQ(seen.tabs, 1u);
  const toolkit::Screenshot& shot = *seen.screenshot;
  const int left = static_cast<int>(std::lround(seen.placement->x0));
  const int top = static_cast<int>(std::lround(seen.placement->y0));
  EXPECT_EQ(top, 28);
  const auto mean_difference = [&](int dx, int dy) {
    double sum = 0;
    std::size_t count = 0;
    for (int y = 0; y < height; ++y) {
      const int sy = top + y + dy;
      if (sy < 0 || sy >= static_cast<int>(shot.height)) continue;
      for (int x = 0; x < width; ++x) {
        const int sx = left + x + dx;
        if (sx < 0 || sx >= static_cast<int>(shot.width) - 20) continue;
        const std::size_t i = (static_cast<std::size_t>(sy) * shot.width + sx) * 4;
        const std::size_t j = (static_cast<std::size_t>(y) * width + x) * 3;
        for (int c = 0; c < 3; ++c) sum += std::abs(int(shot.rgba[i + c]) - int((*expected)[j + c]));
        count += 3;
      }
    }
    return count > 0 ? sum / static_cast<double>(count) : 1e9;
  };
  const double aligned = mean_difference(0, 0);
  EXPECT_LT(aligned, 4.0);
  EXPECT_GT(mean_difference(3, 3), aligned * 2 + 1);
}

}  // namespace
}  // namespace pdfdrell::ui::app
