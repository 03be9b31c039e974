// The organize view in a real window under Xvfb: cards with thumbnails
// drawn from real renders, and the file-drop frame while files are dragged
// over the window.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine/engine.h"
#include "engine/ui/canvas/document_view.h"
#include "engine/ui/canvas/organize.h"
#include "engine/ui/panes/doc_tab.h"
#include "engine/ui/toolkit/shell.h"
#include "engine/ui/toolkit/tests/xvfb_server.h"
#include "tools/testing/pdf_builder.h"

namespace pdfdrell::ui::canvas {
namespace {

struct Seen {
  std::optional<toolkit::Screenshot> screenshot;
  std::vector<GridCell> cells;
  SurfaceRect grid;
  float grid_width = 0;
};

class OrganizeApp : public toolkit::App {
 public:
  OrganizeApp(std::uint64_t id, engine::Engine engine, Seen& seen) : seen_(seen), engine_(std::move(engine)) {
    tabs_.emplace_back();
    tabs_[0].document_id = id;
    tabs_[0].organize_view_shown = true;
  }
  void ui(toolkit::Context& context) override {
    const auto& window = context.window();
    DocumentViewSettings settings;
    settings.files_hovered = true;
    settings.grid_zoom_preference = &zoom_;
    draw_document_canvas(context, engine_, tabs_, 0, {0, 0, window.width, window.height}, settings);
    if (auto shot = context.take_screenshot()) {
      seen_.screenshot = std::move(shot);
      context.send({toolkit::ViewportCommand::Kind::Close, {}, 0, 0, false, {}});
      return;
    }
    const panes::DocTab& tab = tabs_[0];
    if (tab.image_cache.thumbnails.contains(0) && tab.image_cache.thumbnails.contains(1) && ++drawn_ == 2) {
      seen_.grid = tab.organize.grid_rect;
      seen_.grid_width = seen_.grid.width() - toolkit::scroll_bar_width();
      context.request_screenshot();
    }
    context.request_repaint_after(std::chrono::milliseconds(10));
  }

 private:
  Seen& seen_;
  engine::Engine engine_;
  std::vector<panes::DocTab> tabs_;
  float zoom_ = 1;
  int drawn_ = 0;
};

std::array<int, 3> pixel(const toolkit::Screenshot& shot, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * shot.width + x) * 4;
  return {shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2]};
}

TEST(OrganizeScreen, CardsShowThumbnailsAndTheDropFrame) {
  if (!toolkit::testing::XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
  toolkit::testing::XvfbServer xvfb;
  ASSERT_TRUE(xvfb.start());
  const std::string pdf = pdfdrell::testing::text_pages_pdf(8);
  auto bytes = std::make_shared<ByteVector>(pdf.begin(), pdf.end());
  engine::Engine engine;
  const auto id = engine.open_bytes("eight.pdf", std::nullopt, bytes, std::nullopt);
  ASSERT_TRUE(id) << id.error().text();

  Seen seen;
  toolkit::WindowOptions options;
  options.inner_width = 900;
  options.inner_height = 700;
  options.max_passes = 3000;
  auto run = toolkit::run_native("organize-test", options, [&](toolkit::CreationContext&)
      -> Expected<std::unique_ptr<toolkit::App>, std::string> {
    return std::unique_ptr<toolkit::App>(std::make_unique<OrganizeApp>(*id, std::move(engine), seen));
  });
  ASSERT_TRUE(run) << run.error().debug_description();
  ASSERT_TRUE(seen.screenshot) << "the thumbnails never arrived";
  const toolkit::Screenshot& shot = *seen.screenshot;

  // The drop frame: 2 points inside the grid, 2 points wide, in the accent colour.
  const int frame_x = static_cast<int>(seen.grid.x0 + 2);
  const auto frame = pixel(shot, frame_x, static_cast<int>((seen.grid.y0 + seen.grid.y1) / 2));
  EXPECT_NEAR(frame[0], 0x1B, 40);
  EXPECT_NEAR(frame[1], 0x63, 40);
  EXPECT_NEAR(frame[2], 0xE0, 40);

  // The first card's paper: white with the thumbnail's dark text on it.
  const GridLayout layout = grid_layout(8, grid_cell_size(1), seen.grid_width);
  const auto origin = layout.cell_origin(0);
  const int x0 = static_cast<int>(seen.grid.x0 + origin[0] + 22), y0 = static_cast<int>(seen.grid.y0 + origin[1] + 22);
  int white = 0, dark = 0;
  for (int y = y0 + 5; y < y0 + 188; ++y) {
    for (int x = x0 + 2; x < x0 + 144; ++x) {
      const auto p = pixel(shot, x, y);
      if (p[0] > 240 && p[1] > 240 && p[2] > 240) ++white;
      if (p[0] < 200 && p[1] < 200 && p[2] < 200) ++dark;
    }
  }
  EXPECT_GT(white, 146 * 194 / 3) << "no paper drawn";
  EXPECT_GT(dark, 5) << "no thumbnail drawn on the paper";
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
