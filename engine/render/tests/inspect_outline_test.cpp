#include <gtest/gtest.h>

#include <string>

#include "engine/render/inspect/outline.h"
#include "engine/render/tests/inspect_fixture.h"

namespace pdfdrell::render {
namespace {

using testing::DocSpec;
using testing::Objects;

struct Outline {
  testing::Inspected d;
  std::vector<OutlineNode> nodes;
  bool more = false;
};

Outline outline_of(Objects objects, std::string catalog = "/Outlines 20 0 R") {
  DocSpec spec;
  spec.pages = 3;
  spec.catalog = std::move(catalog);
  spec.objects = std::move(objects);
  Outline o{testing::inspect(spec), {}, false};
  if (!o.d.context) return o;
  std::uint64_t budget = 16777216;
  read_outline(*o.d.context, **o.d.source->catalog(), o.nodes, o.more, budget);
  return o;
}

std::string shape(const std::vector<OutlineNode>& nodes) {
  std::string s;
  for (const OutlineNode& n : nodes) {
    s += n.title;
    if (!n.children.empty()) s += "(" + shape(n.children) + ")";
    s += " ";
  }
  return s;
}

TEST(Outline, TreeShapeAndLoops) {
  auto o = outline_of({{20, "<< /First 21 0 R >>"},
                       {21, "<< /Title (A) /First 23 0 R /Next 22 0 R >>"},
                       {22, "<< /Title (B) /Next 21 0 R >>"},  // back to an earlier sibling
                       {23, "<< /Title (A1) /Next << /Title (A2) >> >>"}});
  EXPECT_EQ(shape(o.nodes), "A(A1 A2 ) B ");
  EXPECT_FALSE(o.more);
}

TEST(Outline, DepthAndCountLimits) {
  Objects nested{{20, "<< /First 21 0 R >>"}};
  for (int i = 0; i < 40; ++i) {
    nested.emplace_back(21 + i, "<< /Title (d" + std::to_string(i) + ") /First " + std::to_string(22 + i) + " 0 R >>");
  }
  nested.emplace_back(61, "<< /Title (end) >>");
  auto deep = outline_of(nested);
  EXPECT_TRUE(deep.more);
  const OutlineNode* n = &deep.nodes.at(0);
  int depth = 0;
  while (!n->children.empty()) n = &n->children[0], ++depth;
  EXPECT_EQ(depth, 32);

  Objects siblings{{20, "<< /First 100 0 R >>"}};
  for (int i = 0; i < 10001; ++i) {
    siblings.emplace_back(100 + i, "<< /Title (s) /Next " + std::to_string(101 + i) + " 0 R >>");
  }
  auto wide = outline_of(siblings);
  EXPECT_EQ(wide.nodes.size(), 10000u);
  EXPECT_TRUE(wide.more);
}

TEST(Outline, Items) {
  auto o = outline_of({{20, "<< /First 21 0 R >>"},
                       {21, "<< /Title (one) /Dest [4 0 R /Fit] /C [1.5 0.5 -1] /F 3 /Count 5 /Next 22 0 R >>"},
                       {22, "<< /Dest (missing) /A << /S /URI /URI (http://x) >> /C [0 0 0] /F 2.0 /Count 0 /Next 23 0 R >>"},
                       {23, "<< /Title (three) /A << /D [5 0 R /FitH 3] >> /C [1 0] /Count 30 0 R /Next 24 0 R >>"},
                       {24, "<< /Title (four) /A << /S /GoTo /D [3 0 R] >> /Count -3 >>"},
                       {30, "4"}});
  ASSERT_EQ(o.nodes.size(), 4u);
  EXPECT_EQ(o.nodes[0].destination, (ResolvedDestination{1, ViewFit{}}));
  EXPECT_EQ(o.nodes[0].colour, (Color{1, 0.5f, 0}));
  EXPECT_TRUE(o.nodes[0].bold && o.nodes[0].italic && o.nodes[0].open);
  EXPECT_EQ(o.nodes[1].title, "");
  EXPECT_FALSE(o.nodes[1].destination);
  EXPECT_EQ(o.nodes[1].action, std::optional<ActionSummary>(ActionUri{"http://x"}));
  EXPECT_FALSE(o.nodes[1].colour);
  EXPECT_FALSE(o.nodes[1].bold || o.nodes[1].italic || o.nodes[1].open);
  EXPECT_EQ(o.nodes[2].destination, (ResolvedDestination{2, ViewFitH{3.f}}));
  EXPECT_FALSE(o.nodes[2].colour);
  EXPECT_FALSE(o.nodes[2].open);
  EXPECT_EQ(o.nodes[3].destination, (ResolvedDestination{0, ViewUnspecified{}}));
  EXPECT_FALSE(o.nodes[3].action);
}

TEST(Outline, NoOutlines) {
  EXPECT_TRUE(outline_of({}, "").nodes.empty());
  EXPECT_TRUE(outline_of({{20, "<< /Count 0 >>"}}).nodes.empty());
}

TEST(Transitions, PerPage) {
  DocSpec spec;
  spec.pages = 9;
  spec.page_extra = {"/Dur 5",
                     "/Dur -1",
                     "/Dur -1 /Trans << /S /Wipe >>",
                     "/Trans << /S /Fly /Di /None /SS 0.5 /B true >>",
                     "/Trans << /S /Split /Dm /V /M /O >>",
                     "/Trans << /Di 45 >>",
                     "/Trans << /Di 90.0 /D -2 /SS 0 >>",
                     "/Trans << /S /wipe /Di 315 /D 2 >>",
                     ""};
  auto d = testing::inspect(spec);
  ASSERT_TRUE(d.context);
  std::vector<TransitionRecord> t;
  read_transitions(*d.context, t);
  using R = TransitionRecord;
  const std::vector<R> expected{
      R{0, 5.f, std::nullopt, 1, true, true, 0, 1, false},
      R{2, std::nullopt, 3, 1, true, true, 0, 1, false},
      R{3, std::nullopt, 7, 1, true, true, std::nullopt, 0.5f, true},
      R{4, std::nullopt, 0, 1, false, false, 0, 1, false},
      R{5, std::nullopt, 6, 1, true, true, 0, 1, false},
      R{6, std::nullopt, 6, 1, true, true, 0, 1, false},
      R{7, std::nullopt, 6, 2, true, true, 315, 1, false},
  };
  EXPECT_EQ(t, expected);
  EXPECT_EQ(transition_style_index("Fade"), 11);
  EXPECT_EQ(transition_style_index("R"), 6);
}

}  // namespace
}  // namespace pdfdrell::render
