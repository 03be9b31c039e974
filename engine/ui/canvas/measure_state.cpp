#include "engine/ui/canvas/measure_state.h"

namespace pdfdrell::ui::canvas {

void MeasureState::reset() {
  page.reset();
  vertex_count = 0;
  // Resetting the optionals frees their lists; the vertex list keeps its room.
  snap.reset();
  geometry.reset();
}

bool is_measuring_command(std::string_view id) {
  return id == "measure.distance" || id == "measure.perimeter" || id == "measure.area" ||
         id == "measure.calibrate";
}

}  // namespace pdfdrell::ui::canvas
