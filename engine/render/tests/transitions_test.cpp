#include "engine/render/transitions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pdfdrell::render {
namespace {

using namespace transition;

TEST(PageTransitions, FromStyle) {
  auto wipe_name = page_transition_from_style("Wipe", 0, 0, false, 90, 1);
  ASSERT_TRUE(std::holds_alternative<Wipe>(wipe_name));
  EXPECT_EQ(std::get<Wipe>(wipe_name).direction, 0);
  EXPECT_EQ(std::get<Wipe>(page_transition_from_style("Wipe", 0, 0, true, 45, 1)).direction, 0);
  EXPECT_EQ(std::get<Push>(page_transition_from_style("Push", 0, 0, true, 315, 1)).direction, 315);
  EXPECT_TRUE(std::holds_alternative<Replace>(page_transition_from_style("wipe", 0, 0, true, 0, 1)));
  EXPECT_TRUE(std::holds_alternative<Replace>(page_transition_from_style("R", 0, 0, true, 0, 1)));
  const Fly f315 = std::get<Fly>(page_transition_from_style("Fly", 0, 1, true, 315, 0.5f));
  EXPECT_FALSE(f315.direction);
  EXPECT_EQ(f315.scale, 0.5f);
  EXPECT_EQ(f315.motion, 1);
  EXPECT_EQ(std::get<Fly>(page_transition_from_style("Fly", 0, 0, true, 90, 2)).scale, 1);
  EXPECT_EQ(std::get<Fly>(page_transition_from_style("Fly", 0, 0, true, 90, 0)).scale, 1);
  EXPECT_EQ(std::get<Fly>(page_transition_from_style("Fly", 0, 0, true, 90, NAN)).scale, 1);
  const Split split = std::get<Split>(page_transition_from_style("Split", 1, 2, false, 0, 1));
  EXPECT_EQ(split.dimension, 1);
  EXPECT_EQ(split.motion, 2);
}

TEST(PageTransitions, FlyLayer) {
  auto whole = fly_layer(0.5f, false, 0, 1, 0);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->destination, (UnitRect{0, 0, 1, 1}));
  EXPECT_EQ(whole->source, (UnitRect{0, 0, 1, 1}));
  EXPECT_FALSE(fly_layer(0, false, 0, 0, 0));
  auto half = fly_layer(1, true, 0, 0.5f, 1);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->destination, (UnitRect{0.5f, 0, 1, 1}));
  EXPECT_EQ(half->source, (UnitRect{0, 0, 0.5f, 1}));
  EXPECT_EQ(half->opacity, 1);
  // Motion 0 flies the other way.
  auto back = fly_layer(1, true, 0, 0.5f, 0);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->destination, (UnitRect{0, 0, 0.5f, 1}));
}

TEST(PageTransitions, CopyLayers) {
  const UnitRect rects[] = {{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}};
  EXPECT_EQ(copy_layers(rects, 1).size(), 1u);
  const auto all = copy_layers(rects, 5);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].source, rects[1]);
  EXPECT_EQ(all[1].destination, rects[1]);
}

}  // namespace
}  // namespace pdfdrell::render
