#include "engine/ui/canvas/hotbar_placement.h"

#include <gtest/gtest.h>

#include <limits>

namespace pdfdrell::ui::canvas {
namespace {

const SurfaceRect kView{100, 50, 900, 650};

TEST(HotbarPlacement, FirstFrameOfAFloatingHotbar) {
  const HotbarSettings floating;
  // Page 80 points in: centred in the gap (80 - 46) / 2 = 17.
  auto p = place_hotbar(kView, floating, std::nullopt, 180.0f);
  EXPECT_EQ(p.size, (std::array<float, 2>{46, 220}));
  EXPECT_EQ(p.corner, (std::array<float, 2>{117, 64}));
  // 40 points is too narrow.
  p = place_hotbar(kView, floating, std::nullopt, 140.0f);
  EXPECT_EQ(p.corner, (std::array<float, 2>{114, 64}));
  // No page, or a NaN gap, counts as 0; a gap counts at most 100.
  EXPECT_EQ(place_hotbar(kView, floating, std::nullopt, std::nullopt).corner[0], 114);
  EXPECT_EQ(place_hotbar(kView, floating, std::nullopt, std::numeric_limits<float>::quiet_NaN()).corner[0], 114);
  EXPECT_EQ(place_hotbar(kView, floating, std::nullopt, 900.0f).corner[0], 127);
  EXPECT_EQ(p.edge, HotbarEdge::Top);
}

TEST(HotbarPlacement, DockedAndPlaced) {
  HotbarSettings left;
  left.dock = HotbarDock::Left;
  left.full_side = true;
  left.button_size = 40;
  apply_hotbar_dock(left);
  EXPECT_TRUE(left.vertical);
  const auto p = place_hotbar(kView, left, std::array<float, 2>{50, 300}, std::nullopt);
  EXPECT_EQ(p.size, (std::array<float, 2>{52, 600}));
  EXPECT_EQ(p.corner, (std::array<float, 2>{100, 50}));
  EXPECT_EQ(p.edge, HotbarEdge::Left);

  HotbarSettings placed;
  placed.placed = true;
  placed.position = {1, 0.5f};
  const auto q = place_hotbar(kView, placed, std::array<float, 2>{200, 40}, std::nullopt);
  // Allowed 110..890 x 60..640; slack 580 x 540.
  EXPECT_EQ(q.corner, (std::array<float, 2>{690, 330}));

  HotbarSettings bottom;
  bottom.dock = HotbarDock::Bottom;
  apply_hotbar_dock(bottom);
  EXPECT_EQ(bottom.position, (std::array<float, 2>{0.5f, 1}));
  EXPECT_EQ(place_hotbar(kView, bottom, std::nullopt, std::nullopt).edge, HotbarEdge::Bottom);
  HotbarSettings nan_size;
  nan_size.dock = HotbarDock::Top;
  nan_size.full_side = true;
  nan_size.button_size = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(place_hotbar(kView, nan_size, std::nullopt, std::nullopt).size[1], 44);
}

TEST(HotbarPlacement, ToolsWindowWidthSideAndMove) {
  const SurfaceRect hotbar{100, 100, 146, 320};
  EXPECT_EQ(place_tools_window({0, 0, 231, 800}, hotbar, std::nullopt, std::nullopt).width, 180);
  EXPECT_EQ(place_tools_window({0, 0, 332, 800}, hotbar, std::nullopt, std::nullopt).width, 280);
  const auto right = place_tools_window({0, 0, 1200, 800}, hotbar, std::nullopt, std::nullopt);
  EXPECT_EQ(right.corner, (std::array<float, 2>{160, 100}));
  // Near the right edge it opens on the left.
  const SurfaceRect far{1100, 100, 1146, 320};
  const auto left = place_tools_window({0, 0, 1200, 800}, far, std::nullopt, std::nullopt);
  EXPECT_EQ(left.corner[0], 1100 - 280 - 28 - 14);
  // Docked at the top: below it, limited to the screen.
  EXPECT_EQ(place_tools_window({0, 0, 1200, 800}, hotbar, HotbarDock::Top, std::nullopt).corner[1], 308);
  EXPECT_EQ(place_tools_window({0, 0, 1200, 800}, hotbar, HotbarDock::Bottom, std::nullopt).corner[1], 12);
  const std::array<float, 2> moved{400, 300};
  EXPECT_EQ(place_tools_window({0, 0, 1200, 800}, hotbar, std::nullopt, moved).corner, moved);
}

TEST(HotbarPlacement, ToolsWindowCloses) {
  ToolsWindowClose c;
  c.was_open = c.drawn = true;
  c.window = {200, 100, 500, 600};
  EXPECT_FALSE(tools_window_closes(c));
  c.pointer_pressed = true;
  c.pointer = std::array<float, 2>{300, 300};
  EXPECT_FALSE(tools_window_closes(c));  // inside
  c.pointer = std::array<float, 2>{100, 300};
  EXPECT_TRUE(tools_window_closes(c));
  c.pointer.reset();
  EXPECT_TRUE(tools_window_closes(c));
  c.toggled_now = true;  // the hotbar opened it this frame
  EXPECT_FALSE(tools_window_closes(c));
  c.escape = true;       // Escape closes it even then
  EXPECT_TRUE(tools_window_closes(c));
}

}  // namespace
}  // namespace pdfdrell::ui::canvas

#include "engine/ui/toolkit/headless.h"

namespace pdfdrell::ui::canvas {
namespace {

TEST(HotbarFrame, DrawsContentsRemembersSizeAndReturnsTheCommand) {
  toolkit::HeadlessPasses passes(1000, 700);
  toolkit::Context context;
  HotbarFrame frame;
  frame.view = kView;
  frame.screen = {0, 0, 1000, 700};
  HotbarSettings settings;
  settings.dock = HotbarDock::Right;
  HotbarToolsWindow window;
  int calls = 0;
  std::optional<std::array<float, 2>> corner;
  const HotbarContents contents = [&](HotbarContentsIo& io) {
    ++calls;
    corner = io.placement.corner;
    io.window_open = true;
    io.toggled = true;
    io.run = "view.zoom_in";
  };
  passes.begin();
  const auto run = show_hotbar(context, frame, settings, window, contents, {});
  passes.end();
  EXPECT_EQ(run, "view.zoom_in");
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(settings.vertical);  // the dock decides the direction
  // Docked right: the right edge of the allowed rectangle, centred.
  EXPECT_EQ(corner, (std::array<float, 2>{890 - 46, 60 + (580 - 220) / 2.0f}));
  const auto remembered = context.data().get_temp<std::array<float, 2>>("quick-bar/size");
  EXPECT_EQ(remembered, (std::array<float, 2>{46, 220}));
  EXPECT_TRUE(window.open);  // opened by the hotbar this frame

  // Suppressed (read mode, full screen, hidden interface): nothing at all.
  frame.suppressed = true;
  calls = 0;
  passes.begin();
  EXPECT_FALSE(show_hotbar(context, frame, settings, window, contents, {}));
  passes.end();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(window.open);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
