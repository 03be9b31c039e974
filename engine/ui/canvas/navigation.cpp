#include "engine/ui/canvas/navigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/canvas/detail/text_trim.h"
#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

std::uint32_t own_rotation(const render::PageInfo& info) {
  return static_cast<std::uint32_t>(((info.rotation % 360) + 360) % 360);
}

std::optional<float> finite_fraction(float f) {
  if (!std::isfinite(f)) return std::nullopt;
  return std::clamp(f, 0.0f, 1.0f);
}

bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The PDF left and top of the spot the view shows now, 70 points in from the
// viewport's top-left corner, on each axis where the page overflows the
// viewport (elsewhere the view keeps its position anyway).
struct Anchor {
  std::optional<float> left, top;
};

Anchor current_anchor(const panes::DocTab& tab, std::span<const render::PageInfo> pages) {
  Anchor anchor;
  if (tab.view_rect.empty() || tab.page_placements.empty()) return anchor;
  const float ax = tab.view_rect.x0 + kDestinationOffsetX;
  const float ay = tab.view_rect.y0;
  const PlacedPage* best = nullptr;
  float best_distance = std::numeric_limits<float>::infinity();
  for (const PlacedPage& placed : tab.page_placements) {
    const SurfaceRect& r = placed.placement.rect;
    if (r.empty()) continue;
    const float dx = ax < r.x0 ? r.x0 - ax : ax > r.x1 ? ax - r.x1 : 0.0f;
    const float dy = ay < r.y0 ? r.y0 - ay : ay > r.y1 ? ay - r.y1 : 0.0f;
    const float d = dx * dx + dy * dy;
    if (best == nullptr || d < best_distance ||
        (d == best_distance && placed.page < best->page)) {
      best = &placed;
      best_distance = d;
    }
  }
  if (best == nullptr || best->page >= pages.size()) return anchor;
  const render::PageInfo& info = pages[best->page];
  const SurfaceRect& r = best->placement.rect;
  const float px = std::clamp(ax, r.x0, r.x1);
  const float py = std::clamp(ay, r.y0, r.y1);
  Fractions f{(px - r.x0) / std::max(r.width(), 0.001f), (py - r.y0) / std::max(r.height(), 0.001f)};
  f = unturn_fractions(f, best->placement.rotation);
  // A point of the page view (the page at zoom 1 after its own rotation).
  const float vx = std::clamp(f.x * best->placement.view_width, 0.0f, std::max(info.width, 0.0f));
  const float vy = std::clamp(f.y * best->placement.view_height, 0.0f, std::max(info.height, 0.0f));

  const bool horizontal_overflow = r.width() + 140.0f > tab.view_rect.width();
  const bool vertical_overflow = r.height() > tab.view_rect.height();
  const bool sideways = best->placement.rotation % 180 == 90;
  const bool view_x_counts = sideways ? vertical_overflow : horizontal_overflow;
  const bool view_y_counts = sideways ? horizontal_overflow : vertical_overflow;

  // The page view point back to PDF space: undo the page's own rotation,
  // then place it in the crop box.
  const Fractions unrotated = unturn_fractions(
      {vx / std::max(info.width, 0.001f), vy / std::max(info.height, 0.001f)}, own_rotation(info));
  const auto& crop = info.crop_box;
  const float pdf_x = crop[0] + unrotated.x * (crop[2] - crop[0]);
  const float pdf_y = crop[3] - unrotated.y * (crop[3] - crop[1]);
  // Which page view axis carries PDF x depends on the page's own rotation.
  const bool pdf_x_along_view_x = own_rotation(info) % 180 == 0;
  const bool x_counts = pdf_x_along_view_x ? view_x_counts : view_y_counts;
  const bool y_counts = pdf_x_along_view_x ? view_y_counts : view_x_counts;
  if (x_counts && std::isfinite(pdf_x)) anchor.left = pdf_x;
  if (y_counts && std::isfinite(pdf_y)) anchor.top = pdf_y;
  return anchor;
}

}  // namespace

ScreenFractions pdf_point_fractions(const render::PageInfo& page, std::uint16_t view_rotation,
                                    std::optional<float> x, std::optional<float> y) {
  const auto& crop = page.crop_box;
  std::optional<float> fx, fy;
  if (x) fx = finite_fraction((*x - crop[0]) / std::max(crop[2] - crop[0], 0.001f));
  if (y) fy = finite_fraction((crop[3] - *y) / std::max(crop[3] - crop[1], 0.001f));
  const std::uint32_t r = (own_rotation(page) + view_rotation) % 360;
  ScreenFractions out;
  switch (r) {
    case 90:
      if (fy) out.x = 1 - *fy;
      out.y = fx;
      break;
    case 180:
      if (fx) out.x = 1 - *fx;
      if (fy) out.y = 1 - *fy;
      break;
    case 270:
      out.x = fy;
      if (fx) out.y = 1 - *fx;
      break;
    default:
      out.x = fx;
      out.y = fy;
  }
  return out;
}

std::optional<std::uint64_t> parse_page_number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (!all_digits(text)) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : text) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (n > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

}  // namespace pdfdrell::ui::canvas

namespace pdfdrell::ui::panes {

using namespace canvas;

void DocTab::stop_momentum() {
  momentum_velocity = {0, 0};
  momentum_stalls = 0;
}

void DocTab::go_to_page(std::uint64_t page) {
  const std::uint64_t last = page_count == 0 ? 0 : page_count - 1;
  const std::uint64_t target = std::min(page, last);
  if (find) find->forget_position();
  if (target != current_page) {
    if (back_history.empty() || back_history.back() != current_page) {
      back_history.push_back(current_page);
      if (back_history.size() > kHistoryLimit) {
        back_history.erase(back_history.begin(),
                           back_history.begin() + static_cast<std::ptrdiff_t>(back_history.size() - kHistoryLimit));
      }
    }
    forward_history.clear();
  }
  stop_momentum();
  focus_point.reset();
  notch_x = {};
  notch_y = {};
  pending_point_scroll.reset();
  pending_page_reveal = PageReveal{target, 0.0f, PageReveal::Horizontal::None};
  current_page = target;
}

void DocTab::go_to_destination(std::uint64_t page, const DestinationView& view,
                               std::span<const render::PageInfo> pages) {
  using Kind = DestinationView::Kind;
  Anchor anchor;
  if (view.kind == Kind::XYZ && (!view.left || !view.top)) anchor = current_anchor(*this, pages);
  go_to_page(page);
  const std::uint64_t target = current_page;
  if (target >= pages.size()) return;
  const render::PageInfo& info = pages[target];

  const auto point_scroll = [&](const ScreenFractions& f, float ox, float oy) {
    if (!f.x && !f.y) return;
    pending_point_scroll = PointScroll{f.x, f.y, target, ox, oy};
  };
  switch (view.kind) {
    case Kind::PageOnly:
      return;
    case Kind::XYZ: {
      if (view.zoom) {
        zoom = std::isnan(*view.zoom) ? zoom : std::clamp(*view.zoom, kMinZoom, kMaxZoom);
        zoom_mode = ZoomMode::Fixed;
        pending_page_point.reset();
      }
      const std::optional<float> left = view.left ? view.left : anchor.left;
      const std::optional<float> top = view.top ? view.top : anchor.top;
      point_scroll(pdf_point_fractions(info, rotation, left, top), kDestinationOffsetX, 0);
      return;
    }
    case Kind::Fit:
      zoom_mode = ZoomMode::FitPage;
      return;
    case Kind::FitH:
      zoom_mode = ZoomMode::FitWidth;
      if (view.top) point_scroll(pdf_point_fractions(info, rotation, std::nullopt, view.top), kDestinationOffsetX, 0);
      return;
    case Kind::FitV:
      zoom_mode = ZoomMode::FitHeight;
      if (view.left) point_scroll(pdf_point_fractions(info, rotation, view.left, std::nullopt), kDestinationOffsetX, 0);
      return;
    case Kind::FitR: {
      if (!view.left || !view.top) return;
      const ScreenFractions a = pdf_point_fractions(info, rotation, view.left, view.top);
      const ScreenFractions b = pdf_point_fractions(info, rotation, view.right, view.bottom);
      if (!a.x || !a.y || !b.x || !b.y) return;
      float w = std::abs(*b.x - *a.x) * info.width;
      float h = std::abs(*b.y - *a.y) * info.height;
      if (rotation % 180 == 90) {
        w = std::abs(*b.x - *a.x) * info.height;
        h = std::abs(*b.y - *a.y) * info.width;
      }
      if (w >= 1 && h >= 1 && view_width >= 1 && view_height >= 1) {
        const float z = std::min(view_width / (w * kPointsPerPdfUnit), view_height / (h * kPointsPerPdfUnit));
        if (!std::isnan(z)) {
          zoom = std::clamp(z, kMinZoom, kMaxZoom);
          zoom_mode = ZoomMode::Fixed;
          pending_page_point.reset();
        }
      }
      pending_point_scroll = PointScroll{(*a.x + *b.x) / 2, (*a.y + *b.y) / 2, target,
                                         view_width / 2, view_height / 2};
      return;
    }
  }
}

void DocTab::go_to_page_rect(std::uint64_t page, float left, float bottom, float right, float top,
                             std::span<const render::PageInfo> pages) {
  go_to_page(page);
  if (current_page >= pages.size()) return;
  if (!std::isfinite(left) || !std::isfinite(bottom) || !std::isfinite(right) || !std::isfinite(top)) {
    return;
  }
  const ScreenFractions f = pdf_point_fractions(pages[current_page], rotation, (left + right) / 2,
                                                (bottom + top) / 2);
  pending_point_scroll = PointScroll{f.x, f.y, current_page, view_width / 2, view_height / 2};
}

std::string DocTab::page_number_text(std::optional<std::string_view> label) const {
  if (label && !label->empty()) return std::string(*label);
  return std::to_string(current_page + 1);
}

bool DocTab::go_to_typed_page(std::string_view typed, std::span<const std::string> labels) {
  if (current_page < page_count) {
    std::optional<std::string_view> label;
    if (current_page < labels.size()) label = labels[current_page];
    if (typed == page_number_text(label)) return true;
  }
  const std::string_view text = detail::trim_white_space(typed);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (labels[i].empty() || !ascii_equal_ignoring_case(labels[i], text)) continue;
    if (i >= page_count) return false;
    go_to_page(i);
    return true;
  }
  std::optional<std::uint64_t> number;
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    const std::string_view inner = detail::trim_white_space(text.substr(1, text.size() - 2));
    if (all_digits(inner)) number = parse_page_number(inner);
  }
  if (!number) number = parse_page_number(text);
  if (!number || *number < 1 || *number > page_count) return false;
  go_to_page(*number - 1);
  return true;
}

void DocTab::step_page(bool forward) {
  const std::uint64_t last = page_count == 0 ? 0 : page_count - 1;
  const std::uint64_t current = current_page;
  std::optional<std::uint64_t> next;
  if (!two_pages) {
    if (forward && current + 1 <= last) next = current + 1;
    if (!forward && current > 0) next = current - 1;
  } else if (!cover_page) {
    const std::uint64_t first = current - current % 2;
    if (forward && first + 2 <= last) next = first + 2;
    if (!forward && first >= 2) next = first - 2;
  } else {
    const std::uint64_t first = (current % 2 == 0 && current != 0) ? current - 1 : current;
    if (forward) {
      const std::uint64_t to = first == 0 ? 1 : first + 2;
      if (to <= last) next = to;
    } else if (first >= 2) {
      next = first - 2;
    } else if (first == 1) {
      next = 0;
    }
  }
  if (next) go_to_page(*next);
}

bool DocTab::history_step(bool forward) {
  auto& source = forward ? forward_history : back_history;
  auto& other = forward ? back_history : forward_history;
  if (source.empty()) return false;
  if (find) find->forget_position();
  const std::uint64_t taken = source.back();
  source.pop_back();
  other.push_back(current_page);
  const std::uint64_t last = page_count == 0 ? 0 : page_count - 1;
  current_page = std::min(taken, last);
  pending_page_reveal = PageReveal{current_page, 0.0f, PageReveal::Horizontal::None};
  stop_momentum();
  focus_point.reset();
  notch_x = {};
  notch_y = {};
  return true;
}

}  // namespace pdfdrell::ui::panes
