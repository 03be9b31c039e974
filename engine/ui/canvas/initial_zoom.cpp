#include "engine/ui/canvas/initial_zoom.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "libs/i18n/texts.h"

namespace pdfdrell::ui::canvas {
namespace {

// One decimal in the mantissa and a bare exponent: 1.0e6, 5.0e-3, -5.0e1.
std::string scientific(double p) {
  if (std::isnan(p)) return "NaN";
  if (std::isinf(p)) return p < 0 ? "-inf" : "inf";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1e", p);
  const std::string_view text(buffer);
  const std::size_t e = text.find('e');
  if (e == std::string_view::npos) return std::string(text);
  std::string out(text.substr(0, e + 1));
  std::string_view exponent = text.substr(e + 1);
  if (!exponent.empty() && exponent.front() == '+') exponent.remove_prefix(1);
  if (!exponent.empty() && exponent.front() == '-') {
    out += '-';
    exponent.remove_prefix(1);
  }
  while (exponent.size() > 1 && exponent.front() == '0') exponent.remove_prefix(1);
  out += exponent;
  return out;
}

std::string percent_number(double p) {
  if (!(p >= 0.01 && p < 1'000'000)) return scientific(p);
  char buffer[64];
  if (p == std::floor(p)) {
    std::snprintf(buffer, sizeof buffer, "%.0f", p);
    return buffer;
  }
  std::snprintf(buffer, sizeof buffer, "%.2f", p);
  std::string text(buffer);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

std::string initial_zoom_label(const InitialZoom& zoom) {
  using Kind = InitialZoom::Kind;
  switch (zoom.kind) {
    case Kind::FitPage: return i18n::tr_owned("Fit Page");
    case Kind::FitWidth: return i18n::tr_owned("Fit Width");
    case Kind::FitHeight: return i18n::tr_owned("Fit Height");
    case Kind::FitVisible: return i18n::tr_owned("Fit Visible");
    case Kind::Inherit: return i18n::tr_owned("Inherit Zoom");
    case Kind::Percent: break;
  }
  if (std::fabs(zoom.percent - 100) < 1e-9) return i18n::tr_owned("Actual Size");
  return percent_number(zoom.percent) + "%";
}

}  // namespace pdfdrell::ui::canvas
