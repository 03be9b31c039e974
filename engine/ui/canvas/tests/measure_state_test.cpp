#include "engine/ui/canvas/measure_state.h"

#include <gtest/gtest.h>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

TEST(MeasureState, ResetEndsTheMeasurementAndDropsTheSnapData) {
  panes::DocTab tab;
  MeasureState& m = tab.measure;
  m.page = 3;
  m.vertices = {{1, 2}, {3, 4}, {5, 6}};
  m.vertex_count = 3;
  m.snap = MeasureSnap{{{1, 1}}, {{2, 2}}};
  m.geometry = MeasureGeometry{{{0, 0}}, {{1, 0}}, {{MeasurePoint{0, 0}, MeasurePoint{2, 0}}}};
  m.reset();
  EXPECT_FALSE(m.page);
  EXPECT_EQ(m.vertex_count, 0u);
  EXPECT_FALSE(m.snap);
  EXPECT_FALSE(m.geometry) << "the next measurement reads the page's drawing again";

  // A new measurement starts from nothing on the page clicked.
  m.page = 5;
  if (m.vertices.size() <= m.vertex_count) m.vertices.resize(m.vertex_count + 1);
  m.vertices[m.vertex_count++] = {10, 10};
  EXPECT_EQ(m.vertex_count, 1u);
  EXPECT_EQ(m.page, 5u);
}

TEST(MeasureState, ResetWithoutAMeasurementChangesNothing) {
  MeasureState m;
  m.reset();
  EXPECT_FALSE(m.page);
  EXPECT_EQ(m.vertex_count, 0u);
  EXPECT_TRUE(m.vertices.empty());
}

TEST(MeasureState, MeasuringCommands) {
  for (const char* id : {"measure.distance", "measure.perimeter", "measure.area", "measure.calibrate"}) {
    EXPECT_TRUE(is_measuring_command(id)) << id;
  }
  for (const char* id : {"measure", "measure.", "comment.line", "MEASURE.AREA"}) {
    EXPECT_FALSE(is_measuring_command(id)) << id;
  }
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
