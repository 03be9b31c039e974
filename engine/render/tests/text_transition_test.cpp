#include "engine/render/text/transition.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pdfdrell::render {
namespace {

using Style = TransitionStyle;
using Box = std::array<float, 4>;

PageTransition style(Style s, std::optional<std::uint16_t> direction = std::nullopt) {
  PageTransition t;
  t.style = s;
  t.direction = direction;
  return t;
}

std::vector<Box> targets(const std::vector<TransitionPiece>& pieces) {
  std::vector<Box> out;
  for (const TransitionPiece& p : pieces) out.push_back(p.target);
  return out;
}

const TransitionPiece kWhole{};

TEST(Transition, StartAndEnd) {
  for (int s = 0; s <= static_cast<int>(Style::Fade); ++s) {
    SCOPED_TRACE(s);
    const PageTransition t = style(static_cast<Style>(s), 0);
    for (const float done : {NAN, INFINITY, -INFINITY, 1.0f, 2.0f}) {
      const TransitionFrame f = transition_frame(t, done);
      EXPECT_TRUE(f.old_page.empty());
      EXPECT_EQ(f.new_page, std::vector<TransitionPiece>{kWhole});
    }
    for (const float start : {0.0f, -0.5f}) {
      const TransitionFrame f = transition_frame(t, start);
      EXPECT_EQ(f.old_page, std::vector<TransitionPiece>{kWhole});
      EXPECT_TRUE(f.new_page.empty());
    }
  }
  const TransitionFrame r = transition_frame(style(Style::R), 0.3f);
  EXPECT_TRUE(r.old_page.empty());
  EXPECT_EQ(r.new_page, std::vector<TransitionPiece>{kWhole});
}

TEST(Transition, Rectangles) {
  struct Case {
    std::string_view name;
    PageTransition t;
    float p;
    std::vector<Box> new_targets;
  };
  PageTransition split_in = style(Style::Split);
  PageTransition split_out_v = style(Style::Split);
  split_out_v.dimension = TransitionDimension::Vertical;
  split_out_v.motion = TransitionMotion::Outward;
  PageTransition box_in = style(Style::Box);
  const Case cases[] = {
      {"split horizontal inward", split_in, 0.4f, {{0, 0, 1, 0.2f}, {0, 0.8f, 1, 1}}},
      {"split vertical outward", split_out_v, 0.4f, {{0.3f, 0, 0.7f, 1}}},
      {"box inward", box_in, 0.4f, {{0, 0, 1, 0.2f}, {0, 0.8f, 1, 1}, {0, 0.2f, 0.2f, 0.8f}, {0.8f, 0.2f, 1, 0.8f}}},
      {"wipe up", style(Style::Wipe, 90), 0.25f, {{0, 0.75f, 1, 1}}},
      {"wipe at 45 acts as 0", style(Style::Wipe, 45), 0.25f, {{0, 0, 0.25f, 1}}},
      {"wipe 315 too early for a strip", style(Style::Wipe, 315), 0.01f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TransitionFrame f = transition_frame(c.t, c.p);
    EXPECT_EQ(f.old_page, std::vector<TransitionPiece>{kWhole});
    const auto got = targets(f.new_page);
    ASSERT_EQ(got.size(), c.new_targets.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(got[i][k], c.new_targets[i][k], 1e-6);
  }
  const auto strips = targets(transition_frame(style(Style::Wipe, 315), 0.5f).new_page);
  ASSERT_EQ(strips.size(), 16u);
  EXPECT_FLOAT_EQ(strips.front()[3], 0.96875f);
  EXPECT_FLOAT_EQ(strips.back()[3], 0.03125f);
  PageTransition blinds = style(Style::Blinds);
  blinds.dimension = TransitionDimension::Vertical;
  EXPECT_EQ(targets(transition_frame(blinds, 0.5f).new_page)[1], (Box{0.125f, 0, 0.1875f, 1}));
}

TEST(Transition, DissolveAndGlitter) {
  EXPECT_EQ(transition_frame(style(Style::Dissolve), 0.5f).new_page.size(), 32u);
  EXPECT_EQ(transition_frame(style(Style::Dissolve), 1.0f / 128).new_page.size(), 1u);
  // The order is fixed: the cells shown grow frame by frame.
  const auto early = targets(transition_frame(style(Style::Dissolve), 0.25f).new_page);
  const auto later = targets(transition_frame(style(Style::Dissolve), 0.5f).new_page);
  EXPECT_TRUE(std::equal(early.begin(), early.end(), later.begin()));
  // Glitter from left to right reveals the left half first.
  const auto glitter = targets(transition_frame(style(Style::Glitter, 0), 0.25f).new_page);
  ASSERT_EQ(glitter.size(), 16u);
  for (const Box& b : glitter) EXPECT_LE(b[0], 0.5f);
  const auto down = targets(transition_frame(style(Style::Glitter, 270), 0.25f).new_page);
  for (const Box& b : down) EXPECT_LE(b[1], 0.5f);
}

TEST(Transition, SlidingPages) {
  const TransitionFrame push = transition_frame(style(Style::Push, 0), 0.25f);
  ASSERT_EQ(push.old_page.size(), 1u);
  EXPECT_EQ(push.old_page[0].target, (Box{0.25f, 0, 1, 1}));
  EXPECT_EQ(push.old_page[0].source, (Box{0, 0, 0.75f, 1}));
  ASSERT_EQ(push.new_page.size(), 1u);
  EXPECT_EQ(push.new_page[0].target, (Box{0, 0, 0.25f, 1}));
  EXPECT_EQ(push.new_page[0].source, (Box{0.75f, 0, 1, 1}));

  const TransitionFrame cover = transition_frame(style(Style::Cover, 270), 0.25f);
  EXPECT_EQ(cover.old_page, std::vector<TransitionPiece>{kWhole});
  EXPECT_EQ(cover.new_page[0].target, (Box{0, 0, 1, 0.25f}));

  const TransitionFrame uncover = transition_frame(style(Style::Uncover, 315), 0.5f);  // 315 acts as 0
  EXPECT_EQ(uncover.old_page[0].target, (Box{0.5f, 0, 1, 1}));
  EXPECT_EQ(uncover.new_page, std::vector<TransitionPiece>{kWhole});
  EXPECT_TRUE(uncover.old_page_on_top);
}

TEST(Transition, FlyAndFade) {
  PageTransition fly = style(Style::Fly);
  fly.scale = 1;
  for (const float p : {0.1f, 0.5f, 0.9f}) EXPECT_EQ(transition_frame(fly, p).new_page, std::vector<TransitionPiece>{kWhole});
  fly.scale = 0;
  const auto small = transition_frame(fly, 0.1f).new_page;
  ASSERT_EQ(small.size(), 1u);
  EXPECT_NEAR(small[0].target[0], 0.45f, 1e-6);
  EXPECT_NEAR(small[0].target[2], 0.55f, 1e-6);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(small[0].source[k], k < 2 ? 0 : 1, 1e-5);

  // Inward from the right (direction 0): the page comes in against the
  // direction, so at the start it stands to the left.
  fly.direction = 0;
  fly.scale = 1;
  const auto in = transition_frame(fly, 0.75f).new_page;
  EXPECT_NEAR(in[0].target[2], 0.75f, 1e-6);
  fly.motion = TransitionMotion::Outward;
  const TransitionFrame out = transition_frame(fly, 0.25f);
  EXPECT_NEAR(out.old_page[0].target[0], 0.25f, 1e-6);
  EXPECT_TRUE(out.old_page_on_top);
  EXPECT_FALSE(fly_piece(0, std::nullopt, 0, false));

  const TransitionFrame fade = transition_frame(style(Style::Fade), 0.3f);
  EXPECT_EQ(fade.old_page, std::vector<TransitionPiece>{kWhole});
  EXPECT_FLOAT_EQ(fade.new_page[0].opacity, 0.3f);
}

}  // namespace
}  // namespace pdfdrell::render
