// The vertical metrics of a program in design units, read the way viewers
// read them: the typographic values when OS/2 asks for them, else hhea, and
// OS/2 again when hhea gives nothing.
#pragma once

#include <optional>

#include "engine/fonts/sfnt.h"

namespace pdfdrell::fonts::detail {

struct VerticalMetrics {
  double ascent = 0;
  double descent = 0;  // negative below the baseline
  std::optional<double> cap_height;
  std::optional<double> x_height;
};

VerticalMetrics vertical_metrics(const SfntFont& font);

}  // namespace pdfdrell::fonts::detail
