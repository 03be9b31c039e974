#include <gtest/gtest.h>

#include "engine/ui/app/panel_layout.h"

namespace pdfdrell::ui::app {
namespace {

using prefs::Json;

Json tabs(std::initializer_list<const char*> names) {
  Json panels = Json::array();
  for (const char* name : names) panels.push_back(name);
  return Json{{"Tabs", {{"panels", panels}}}};
}

Json split(const char* axis, Json first, Json second, Json size = nullptr) {
  Json node = {{"axis", axis}, {"first", std::move(first)}, {"second", std::move(second)}};
  if (!size.is_null()) node["size"] = std::move(size);
  return Json{{"Split", node}};
}

Json older(Json root, Json hidden = Json::array()) {
  return Json{{"docking", {{"layout", {{"root", std::move(root)}, {"floating", Json::array()}}},
                           {"hidden", std::move(hidden)}}}};
}

TEST(SidePanelLayout, CurrentRecordIsCheckedAndClamped) {
  const SidePanelsLayout defaults;
  EXPECT_EQ(read_side_panel_layout(Json::object()), defaults);
  EXPECT_EQ(read_side_panel_layout(Json::array()), defaults);
  EXPECT_EQ(defaults.tools_width, 272);
  EXPECT_EQ(defaults.side_width, 330);
  EXPECT_FALSE(defaults.tools_open);

  // A record of another version is ignored, older layout and all.
  Json wrong_version = older(split("Horizontal", tabs({"canvas"}), tabs({"inspector"}), {{"FixedSecond", 400}}));
  wrong_version["side_panels"] = {{"version", 2}, {"tools_width", 400}};
  EXPECT_EQ(read_side_panel_layout(wrong_version), defaults);
  EXPECT_EQ(read_side_panel_layout(Json{{"side_panels", {{"version", 1.0}, {"tools_width", 400}}}}), defaults);

  struct Case {
    Json tools_width;
    float tools;
    Json side_width;
    float side;
  };
  const Case cases[] = {
      {100, 273, 100, 260}, {272, 273, nullptr, 330}, {900, 520, 900, 520}, {"wide", 272, 400.5, 400.5f},
  };
  for (const Case& c : cases) {
    Json record = {{"version", 1u}};
    if (!c.tools_width.is_null()) record["tools_width"] = c.tools_width;
    if (!c.side_width.is_null()) record["side_width"] = c.side_width;
    const auto layout = read_side_panel_layout(Json{{"side_panels", record}});
    EXPECT_EQ(layout.tools_width, c.tools) << c.tools_width.dump();
    EXPECT_EQ(layout.side_width, c.side) << c.side_width.dump();
  }

  const auto sides = read_side_panel_layout(
      Json{{"side_panels", {{"version", 1u}, {"tools_side", "LEFT"}, {"rail_side", "left"}, {"tools_open", false}}}});
  EXPECT_EQ(sides.tools_side, Side::Left);
  EXPECT_EQ(sides.rail_side, Side::Left);
  EXPECT_EQ(sides.tools_open, false);
  EXPECT_FALSE(sides.side_closed);
  const auto right = read_side_panel_layout(
      Json{{"side_panels", {{"version", 1u}, {"tools_side", "right"}, {"rail_side", 3}, {"tools_open", "yes"}}}});
  EXPECT_EQ(right.tools_side, Side::Right);
  EXPECT_EQ(right.rail_side, Side::Right);
  EXPECT_FALSE(right.tools_open);
}

TEST(SidePanelLayout, OlderLayoutCarriesItsEssentialsOver) {
  // The side panel alone on the right of a horizontal split with a fixed size.
  const auto inspector = read_side_panel_layout(
      older(split("Horizontal", tabs({"canvas", "tools"}), tabs({"inspector"}), {{"FixedSecond", 400}})));
  EXPECT_EQ(inspector.side_width, 400);
  EXPECT_FALSE(inspector.side_closed);
  // "tools" shares a leaf with the canvas: open, on the left, no width.
  EXPECT_EQ(inspector.tools_open, true);
  EXPECT_EQ(inspector.tools_side, Side::Left);
  EXPECT_EQ(inspector.tools_width, 272);

  // Hidden on the right with its width kept; the side panel is missing: closed.
  const auto hidden = read_side_panel_layout(
      older(tabs({"canvas"}), Json::array({Json::array({"tools", {{"placement", {{"Split", "Right"}}},
                                                                  {"size", {{"FixedSecond", 300}}}}})})));
  EXPECT_EQ(hidden.tools_side, Side::Right);
  EXPECT_EQ(hidden.tools_width, 300);
  EXPECT_EQ(hidden.tools_open, false);
  EXPECT_TRUE(hidden.side_closed);

  // The top-level flag replaces the tools' open state.
  Json flagged = older(tabs({"canvas"}));
  flagged["docking_left_open"] = true;
  EXPECT_EQ(read_side_panel_layout(flagged).tools_open, true);

  // Without the canvas in the tree the older layout is not used.
  EXPECT_EQ(read_side_panel_layout(older(tabs({"inspector"}))), SidePanelsLayout{});
}

TEST(SidePanelLayout, LegacySearchStopsAtDepth33) {
  const auto nested = [](int levels) {
    Json node = tabs({"canvas"});
    for (int i = 0; i < levels; ++i) node = split("Vertical", node, tabs({"x"}));
    return node;
  };
  EXPECT_TRUE(find_legacy_panel(nested(32), "canvas", 0));
  EXPECT_FALSE(find_legacy_panel(nested(33), "canvas", 0));

  // A vertical split decides without giving a side or a width.
  const auto found = find_legacy_panel(split("Vertical", tabs({"canvas"}), tabs({"tools"}), {{"FixedSecond", 99}}),
                                       "tools", 0);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->kind, LegacyPanelMatch::Kind::SizedSplit);
  EXPECT_TRUE(found->in_second);
  EXPECT_FALSE(found->horizontal);
  const auto placement = find_legacy_panel_placement(
      Json{{"layout", {{"root", split("Vertical", tabs({"canvas"}), tabs({"tools"}), {{"FixedSecond", 99}})}}}},
      "tools");
  EXPECT_TRUE(placement.open);
  EXPECT_EQ(placement.side, Side::Left);
  EXPECT_FALSE(placement.has_width);
  // A panel that floats is open on the left.
  const auto floating = find_legacy_panel_placement(
      Json{{"layout", {{"root", tabs({"canvas"})}, {"floating", Json::array({{{"panels", {"tools"}}}})}}}}, "tools");
  EXPECT_TRUE(floating.open);
}

}  // namespace
}  // namespace pdfdrell::ui::app
