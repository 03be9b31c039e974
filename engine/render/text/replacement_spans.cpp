// Replacement-text spans (marked content with ActualText): the span's glyphs
// merged into one glyph with the replacement text, and the same text given to
// runs that repeat the span's glyphs at the same place.
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "engine/render/text/detail/float_order.h"
#include "engine/render/text/detail/unicode.h"
#include "engine/render/text/device.h"

namespace pdfdrell::render {
namespace {

TextRect bounds_of(const std::array<TextPoint, 4>& q) {
  TextRect r{q[0].x, q[0].y, q[0].x, q[0].y};
  for (const TextPoint& p : q) {
    r.x0 = text_detail::min_nan(r.x0, p.x);
    r.y0 = text_detail::min_nan(r.y0, p.y);
    r.x1 = text_detail::max_nan(r.x1, p.x);
    r.y1 = text_detail::max_nan(r.y1, p.y);
  }
  return r;
}

struct CellHash {
  std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& c) const noexcept {
    return std::hash<std::int64_t>{}(c.first * 0x9E3779B97F4A7C15ull ^ c.second);
  }
};

// floor(v / 8) as a cell number; none for values no cell can hold.
std::optional<std::int64_t> cell_of(double v) {
  const double c = std::floor(v / 8);
  if (!(c > -9.0e15 && c < 9.0e15)) return std::nullopt;
  return static_cast<std::int64_t>(c);
}

float tolerance(const TextRect& b) { return text_detail::max_nan(b.y1 - b.y0, 0.1f) * 0.2f; }

}  // namespace

std::optional<DeviceGlyph> merge_span_glyphs(std::span<const DeviceGlyph> glyphs, std::string text) {
  if (glyphs.empty()) return std::nullopt;
  const DeviceGlyph& g0 = glyphs.front();
  const double dx = g0.dir_x;
  const double dy = g0.dir_y;
  const double tolerance = static_cast<double>(0.15f);
  for (const DeviceGlyph& g : glyphs) {
    if (!(g.dir_x * dx + g.dir_y * dy > 0) || !(std::fabs(g.dir_y * dx - g.dir_x * dy) <= tolerance))
      return std::nullopt;
  }
  const auto along = [&](const TextPoint& p) { return double{p.x} * dx + double{p.y} * dy; };
  const auto across = [&](const TextPoint& p) { return double{p.y} * dx - double{p.x} * dy; };
  double amin = INFINITY, amax = -INFINITY, cmin = INFINITY, cmax = -INFINITY;
  for (const DeviceGlyph& g : glyphs) {
    for (const TextPoint& p : g.glyph.quad) {
      amin = std::min(amin, along(p));
      amax = std::max(amax, along(p));
      cmin = std::min(cmin, across(p));
      cmax = std::max(cmax, across(p));
    }
  }
  const double r = across(g0.glyph.quad[0]) - across(g0.glyph.quad[3]);
  if (!std::isfinite(amin) || !std::isfinite(amax) || !std::isfinite(cmin) || !std::isfinite(cmax) ||
      !(2 * std::fabs(r) >= cmax - cmin))
    return std::nullopt;
  const double a = r >= 0 ? cmax : cmin;
  const double b = r >= 0 ? cmin : cmax;
  const auto point = [&](double al, double ac) {
    return TextPoint{static_cast<float>(al * dx - ac * dy), static_cast<float>(al * dy + ac * dx)};
  };
  DeviceGlyph out;
  out.dir_x = dx;
  out.dir_y = dy;
  out.code = g0.code;
  out.glyph.direction = g0.glyph.direction;
  out.glyph.text = std::move(text);
  out.glyph.quad = {point(amin, a), point(amax, a), point(amax, b), point(amin, b)};
  out.glyph.bbox = bounds_of(out.glyph.quad);
  return out;
}

std::vector<DeviceGlyph> apply_replacements_to_repeats(std::vector<DeviceGlyph> glyphs,
                                                       const std::vector<SpanRecord>& records) {
  if (records.empty()) return glyphs;
  std::vector<std::uint8_t> taken(glyphs.size(), 0);
  for (const SpanRecord& r : records)
    if (r.merged && r.glyph_index < glyphs.size()) taken[r.glyph_index] = 1;

  using Cell = std::pair<std::int64_t, std::int64_t>;
  std::unordered_map<Cell, std::vector<std::size_t>, CellHash> cells;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (taken[i]) continue;
    const auto cx = cell_of(glyphs[i].glyph.bbox.x0);
    const auto cy = cell_of(glyphs[i].glyph.bbox.y0);
    if (cx && cy) cells[{*cx, *cy}].push_back(i);
  }

  struct Triple {
    std::size_t start, end, record;
  };
  std::vector<Triple> runs;
  std::int64_t budget = 4194304;
  for (std::size_t ri = 0; ri < records.size() && budget > 0; ++ri) {
    const auto& sources = records[ri].source_glyphs;
    if (sources.empty()) continue;
    const std::size_t n = sources.size();
    const TextRect& first = sources.front().second;
    const float t = tolerance(first);
    const auto x_lo = cell_of(double{first.x0 - t});
    const auto x_hi = cell_of(double{first.x0 + t});
    const auto y_lo = cell_of(double{first.y0 - t});
    const auto y_hi = cell_of(double{first.y0 + t});
    if (!x_lo || !x_hi || !y_lo || !y_hi) continue;
    const std::int64_t count = (*x_hi - *x_lo + 1) * (*y_hi - *y_lo + 1);
    if (count > 4096 || count <= 0) continue;
    bool out_of_budget = false;
    for (std::int64_t x = *x_lo; x <= *x_hi && !out_of_budget; ++x) {
      for (std::int64_t y = *y_lo; y <= *y_hi && !out_of_budget; ++y) {
        --budget;
        const auto it = cells.find({x, y});
        if (it != cells.end()) {
          for (const std::size_t s : it->second) {
            const auto cost = static_cast<std::int64_t>(2 * n);
            if (budget <= cost) {
              out_of_budget = true;
              break;
            }
            budget -= cost + 1;
            if (s + n > glyphs.size()) continue;
            bool match = true;
            for (std::size_t k = 0; k < n && match; ++k) {
              const DeviceGlyph& g = glyphs[s + k];
              const TextRect& sb = sources[k].second;
              const float tk = tolerance(sb);
              match = !taken[s + k] && g.glyph.text == sources[k].first &&
                      std::fabs(g.glyph.bbox.x0 - sb.x0) < tk &&
                      std::fabs(g.glyph.bbox.y0 - sb.y0) < tk;
            }
            if (!match) continue;
            for (std::size_t k = 0; k < n; ++k) taken[s + k] = 1;
            runs.push_back({s, s + n, ri});
          }
        }
        if (budget <= 0) out_of_budget = true;
      }
    }
    if (out_of_budget) break;
  }
  if (runs.empty()) return glyphs;

  std::stable_sort(runs.begin(), runs.end(),
                   [](const Triple& a, const Triple& b) { return a.start < b.start; });
  std::vector<DeviceGlyph> out;
  out.reserve(glyphs.size());
  std::size_t text_budget = 4194304;
  std::size_t next = 0;
  for (const Triple& run : runs) {
    for (; next < run.start; ++next) out.push_back(std::move(glyphs[next]));
    const std::string& text = records[run.record].text;
    const auto keep_run = [&] {
      for (std::size_t k = run.start; k < run.end; ++k) out.push_back(std::move(glyphs[k]));
    };
    next = run.end;
    if (text.size() > text_budget) {
      keep_run();
      continue;
    }
    text_budget -= text.size();
    if (!text_detail::has_visible_char(text)) continue;  // the run vanishes with its span's text
    auto merged = merge_span_glyphs(std::span(glyphs).subspan(run.start, run.end - run.start), text);
    if (merged) {
      out.push_back(std::move(*merged));
    } else {
      keep_run();
    }
  }
  for (; next < glyphs.size(); ++next) out.push_back(std::move(glyphs[next]));
  return out;
}

}  // namespace pdfdrell::render
