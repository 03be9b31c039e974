#include "engine/render/text/annotation_pass.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pdfdrell::render {
namespace {

AnnotationFacts annot(std::optional<std::string> subtype, std::int64_t flags = 0) {
  AnnotationFacts a;
  a.subtype = std::move(subtype);
  a.flags = flags;
  a.normal_is_stream = true;
  a.rect = std::array<double, 4>{10, 10, 110, 60};
  return a;
}

std::vector<std::size_t> indices(const std::vector<PlannedAnnotation>& plan) {
  std::vector<std::size_t> out;
  for (const auto& p : plan) out.push_back(p.index);
  return out;
}

TEST(AnnotationPass, WhichAnnotationsAndInWhichOrder) {
  AnnotationFacts reply = annot("Text");
  reply.has_in_reply_to = true;
  AnnotationFacts grouped = reply;
  grouped.reply_type = "Group";
  AnnotationFacts no_appearance = annot("FreeText");
  no_appearance.normal_is_stream = false;
  AnnotationFacts highlight = annot("Highlight");
  highlight.normal_is_stream = false;
  const std::vector<AnnotationFacts> list = {
      annot("Widget"),                  // 0: read last, after every other
      annot("FreeText"),                // 1
      annot("FreeText", 2),             // 2: Hidden
      annot("Stamp", 32),               // 3: NoView
      annot("FreeText", 1),             // 4: Invisible but a standard type: kept
      annot("Custom", 1),               // 5: Invisible and unknown: skipped
      annot(std::nullopt, 1),           // 6: Invisible without a type: skipped
      annot("Popup"),                   // 7
      reply,                            // 8: a reply without RT
      grouped,                          // 9: RT Group
      no_appearance,                    // 10
      highlight,                        // 11: filled from QuadPoints
      annot(std::nullopt),              // 12: no type: read
  };
  EXPECT_EQ(indices(plan_annotation_pass(list, {})), (std::vector<std::size_t>{1, 4, 9, 11, 12, 0}));

  AnnotationSettings forms;
  forms.forms_and_links_only = true;
  const std::vector<AnnotationFacts> mixed = {annot("Link"), annot("FreeText"), annot("Widget")};
  EXPECT_EQ(indices(plan_annotation_pass(mixed, forms)), (std::vector<std::size_t>{0, 2}));
  AnnotationSettings off;
  off.annotations = false;
  EXPECT_TRUE(plan_annotation_pass(mixed, off).empty());
}

TEST(AnnotationPass, AppearanceStates) {
  AnnotationFacts check = annot("Widget");
  check.normal_is_stream = false;
  check.normal_states = {"Yes", "Off"};
  check.appearance_state = "Off";
  const auto plan = plan_annotation_pass({check}, {});
  ASSERT_EQ(plan.size(), 1u);
  ASSERT_TRUE(plan[0].appearance);
  EXPECT_EQ(plan[0].appearance->state, "Off");
  check.appearance_state = "Maybe";
  EXPECT_TRUE(plan_annotation_pass({check}, {}).empty());
  check.appearance_state.reset();
  EXPECT_TRUE(plan_annotation_pass({check}, {}).empty());
}

TEST(AnnotationPass, Placement) {
  const AnnotationFacts a = annot("FreeText");
  // A 50 x 25 form scaled onto the 100 x 50 Rect at (10, 10).
  const auto m = appearance_placement(a, {0, 0, 50, 25}, std::nullopt, 0);
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, (TextMatrix{2, 0, 0, 2, 10, 10}));
  const PointD corner = apply(*m, {50, 25});
  EXPECT_DOUBLE_EQ(corner.x, 110);
  EXPECT_DOUBLE_EQ(corner.y, 60);
  // The form's own Matrix turns its box first.
  const auto turned = appearance_placement(a, {0, 0, 50, 25}, TextMatrix{0, 1, -1, 0, 0, 0}, 0);
  ASSERT_TRUE(turned);
  const PointD c2 = apply(TextMatrix{0, 1, -1, 0, 0, 0} * *turned, {50, 25});
  EXPECT_NEAR(c2.x, 10, 1e-9);
  EXPECT_NEAR(c2.y, 60, 1e-9);
  EXPECT_FALSE(appearance_placement(a, {0, 0, 0, 25}, std::nullopt, 0));      // no width
  EXPECT_FALSE(appearance_placement(a, {0, 0, NAN, 25}, std::nullopt, 0));
  AnnotationFacts no_rect = a;
  no_rect.rect.reset();
  EXPECT_FALSE(appearance_placement(no_rect, {0, 0, 50, 25}, std::nullopt, 0));
}

TEST(AnnotationPass, NoRotateStaysUprightAboutTheTopLeft) {
  AnnotationFacts note = annot("Text", 16);
  const auto m = appearance_placement(note, {0, 0, 100, 50}, std::nullopt, 90);
  ASSERT_TRUE(m);
  // The top-left of Rect stays; the box turns counter-clockwise about it.
  const PointD top_left = apply(*m, {0, 50});
  EXPECT_NEAR(top_left.x, 10, 1e-9);
  EXPECT_NEAR(top_left.y, 60, 1e-9);
  const PointD top_right = apply(*m, {100, 50});
  EXPECT_NEAR(top_right.x, 10, 1e-9);
  EXPECT_NEAR(top_right.y, 160, 1e-9);
  // Links and widgets turn with the page.
  AnnotationFacts widget = annot("Widget", 16);
  EXPECT_EQ(*appearance_placement(widget, {0, 0, 100, 50}, std::nullopt, 90), (TextMatrix{1, 0, 0, 1, 10, 10}));
}

TEST(AnnotationPass, HighlightFill) {
  const std::vector<float> quads = {0, 10, 20, 10, 0, 0, 20, 0};
  const auto fill = highlight_fill(quads, std::vector<float>{1, 1, 0}, 2.0);
  ASSERT_TRUE(fill);
  ASSERT_EQ(fill->quads.size(), 1u);
  // Points in the order 1, 2, 4, 3.
  EXPECT_EQ(fill->quads[0][2].x, 20);
  EXPECT_EQ(fill->quads[0][2].y, 0);
  EXPECT_EQ(fill->opacity, 1);
  EXPECT_EQ(highlight_fill(quads, std::vector<float>{0.5f}, std::nullopt)->opacity, 1);
  EXPECT_EQ(highlight_fill(quads, std::vector<float>{0.5f}, -1.0)->opacity, 0);
  EXPECT_FALSE(highlight_fill(quads, std::vector<float>{1, 0}, 1.0));
  EXPECT_FALSE(highlight_fill(quads, std::nullopt, 1.0));
  EXPECT_FALSE(highlight_fill(std::vector<float>{0, 1, 2}, std::vector<float>{1}, 1.0));
  EXPECT_FALSE(highlight_fill(std::vector<float>{}, std::vector<float>{1}, 1.0));
}

}  // namespace
}  // namespace pdfdrell::render
