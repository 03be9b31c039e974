#include "engine/ui/canvas/page_painting.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

using toolkit::Color32;

constexpr float kShadowDrop = 4;
constexpr float kShadowBlur = 22;
constexpr float kPlaceholderSize = 12;
constexpr float kErrorTextSize = 12.5f;
constexpr Color32 kErrorFill = Color32::rgb(251, 244, 244);
constexpr Color32 kErrorIcon = Color32::rgb(200, 58, 58);
constexpr Color32 kErrorText = Color32::rgb(106, 42, 42);

bool meets(const SurfaceRect& a, const SurfaceRect& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

SurfaceRect grown(const SurfaceRect& r, float by) {
  return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by};
}

std::uint16_t view_rotation(int degrees) {
  switch (degrees) {
    case 90: return 90;
    case 180: return 180;
    case 270: return 270;
    default: return 0;
  }
}

toolkit::PaintRect paint_rect(const SurfaceRect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

std::uint32_t pixels_of(float side, float scale) {
  const float v = std::ceil(side * scale - 0.01f);
  if (!std::isfinite(v) || v < 1) return 1;
  if (v >= 4294967295.0f) return 4294967295u;
  return static_cast<std::uint32_t>(v);
}

void paint_error_notice(PagePaintContext& c, const SurfaceRect& rect, const std::string& error) {
  toolkit::Painter& p = *c.painter;
  p.fill_rect(paint_rect(rect), kErrorFill);
  const float cx = (rect.x0 + rect.x1) / 2;
  const float cy = (rect.y0 + rect.y1) / 2;
  // The alert sign: a triangle with an exclamation mark, 26 points, in a
  // 28-point square centred 26 points above the middle of the page.
  const float icon_cy = cy - 26;
  const float half = 13;
  p.fill_triangle({cx, icon_cy - half}, {cx + half, icon_cy + half * 0.85f},
                  {cx - half, icon_cy + half * 0.85f}, kErrorIcon);
  p.text(cx, icon_cy - 4, "!", 14, Color32::rgb(255, 255, 255), 0, toolkit::TextAlign::Centre);
  std::string text = "This page couldn't be displayed.\n{e}";
  text.replace(text.find("{e}"), 3, error);
  const float wrap = std::max(rect.width() - 40, 80.0f);
  p.text(cx, cy, text, kErrorTextSize, kErrorText, wrap, toolkit::TextAlign::Centre);
}

}  // namespace

WholePageScale whole_page_scale(PageSize size, float scale, std::uint64_t key,
                                const TextureLimits& limits) {
  const float side = std::max({size.width, size.height, 1.0f});
  if (scale * side > limits.whole_page_limit()) {
    const float capped = limits.capped_side() / side;
    return {true, capped, page_render_key(capped)};
  }
  return {false, scale, key};
}

std::array<std::uint32_t, 2> page_pixels(PageSize size, float scale) {
  return {pixels_of(std::max(size.width, 1.0f), scale), pixels_of(std::max(size.height, 1.0f), scale)};
}

std::uint32_t tile_side(float scale, std::array<std::uint32_t, 2> pixels, float max_texture_side) {
  float t0 = 1024;
  if (std::isfinite(scale) && scale > 0) {
    const float by_scale = std::clamp(1024 * scale / 6, 1024.0f, 4096.0f);
    const std::uint32_t larger = std::max(pixels[0], pixels[1]);
    const float by_size = std::min(static_cast<float>((larger + 3u) / 4u), 4096.0f);
    t0 = std::max(by_scale, by_size);
  }
  const float side = std::max(64.0f, std::min(t0, max_texture_side));
  return static_cast<std::uint32_t>(side);
}

std::vector<TilePlan> visible_tiles(std::array<std::uint32_t, 2> pixels, std::uint32_t side,
                                    FractionRect part) {
  std::vector<TilePlan> out;
  if (side == 0) return out;
  const std::uint64_t w = pixels[0], h = pixels[1];
  const auto first = [](float f, std::uint64_t n) {
    return static_cast<std::uint64_t>(std::floor(std::clamp(f, 0.0f, 1.0f) * static_cast<float>(n)));
  };
  const auto last = [](float f, std::uint64_t n) {
    return std::min<std::uint64_t>(
        n, static_cast<std::uint64_t>(std::ceil(std::clamp(f, 0.0f, 1.0f) * static_cast<float>(n))));
  };
  const std::uint64_t cx0 = first(part.left, w), cx1 = last(part.right, w);
  const std::uint64_t ry0 = first(part.top, h), ry1 = last(part.bottom, h);
  const std::uint64_t col0 = cx0 / side, col1 = (cx1 == 0 ? 0 : cx1 - 1) / side;
  const std::uint64_t row0 = ry0 / side, row1 = (ry1 == 0 ? 0 : ry1 - 1) / side;
  const std::uint64_t mid_x = (cx0 + cx1) / 2, mid_y = (ry0 + ry1) / 2;
  struct Ranked {
    std::uint64_t distance;
    TilePlan tile;
  };
  std::vector<Ranked> ranked;
  for (std::uint64_t row = row0; row <= row1; ++row) {
    for (std::uint64_t col = col0; col <= col1; ++col) {
      const std::uint64_t x = col * side, y = row * side;
      if (x >= w || y >= h) continue;  // an empty tile
      const std::uint64_t tw = std::min<std::uint64_t>(side, w - x);
      const std::uint64_t th = std::min<std::uint64_t>(side, h - y);
      const std::uint64_t tcx = x + side / 2, tcy = y + side / 2;
      const std::uint64_t d = (tcx > mid_x ? tcx - mid_x : mid_x - tcx) +
                              (tcy > mid_y ? tcy - mid_y : mid_y - tcy);
      ranked.push_back({d, {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                            static_cast<std::uint32_t>(tw), static_cast<std::uint32_t>(th)}});
    }
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const Ranked& a, const Ranked& b) { return a.distance < b.distance; });
  out.reserve(ranked.size());
  for (const Ranked& r : ranked) out.push_back(r.tile);
  return out;
}

void paint_pages(panes::DocTab& tab, PagePaintContext& c, std::uint64_t page) {
  if (page >= c.layout.size()) return;
  const float ppp = c.pixels_per_point > 0 && std::isfinite(c.pixels_per_point) ? c.pixels_per_point : 1;
  const LayoutRect& l = c.layout[page];
  const float x0 = std::round((l.x0 + c.origin_x) * ppp) / ppp;
  const float y0 = std::round((l.y0 + c.origin_y) * ppp) / ppp;
  const SurfaceRect rect{x0, y0, x0 + l.width(), y0 + l.height()};
  if (!meets(rect, grown(c.visible, kCullMargin))) return;

  if (c.press_pending && !c.pressed_page && c.pointer) {
    const auto [px, py] = *c.pointer;
    if (px >= rect.x0 && px <= rect.x1 && py >= rect.y0 && py <= rect.y1) c.pressed_page = page;
  }
  const PageSize size = page < c.sizes.size() ? c.sizes[page] : PageSize{};
  const std::uint16_t rotation = view_rotation(tab.rotation);
  const PagePlacement placement{rect, std::max(size.width, 1.0f), std::max(size.height, 1.0f),
                                rotation};
  if (meets(rect, c.visible)) {
    c.visible_pages.push_back(page);
    tab.page_placements.push_back({page, placement});
  }
  const float visible_height = std::min(c.visible.y1, rect.y1) - std::max(c.visible.y0, rect.y0);
  if (page == tab.current_page) {
    c.current_visible_height = visible_height;
    c.current_page_height = rect.height();
  }
  if (visible_height > c.best_visible_height + 0.5f) {
    c.most_visible_page = page;
    c.best_visible_height = visible_height;
  }

  toolkit::Painter& p = *c.painter;
  if (tab.page_gaps && c.page_edge_shadows) {
    p.shadow_rect({rect.x0, rect.y0 + kShadowDrop, rect.x1, rect.y1 + kShadowDrop},
                  c.palette.shadow, kShadowBlur);
  }
  p.fill_rect(paint_rect(rect), c.page_colour);

  PageImageCache& cache = tab.image_cache;
  const auto finish = [&] {
    if (tab.page_gaps) p.stroke_rect(paint_rect(rect), 0.5f, c.palette.border.scaled(0.8f));
  };
  if (const auto failed = cache.failed_pages.find(page); failed != cache.failed_pages.end()) {
    paint_error_notice(c, rect, failed->second);
    finish();
    return;
  }

  const WholePageScale whole = whole_page_scale(size, c.render_scale, c.scale_key, c.limits);
  const auto cached = cache.pages.find(page);
  const bool has_image = cached != cache.pages.end() && cached->second.texture;
  WantedImage wish{page, whole.key, whole.scale, WantedKind::WholePage};
  if (whole.capped && has_image && cached->second.key != kStaleKey &&
      static_cast<float>(key_scale(cached->second.key)) >= whole.scale) {
    wish.key = cached->second.key;
    wish.scale = static_cast<float>(key_scale(cached->second.key));
  }
  c.wanted_images.push_back(wish);

  if (has_image && c.meshes != nullptr) {
    const toolkit::Texture& texture = cached->second.texture;
    if (whole.capped || cached->second.key != whole.key) {
      paint_page_texture(*c.meshes, texture.id(), placement, FractionRect{}, std::nullopt,
                         TextureSpan::Page);
    } else {
      // At the exact scale the image is drawn pixel for pixel.
      float w = static_cast<float>(texture.width()) / ppp;
      float h = static_cast<float>(texture.height()) / ppp;
      if (rotation == 90 || rotation == 270) std::swap(w, h);
      PagePlacement exact = placement;
      exact.rect = {rect.x0, rect.y0, rect.x0 + w, rect.y0 + h};
      paint_page_texture(*c.meshes, texture.id(), exact, FractionRect{}, std::nullopt,
                         TextureSpan::Page);
    }
  } else if (!has_image) {
    const auto [seen, inserted] = cache.first_seen.try_emplace(page, c.now);
    const bool slow = c.now - seen->second > kSlowRenderNotice;
    const std::string_view text =
        slow ? "Still rendering \u2014 this page is unusually complex\u2026" : "Rendering\u2026";
    p.text((rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2 - kPlaceholderSize / 2, text,
           kPlaceholderSize, c.palette.weak_text, 0, toolkit::TextAlign::Centre);
  }

  if (whole.capped) {
    const float s = c.render_scale;
    const auto pixels = page_pixels(size, s);
    const std::uint32_t side = tile_side(s, pixels, c.limits.max_side);
    // The visible part of the page in fractions of the unrotated page.
    const SurfaceRect shown{std::max(rect.x0, c.visible.x0), std::max(rect.y0, c.visible.y0),
                            std::min(rect.x1, c.visible.x1), std::min(rect.y1, c.visible.y1)};
    const float rw = std::max(rect.width(), 0.001f), rh = std::max(rect.height(), 0.001f);
    const Fractions a = unturn_fractions({(shown.x0 - rect.x0) / rw, (shown.y0 - rect.y0) / rh}, rotation);
    const Fractions b = unturn_fractions({(shown.x1 - rect.x0) / rw, (shown.y1 - rect.y0) / rh}, rotation);
    const auto clamp01 = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    const FractionRect part{clamp01(std::min(a.x, b.x)), clamp01(std::min(a.y, b.y)),
                            clamp01(std::max(a.x, b.x)), clamp01(std::max(a.y, b.y))};

    // Tiles of earlier scales first, the one closest in scale on top.
    struct Older {
      float distance;
      const TileKey* key;
      const toolkit::Texture* texture;
    };
    std::vector<Older> older;
    for (auto it = cache.tiles.lower_bound(TileKey{page, 0, 0, 0});
         it != cache.tiles.end() && it->first.page == page; ++it) {
      if (it->first.key == c.scale_key || !it->second) continue;
      const float ts = static_cast<float>(key_scale(it->first.key));
      older.push_back({std::fabs(std::log(ts / s)), &it->first, &it->second});
    }
    std::stable_sort(older.begin(), older.end(),
                     [](const Older& x, const Older& y) { return x.distance > y.distance; });
    if (c.meshes != nullptr) {
      for (const Older& o : older) {
        const auto own = page_pixels(size, static_cast<float>(key_scale(o.key->key)));
        const float w = static_cast<float>(own[0]), h = static_cast<float>(own[1]);
        const FractionRect area{o.key->x / w, o.key->y / h, (o.key->x + o.texture->width()) / w,
                                (o.key->y + o.texture->height()) / h};
        paint_page_texture(*c.meshes, o.texture->id(), placement, area, std::nullopt,
                           TextureSpan::Part);
      }
    }
    const float w = static_cast<float>(pixels[0]), h = static_cast<float>(pixels[1]);
    for (const TilePlan& t : visible_tiles(pixels, side, part)) {
      c.wanted_images.push_back(
          {page, c.scale_key, s, WantedKind::Tile, t.x, t.y, t.width, t.height});
      const auto held = cache.tiles.find(TileKey{page, c.scale_key, t.x, t.y});
      if (held == cache.tiles.end() || !held->second || c.meshes == nullptr) continue;
      const FractionRect area{t.x / w, t.y / h, (t.x + t.width) / w, (t.y + t.height) / h};
      paint_page_texture(*c.meshes, held->second.id(), placement, area, std::nullopt,
                         TextureSpan::Part);
    }
  }

  // The page's text: the pointer on it, then the marks over the image.
  if (c.pressed_page == page) tab.all_text_selected = false;
  if (const auto text = cache.page_texts.find(page); text != cache.page_texts.end() && text->second) {
    const render::PageInfo* info = page < c.page_infos.size() ? &c.page_infos[page] : nullptr;
    page_text_pointer(tab, c.text_input, c.text_frame, page, placement, *text->second, info);
    paint_text_marks(p, text_marks(tab, page, placement, *text->second, c.text_input.outline_area));
  }
  finish();
}

}  // namespace pdfdrell::ui::canvas
