#include <gtest/gtest.h>

#include "engine/ui/app/window_chrome.h"

namespace pdfdrell::ui::app {
namespace {

using E = toolkit::ResizeEdge;
using C = toolkit::PointerShape;

TEST(WindowChrome, TwelveRegionsAlongTheBorder) {
  const auto regions = resize_regions({0, 0, 800, 600});
  ASSERT_EQ(regions.size(), 12u);
  EXPECT_EQ(regions[0].edge, E::NorthWest);
  EXPECT_EQ(regions[0].rect, (toolkit::PaintRect{0, 0, 16, 5}));
  EXPECT_EQ(regions[1].rect, (toolkit::PaintRect{0, 5, 5, 16}));
  EXPECT_EQ(regions[7].edge, E::SouthEast);
  EXPECT_EQ(regions[7].rect, (toolkit::PaintRect{795, 584, 800, 595}));
  EXPECT_EQ(regions[8].edge, E::North);
  EXPECT_EQ(regions[8].rect, (toolkit::PaintRect{16, 0, 784, 5}));
  EXPECT_EQ(regions[11].edge, E::East);
  EXPECT_EQ(regions[11].rect, (toolkit::PaintRect{795, 16, 800, 584}));
  // Rounded to 1/32 of a point first.
  EXPECT_EQ(resize_regions({0.01f, 0, 100, 100})[0].rect.x0, 0);
}

TEST(WindowChrome, ANarrowWindowKeepsItsCornersAndLosesItsBands) {
  const auto regions = resize_regions({0, 0, 20, 300});
  EXPECT_EQ(regions[8].rect.width(), 0);  // north: from 16 to 4, clamped
  EXPECT_EQ(regions[9].rect.width(), 0);
  EXPECT_GT(regions[0].rect.width(), 0);
  EXPECT_GT(regions[2].rect.width(), 0);
  // The empty bands never answer the pointer.
  const auto action = resize_action({0, 0, 20, 300}, {std::array<float, 2>{10, 2}, true});
  ASSERT_TRUE(action.begin);
  EXPECT_EQ(*action.begin, E::NorthWest);  // the first matching corner zone
}

TEST(WindowChrome, HoverShowsTheCursorAndAPressStartsTheResize) {
  const toolkit::PaintRect area{0, 0, 800, 600};
  const auto hover = resize_action(area, {std::array<float, 2>{2, 2}, false});
  EXPECT_EQ(hover.cursor, C::ResizeNorthWest);
  EXPECT_FALSE(hover.begin);
  const auto press = resize_action(area, {std::array<float, 2>{798, 300}, true});
  EXPECT_EQ(press.cursor, C::ResizeEast);
  EXPECT_EQ(press.begin, E::East);
  EXPECT_FALSE(resize_action(area, {std::array<float, 2>{400, 300}, true}).cursor);
  EXPECT_FALSE(resize_action(area, {std::nullopt, true}).cursor);
}

TEST(WindowChrome, AMaximisedOrFullScreenWindowHasNoHandles) {
  for (const bool full : {false, true}) {
    toolkit::Context context;
    toolkit::WindowInfo info;
    info.width = 800;
    info.height = 600;
    info.maximized = !full;
    info.fullscreen = full;
    context.set_window(info);
    draw_resize_edges(context);
    EXPECT_EQ(context.cursor(), C::Default);
    EXPECT_TRUE(context.take_commands().empty());
  }
}

}  // namespace
}  // namespace pdfdrell::ui::app
