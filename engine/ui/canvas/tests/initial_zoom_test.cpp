#include "engine/ui/canvas/initial_zoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pdfdrell::ui::canvas {
namespace {

using Kind = InitialZoom::Kind;

TEST(InitialZoomLabel, NamedChoices) {
  EXPECT_EQ(initial_zoom_label({Kind::FitPage, 0}), "Fit Page");
  EXPECT_EQ(initial_zoom_label({Kind::FitWidth, 0}), "Fit Width");
  EXPECT_EQ(initial_zoom_label({Kind::FitHeight, 0}), "Fit Height");
  EXPECT_EQ(initial_zoom_label({Kind::FitVisible, 0}), "Fit Visible");
  EXPECT_EQ(initial_zoom_label({Kind::Inherit, 100}), "Inherit Zoom") << "the value of a named choice is ignored";
}

TEST(InitialZoomLabel, Percentages) {
  struct Case {
    double percent;
    const char* text;
  };
  const Case cases[] = {
      {100, "Actual Size"},
      {100.0000000001, "Actual Size"},
      {100.01, "100.01%"},
      {99.999999, "100%"},  // not within 1e-9 of 100, rounded by the two decimals
      {150, "150%"},
      {50, "50%"},
      {12.5, "12.5%"},
      {33.333, "33.33%"},
      {12.004, "12%"},
      {0.01, "0.01%"},
      {0.009, "9.0e-3%"},
      {0.005, "5.0e-3%"},
      {0, "0.0e0%"},
      {999999.5, "999999.5%"},
      {1'000'000, "1.0e6%"},
      {-50, "-5.0e1%"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(initial_zoom_label({Kind::Percent, c.percent}), c.text);
  }
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
