#include "engine/ui/canvas/edit_text_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pdfdrell::ui::canvas {
namespace {

bool contains_any(std::string_view name, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return name.find(w) != std::string_view::npos; });
}

bool valid_run(const ParagraphGeometry& p, std::size_t run) { return run < p.runs.size(); }

}  // namespace

EditTextStyle classify_font_name(std::string_view font_name, double size, const std::array<double, 3>& colour,
                                 bool bold, bool italic) {
  std::string name(font_name);
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  EditTextStyle style;
  if (contains_any(name, {"courier", "mono", "consolas", "menlo", "monaco", "lucida console"})) {
    style.typeface = TypefaceClass::Monospace;
  } else if (contains_any(name, {"sans"})) {
    style.typeface = TypefaceClass::Sans;
  } else if (contains_any(name, {"times", "serif", "roman", "cambria", "georgia", "palatino", "garamond"})) {
    style.typeface = TypefaceClass::Serif;
  }
  style.bold = bold || contains_any(name, {"bold", "black", "heavy", "semibold", "demi"});
  style.italic = italic || contains_any(name, {"italic", "oblique", "slanted"});
  style.size = std::round(size * 10) / 10;
  style.colour = colour;
  return style;
}

bool paragraph_centred(const ParagraphGeometry& p) {
  if (p.lines.size() < 2) return false;
  double min_left = std::numeric_limits<double>::infinity(), max_left = -min_left;
  for (const auto& line : p.lines) {
    // The left edge of the line's first valid run.
    for (std::size_t run : line) {
      if (!valid_run(p, run)) continue;
      min_left = std::min(min_left, p.runs[run].box[0]);
      max_left = std::max(max_left, p.runs[run].box[0]);
      break;
    }
  }
  if (!(max_left - min_left > p.font_size / 2)) return false;
  const double centre = (p.left + p.right) / 2;
  for (const auto& line : p.lines) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (std::size_t r : line) {
      if (!valid_run(p, r)) continue;
      lo = std::min(lo, p.runs[r].box[0]);
      hi = std::max(hi, p.runs[r].box[2]);
    }
    if (!(lo <= hi)) return false;
    if (!(std::fabs((lo + hi) / 2 - centre) < p.font_size)) return false;
  }
  return true;
}

double line_pitch(const ParagraphGeometry& p, double current_size, double line_spacing, bool single_line_text) {
  if (line_spacing > 0) return current_size * line_spacing;
  double pitch = 1.5 * p.font_size;
  std::vector<std::size_t> runs;
  for (const auto& line : p.lines) runs.insert(runs.end(), line.begin(), line.end());
  if (runs.size() == 1 && single_line_text) {
    if (valid_run(p, runs[0])) {
      const TextRunGeometry& run = p.runs[runs[0]];
      pitch = run.leading > 0 ? run.leading * run.scale : 1.2 * run.size;
    } else {
      pitch = 1.2 * p.font_size;
    }
  }
  std::vector<double> baselines;
  for (const auto& line : p.lines) {
    for (std::size_t r : line) {
      if (valid_run(p, r)) {
        baselines.push_back(p.runs[r].baseline);
        break;
      }
    }
  }
  for (std::size_t i = baselines.size(); i >= 2; --i) {
    if (baselines[i - 1] != baselines[i - 2]) return std::fabs(baselines[i - 1] - baselines[i - 2]);
  }
  return pitch;
}

float row_left_offset(std::optional<std::uint8_t> code, float wrap_width, float row_width, bool centred, float zoom,
                      double line_left, double paragraph_left) {
  const float free = wrap_width - row_width;
  if (code && *code <= 3) {
    if (*code == 1) return std::max(free, 0.0f) / 2;
    if (*code == 2) return std::max(free, 0.0f);
    return 0;
  }
  if (centred) return free / 2;
  return static_cast<float>(zoom * (line_left - paragraph_left));
}

}  // namespace pdfdrell::ui::canvas
