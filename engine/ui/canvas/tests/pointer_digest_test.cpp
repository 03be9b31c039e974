#include "engine/ui/canvas/pointer_digest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pdfdrell::ui::canvas {
namespace {

AreaFacts area_over(float x0, float y0, float x1, float y1) {
  AreaFacts a;
  a.hover_test = [=](Point p) { return p[0] >= x0 && p[0] <= x1 && p[1] >= y0 && p[1] <= y1; };
  return a;
}

TEST(PointerDigest, KeepsEightPrimaryEventsAndSkipsOthers) {
  PointerFrame f;
  f.latest = Point{10, 10};
  for (int i = 0; i < 9; ++i) f.events.push_back({0, i % 2 == 1, {float(i), 5}, {}});
  f.events.insert(f.events.begin() + 1, ButtonEvent{1, false, {3, 3}, {}});       // secondary
  f.events.insert(f.events.begin() + 2, ButtonEvent{0, false, {std::nanf(""), 3}, {}});  // NaN
  AreaFacts a = area_over(0, 0, 100, 100);
  const CanvasPointerDigest d = read_canvas_pointer(f, a, false);
  ASSERT_EQ(d.presses.size(), 8u);
  EXPECT_EQ(d.presses[0], (PressEntry{false, {0, 5}}));
  EXPECT_EQ(d.presses[7], (PressEntry{true, {7, 5}}));
  EXPECT_TRUE(d.press_known);
  EXPECT_TRUE(d.over_area);
  EXPECT_TRUE(d.primary_released);
}

TEST(PointerDigest, PressOutsideDraggedAcrossIsNotOwned) {
  PointerFrame f;
  f.latest = Point{50, 50};
  f.press_origin = Point{500, 500};
  f.down[0] = true;
  f.events.push_back({0, true, {50, 50}, {}});
  const CanvasPointerDigest d = read_canvas_pointer(f, area_over(0, 0, 100, 100), false);
  EXPECT_TRUE(d.presses.empty());
  EXPECT_FALSE(d.press_known);
  EXPECT_TRUE(d.over_area);
  EXPECT_TRUE(d.primary_down);
}

TEST(PointerDigest, IgnoreFlagEmptiesTheListUnlessDragged) {
  PointerFrame f;
  f.latest = Point{5, 5};
  f.events.push_back({0, false, {5, 5}, {}});
  AreaFacts a = area_over(0, 0, 100, 100);
  a.interact_pos = Point{5, 5};
  EXPECT_TRUE(read_canvas_pointer(f, a, true).presses.empty());
  a.dragged = true;
  EXPECT_EQ(read_canvas_pointer(f, a, true).presses.size(), 1u);
}

TEST(PointerDigest, ReleaseOnlyFrameKnowsThePressOrigin) {
  PointerFrame f;
  f.latest = Point{30, 30};
  f.press_origin = Point{20, 20};
  f.events.push_back({0, true, {30, 30}, {}});
  const CanvasPointerDigest d = read_canvas_pointer(f, area_over(0, 0, 100, 100), false);
  ASSERT_EQ(d.presses.size(), 1u);
  EXPECT_TRUE(d.presses[0].released);
  EXPECT_EQ(d.press_position, (Point{20, 20}));
}

TEST(PointerDigest, ModifiersOfTheFirstPress) {
  PointerFrame f;
  f.latest = Point{5, 5};
  f.modifiers.shift = false;
  WheelModifiers at_press;
  at_press.shift = true;
  f.events.push_back({0, false, {5, 5}, at_press});
  EXPECT_TRUE(read_canvas_pointer(f, area_over(0, 0, 10, 10), false).modifiers.shift);
  f.events.clear();
  EXPECT_FALSE(read_canvas_pointer(f, area_over(0, 0, 10, 10), false).modifiers.shift);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
