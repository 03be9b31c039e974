// The measuring tool's state on a tab: the measurement being drawn and the
// snapping data read from its page.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pdfdrell::ui::canvas {

using MeasurePoint = std::array<double, 2>;  // PDF units on the measurement's page

// Where the pointer last snapped: the snapped points and the drawing they
// snapped to.
struct MeasureSnap {
  std::vector<MeasurePoint> points;
  std::vector<MeasurePoint> targets;
};

// The page's drawing the measuring tool snaps to, read once per page.
struct MeasureGeometry {
  std::vector<MeasurePoint> end_points;
  std::vector<MeasurePoint> mid_points;
  std::vector<std::array<MeasurePoint, 2>> segments;
};

struct MeasureState {
  std::optional<std::uint64_t> page;
  // The placed vertices are the first `vertex_count`; the list is reused.
  std::vector<MeasurePoint> vertices;
  std::size_t vertex_count = 0;
  std::optional<MeasureSnap> snap;
  std::optional<MeasureGeometry> geometry;

  // Ends the measurement in progress and drops the snapping data, so that the
  // next measurement reads its page's drawing again.
  void reset();
};

// "measure.distance", "measure.perimeter", "measure.area" and
// "measure.calibrate": the commands that switch the measuring tool on.
bool is_measuring_command(std::string_view id);

}  // namespace pdfdrell::ui::canvas
