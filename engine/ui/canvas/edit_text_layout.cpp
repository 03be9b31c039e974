#include "engine/ui/canvas/edit_text_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/utf8.h"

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

bool snap_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::vector<std::optional<GlyphTarget>> page_glyph_targets(std::string_view text, std::span<const float> advances,
                                                           const ParagraphGeometry& p, float zoom) {
  // Byte offset of each character, and the characters.
  std::vector<std::size_t> starts;
  std::vector<char32_t> chars;
  std::size_t i = 0;
  while (i < text.size()) {
    starts.push_back(i);
    const std::size_t before = i;
    chars.push_back(next_code_point(text, i));
    if (i <= before) i = before + 1;
  }
  std::vector<std::optional<GlyphTarget>> targets(chars.size());
  if (advances.size() != chars.size()) return targets;
  const auto char_at = [&](std::size_t byte) {
    return static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), byte) - starts.begin());
  };
  const auto advance = [&](std::size_t c) { return std::max(advances[c], 0.0f); };
  for (const RunSplit& piece : p.split) {
    if (!valid_run(p, piece.run) || piece.begin >= piece.end) continue;
    const TextRunGeometry& run = p.runs[piece.run];
    const std::size_t first = char_at(piece.begin), last = std::min(char_at(piece.end), chars.size());
    // Words: stretches of characters that are not white space.
    std::vector<std::pair<std::size_t, std::size_t>> words;
    for (std::size_t c = first; c < last;) {
      if (snap_white_space(chars[c])) {
        ++c;
        continue;
      }
      std::size_t end = c;
      while (end < last && !snap_white_space(chars[end])) ++end;
      words.emplace_back(c, end);
      c = end;
    }
    if (words.empty()) continue;
    const auto place = [&](std::size_t from, std::size_t to, double x0, double x1) {
      const float left = static_cast<float>(zoom * (x0 - p.left));
      const float span = static_cast<float>(zoom * (x1 - x0));
      float sum = 0;
      for (std::size_t c = from; c < to; ++c) sum += advance(c);
      float x = left;
      for (std::size_t c = from; c < to; ++c) {
        const float share = sum > 0 ? advance(c) / sum : 1.0f / static_cast<float>(to - from);
        targets[c] = GlyphTarget{x, share * span};
        x += share * span;
      }
    };
    if (words.size() == run.word_boxes.size()) {
      for (std::size_t j = 0; j < words.size(); ++j) {
        place(words[j].first, words[j].second, run.word_boxes[j][0], run.word_boxes[j][1]);
      }
    } else {
      place(words.front().first, words.back().second, run.box[0], run.box[2]);
    }
  }
  return targets;
}

std::optional<std::vector<GlyphTarget>> snap_row(std::span<const char32_t> characters,
                                                 std::span<const std::optional<GlyphTarget>> targets) {
  if (characters.size() != targets.size()) return std::nullopt;
  std::vector<std::optional<GlyphTarget>> row(targets.begin(), targets.end());
  const std::size_t n = row.size();
  for (std::size_t c = 0; c < n;) {
    if (row[c] || !snap_white_space(characters[c])) {
      ++c;
      continue;
    }
    std::size_t end = c;
    while (end < n && !row[end] && snap_white_space(characters[end])) ++end;
    const bool before = c > 0 && row[c - 1], after = end < n && row[end];
    if (before && after) {
      const float from = row[c - 1]->left + row[c - 1]->width;
      const float width = (row[end]->left - from) / static_cast<float>(end - c);
      for (std::size_t k = c; k < end; ++k) row[k] = GlyphTarget{from + width * static_cast<float>(k - c), width};
    } else if (c == 0 || end == n) {
      const float at = before ? row[c - 1]->left + row[c - 1]->width : after ? row[end]->left : 0.0f;
      for (std::size_t k = c; k < end; ++k) row[k] = GlyphTarget{at, 0};
    }
    c = end;
  }
  std::vector<GlyphTarget> placed;
  placed.reserve(n);
  for (std::size_t c = 0; c < n; ++c) {
    if (!row[c] || !std::isfinite(row[c]->left) || !std::isfinite(row[c]->width)) return std::nullopt;
    if (!placed.empty() && row[c]->left < placed.back().left - 0.01f) return std::nullopt;
    placed.push_back(*row[c]);
  }
  return placed;
}

}  // namespace pdfdrell::ui::canvas
