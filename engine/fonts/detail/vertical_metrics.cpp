#include "engine/fonts/detail/vertical_metrics.h"

#include "engine/fonts/detail/big_endian.h"

namespace pdfdrell::fonts::detail {

namespace {

constexpr std::uint16_t kUseTypoMetrics = 0x0080;

double signed16(std::optional<std::uint16_t> v) { return static_cast<std::int16_t>(v.value_or(0)); }

}  // namespace

VerticalMetrics vertical_metrics(const SfntFont& font) {
  VerticalMetrics m;
  auto os2 = font.table(table_tag("OS/2"));
  if (os2 && os2->size() < 78) os2.reset();
  auto hhea = font.table(table_tag("hhea"));
  double typo_ascent = os2 ? signed16(read_u16(*os2, 68)) : 0;
  double typo_descent = os2 ? signed16(read_u16(*os2, 70)) : 0;
  if (os2 && (read_u16(*os2, 62).value_or(0) & kUseTypoMetrics)) {
    m.ascent = typo_ascent;
    m.descent = typo_descent;
  } else {
    m.ascent = hhea ? signed16(read_u16(*hhea, 4)) : 0;
    m.descent = hhea ? signed16(read_u16(*hhea, 6)) : 0;
    if (m.ascent == 0 && m.descent == 0 && os2) {
      if (typo_ascent != 0 || typo_descent != 0) {
        m.ascent = typo_ascent;
        m.descent = typo_descent;
      } else {
        m.ascent = read_u16(*os2, 74).value_or(0);
        m.descent = -static_cast<double>(read_u16(*os2, 76).value_or(0));
      }
    }
  }
  if (os2 && os2->size() >= 90 && read_u16(*os2, 0).value_or(0) >= 2) {
    m.x_height = signed16(read_u16(*os2, 86));
    m.cap_height = signed16(read_u16(*os2, 88));
  }
  return m;
}

}  // namespace pdfdrell::fonts::detail
