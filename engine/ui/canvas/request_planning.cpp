#include "engine/ui/canvas/request_planning.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace pdfdrell::ui::canvas {
namespace {

constexpr float kScaleEpsilon = 1.1920929e-7f;
constexpr double kZoomSettle = 0.35;

std::uint64_t distance(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; }

bool contains(std::span<const std::uint64_t> list, std::uint64_t page) {
  return std::find(list.begin(), list.end(), page) != list.end();
}

// The first and last page of the spread that holds `page` in a layout.
std::pair<std::uint64_t, std::uint64_t> spread_of(std::uint64_t page, bool two_page, bool cover) {
  if (!two_page) return {page, page};
  if (cover) {
    if (page == 0) return {0, 0};
    const std::uint64_t start = page % 2 == 1 ? page : page - 1;
    return {start, start + 1};
  }
  const std::uint64_t start = page - page % 2;
  return {start, start + 1};
}

}  // namespace

float TextureLimits::whole_page_limit() const { return std::min(max_side, 4096.0f); }
float TextureLimits::capped_side() const { return std::min(max_side, 2048.0f); }

float frame_render_scale(float zoom, float pixels_per_point) {
  return (zoom * 1.3333334f) * pixels_per_point;
}

FrameScale set_frame_render_scale(RenderScaleState& state, float zoom, float pixels_per_point,
                                  double now) {
  FrameScale out;
  out.scale = frame_render_scale(zoom, pixels_per_point);
  out.key = page_render_key(out.scale);
  state.render_scale_key = out.key;
  if (std::fabs(out.scale - state.last_render_scale) > kScaleEpsilon) {
    state.last_render_scale = out.scale;
    state.zoom_settle_until = now + kZoomSettle;
    out.changed = true;
  }
  return out;
}

WantedImage whole_page_wish(std::uint64_t page, PageSize size, float scale, std::uint64_t key,
                            const TextureLimits& limits, const PlanningCache& cache) {
  float side = std::fmax(size.width, size.height);  // fmax ignores a NaN
  if (!(side >= 1)) side = 1;
  if (scale * side <= limits.whole_page_limit()) {
    return {page, key, scale, WantedKind::WholePage};
  }
  const float capped = limits.capped_side() / side;
  if (const auto cached = cache.page_image_key(page); cached && *cached != kStaleKey) {
    const float cached_scale = static_cast<float>(key_scale(*cached));
    if (cached_scale >= capped) return {page, *cached, cached_scale, WantedKind::WholePage};
  }
  return {page, page_render_key(capped), capped, WantedKind::WholePage};
}

std::vector<WantedImage> order_wishes(const PlanInput& in, const PlanningCache& cache) {
  std::vector<WantedImage> wishes(in.wishes.begin(), in.wishes.end());
  const std::uint64_t page_count = in.pages.size();
  const auto wish = [&](std::uint64_t page) {
    wishes.push_back(whole_page_wish(page, in.pages[page], in.scale, in.key, in.limits, cache));
  };

  if (!in.continuous && !in.candidates.empty()) {
    const std::uint64_t n = in.two_page ? 2 : 1;
    const std::uint64_t first = in.candidates.front();
    const std::uint64_t last = in.candidates.back();
    std::vector<std::uint64_t> around;
    for (std::uint64_t i = 1; i <= n; ++i) around.push_back(last + i);
    for (std::uint64_t p = first >= n ? first - n : 0; p < first; ++p) around.push_back(p);
    for (const std::uint64_t p : around) {
      if (p >= page_count || cache.has_render_error(p)) continue;
      wish(p);
    }
  }

  if (in.continuous && in.scroll_direction != 0 && !in.visible_pages.empty()) {
    const std::uint64_t m = in.two_page ? 4 : 2;
    std::vector<std::uint64_t> ahead;
    if (in.scroll_direction < 0) {
      const std::uint64_t p = *std::min_element(in.visible_pages.begin(), in.visible_pages.end());
      const std::uint64_t s = spread_of(p, in.two_page, in.cover_page).first;
      const std::uint64_t low = s >= m ? s - m : 0;
      for (std::uint64_t q = p; q > low;) ahead.push_back(--q);
    } else {
      const std::uint64_t p = *std::max_element(in.visible_pages.begin(), in.visible_pages.end());
      const std::uint64_t e = spread_of(p, in.two_page, in.cover_page).second;
      const std::uint64_t high =
          e > std::numeric_limits<std::uint64_t>::max() - m ? std::numeric_limits<std::uint64_t>::max()
                                                             : e + m;
      // Never past the document, so a saturated bound cannot run long.
      for (std::uint64_t q = p + 1; q <= high && q < page_count; ++q) ahead.push_back(q);
    }
    for (const std::uint64_t q : ahead) {
      if (q >= page_count || cache.has_render_error(q)) continue;
      const bool named =
          std::any_of(wishes.begin(), wishes.end(), [&](const WantedImage& w) { return w.page == q; });
      if (!named) wish(q);
    }
  }

  const auto behind = [&](std::uint64_t page) {
    if (!in.continuous) return false;
    return (in.scroll_direction > 0 && page < in.current_page) ||
           (in.scroll_direction < 0 && page > in.current_page);
  };
  std::stable_sort(wishes.begin(), wishes.end(), [&](const WantedImage& a, const WantedImage& b) {
    const auto rank = [&](const WantedImage& w) {
      return std::tuple(!contains(in.visible_pages, w.page), behind(w.page),
                        distance(w.page, in.current_page), static_cast<std::uint32_t>(w.kind));
    };
    return rank(a) < rank(b);
  });
  return wishes;
}

std::vector<render::RenderRequest> build_render_requests(const PlanInput& in,
                                                         std::span<const WantedImage> ordered,
                                                         const PlanningCache& cache) {
  std::vector<render::RenderRequest> out;
  out.reserve(ordered.size() + in.visible_pages.size());
  const bool settling = in.now < in.zoom_settle_until || in.now < in.scroll_settle_until;
  const bool filter = settling && cache.any_slow();
  for (const WantedImage& w : ordered) {
    if (filter && cache.is_slow(w.page)) {
      const bool has_page = cache.page_image_key(w.page).has_value();
      if (w.kind == WantedKind::WholePage && w.key == in.key && has_page) continue;
      if (w.kind == WantedKind::Tile && (has_page || cache.has_any_tile(w.page))) continue;
    }
    render::RenderRequest r;
    r.page = w.page;
    r.render_options = w.key;
    if (w.kind == WantedKind::Tile) r.tile = render::TileRect{w.x, w.y, w.width, w.height};
    r.scale = w.scale;
    r.kind = render::RenderKind::Image;
    // The off-scale flag: a stand-in image at another scale than the frame's.
    const bool same_scale = w.scale == in.scale;  // a NaN is never the same
    r.option_flag = w.kind != WantedKind::Tile && (!same_scale || w.key != in.key) ? 1 : 0;
    out.push_back(r);
  }

  std::vector<std::uint64_t> text_pages;
  const auto lacks_text = [&](std::uint64_t p) { return !cache.has_text_or_pending(p); };
  if (!in.hand_tool) {
    for (const std::uint64_t p : in.visible_pages) {
      if (lacks_text(p) && !contains(text_pages, p)) text_pages.push_back(p);
    }
  }
  const std::uint64_t page_count = in.pages.size();
  if (in.search_active && page_count > 0) {
    for (std::uint64_t i = 0; i < page_count; ++i) {
      const std::uint64_t p = (in.current_page % page_count + i) % page_count;
      if (lacks_text(p) && !contains(text_pages, p)) text_pages.push_back(p);
    }
  }
  for (const std::uint64_t p : text_pages) {
    render::RenderRequest r;
    r.page = p;
    r.render_options = kTextKey;
    r.scale = 1.0f;
    r.kind = render::RenderKind::Text;
    r.option_flag = 0;
    out.push_back(r);
  }
  return out;
}

std::vector<TileEntry> tiles_to_remove(std::span<const TileEntry> tiles,
                                       std::span<const WantedImage> wishes,
                                       std::span<const std::uint64_t> visible_pages,
                                       std::uint64_t current_page, float scale, std::uint64_t key) {
  std::unordered_set<std::uint64_t> tile_pages;
  for (const WantedImage& w : wishes) {
    if (w.kind == WantedKind::Tile) tile_pages.insert(w.page);
  }
  const std::unordered_set<std::uint64_t> visible(visible_pages.begin(), visible_pages.end());
  std::vector<TileEntry> removed;
  std::vector<std::pair<float, TileEntry>> off_scale;
  for (const TileEntry& t : tiles) {
    if (distance(t.page, current_page) > 2) {
      removed.push_back(t);
      continue;
    }
    const bool keep = t.key == key || tile_pages.contains(t.page) || visible.contains(t.page);
    if (!keep) {
      removed.push_back(t);
      continue;
    }
    if (t.key != key) {
      const float ratio = static_cast<float>(key_scale(t.key)) / scale;
      off_scale.emplace_back(std::fabs(std::log(ratio)), t);
    }
  }
  std::stable_sort(off_scale.begin(), off_scale.end(), [](const auto& a, const auto& b) {
    // A total order on floats, so that a NaN cannot break the sort.
    const auto bits = [](float f) {
      std::int32_t i;
      std::memcpy(&i, &f, sizeof i);
      return i ^ ((i >> 31) & 0x7fffffff);
    };
    return bits(a.first) < bits(b.first);
  });
  std::size_t kept = 0;
  std::uint64_t bytes = 0;
  for (const auto& [distance_in_scale, t] : off_scale) {
    const std::uint64_t size = std::uint64_t{t.width} * t.height * 4;
    const std::uint64_t total = bytes > UINT64_MAX - size ? UINT64_MAX : bytes + size;
    if (kept < kMaxOffScaleTiles && total <= kOffScaleTileBytes) {
      ++kept;
      bytes = total;
    } else {
      removed.push_back(t);
    }
  }
  return removed;
}

}  // namespace pdfdrell::ui::canvas
