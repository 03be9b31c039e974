#include "engine/ui/canvas/ui_scale.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/toolkit/context.h"

namespace pdfdrell::ui::canvas {
namespace {

TEST(UiScale, ParsesAutoAndPercentages) {
  for (const char* text : {"AUTO", "  Auto\t", "auto"}) {
    SCOPED_TRACE(text);
    const auto scale = parse_ui_scale(text);
    ASSERT_TRUE(scale);
    EXPECT_EQ(scale->kind, UiScale::Kind::Auto);
  }
  for (const char* text : {"150", "150%", "150 %", "150%%", "1.5e2", " +150 "}) {
    SCOPED_TRACE(text);
    const auto scale = parse_ui_scale(text);
    ASSERT_TRUE(scale);
    EXPECT_EQ(*scale, (UiScale{UiScale::Kind::Factor, 1.5f}));
  }
  EXPECT_EQ(parse_ui_scale("50")->factor, 0.5f);
  EXPECT_EQ(parse_ui_scale("300")->factor, 3.0f);
}

TEST(UiScale, RefusesWithTheTextToReport) {
  const std::string range = "ui-scale must be between 50% and 300%";
  struct Case {
    const char* in;
    std::string error;
  };
  const Case cases[] = {
      {"49.99", range},
      {"300.01", range},
      {"inf", range},
      {"nan", range},
      {"-150", range},
      {"1e400", range},
      {"automatic", "ui-scale must be auto or a percentage, not automatic"},
      {" %150 ", "ui-scale must be auto or a percentage, not %150"},
      {"", "ui-scale must be auto or a percentage, not "},
      {"150 px", "ui-scale must be auto or a percentage, not 150 px"},
      {"1 50", "ui-scale must be auto or a percentage, not 1 50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const auto scale = parse_ui_scale(c.in);
    ASSERT_FALSE(scale);
    EXPECT_EQ(scale.error(), c.error);
  }
}

class FakeZoom final : public UiZoomTarget {
 public:
  float zoom_factor() const override { return current; }
  void set_new_zoom_factor(float factor) override { pending.push_back(factor); }
  void disable_keyboard_zoom() override { ++keyboard_switched_off; }
  void request_repaint() override { ++repaints; }

  float current = 1;
  std::vector<float> pending;
  int keyboard_switched_off = 0;
  int repaints = 0;
};

TEST(UiScale, AppliesOnlyWhatChanged) {
  FakeZoom zoom;
  std::optional<float> last;
  apply_ui_scale(zoom, 1.0f, last);
  EXPECT_EQ(zoom.keyboard_switched_off, 1) << "the toolkit's zoom keys go at the first application";
  EXPECT_TRUE(zoom.pending.empty()) << "the toolkit already shows 1.0";
  EXPECT_EQ(zoom.repaints, 0);
  EXPECT_EQ(last, 1.0f);

  apply_ui_scale(zoom, 1.5f, last);
  apply_ui_scale(zoom, 1.5f, last);
  apply_ui_scale(zoom, 1.5f, last);
  EXPECT_EQ(zoom.pending, std::vector<float>{1.5f});
  EXPECT_EQ(zoom.repaints, 1) << "the same factor on later frames asks for no repaint";
  EXPECT_EQ(zoom.keyboard_switched_off, 1);

  zoom.current = 1.5f;
  apply_ui_scale(zoom, 2.0f, last);
  EXPECT_EQ(zoom.pending.back(), 2.0f);
  EXPECT_EQ(zoom.repaints, 2);
}

TEST(UiScale, ContextKeepsTheZoomOptions) {
  toolkit::Context context;
  std::optional<float> last;
  apply_ui_scale(context, 1.25f, last);
  UiZoomOptions options = ui_zoom_options(context);
  EXPECT_FALSE(options.keyboard_zoom);
  EXPECT_EQ(options.zoom_factor, 1.0f);
  EXPECT_EQ(options.new_zoom_factor, 1.25f);
  take_new_zoom_factor(context);
  options = ui_zoom_options(context);
  EXPECT_EQ(options.zoom_factor, 1.25f);
  EXPECT_FALSE(options.new_zoom_factor);
  apply_ui_scale(context, 1.25f, last);
  EXPECT_FALSE(ui_zoom_options(context).new_zoom_factor);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
