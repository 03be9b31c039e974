// The texts of the magnifications a document can ask to open at, as the
// initial-view settings list them and show the current one.
#pragma once

#include <cstdint>
#include <string>

namespace pdfdrell::ui::canvas {

struct InitialZoom {
  enum class Kind : std::uint8_t { FitPage, FitWidth, FitHeight, FitVisible, Inherit, Percent };
  Kind kind = Kind::FitPage;
  double percent = 100;  // for Percent
  friend bool operator==(const InitialZoom&, const InitialZoom&) = default;
};

// "Fit Page", ..., "Actual Size" within 1e-9 of 100 %, else "150%", "12.5%"
// or, outside 0.01 to 1,000,000, "1.0e6%". The named texts are translated.
std::string initial_zoom_label(const InitialZoom& zoom);

}  // namespace pdfdrell::ui::canvas
