#include "engine/ui/canvas/page_image_cache.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/base/log.h"
#include "engine/ui/canvas/find.h"
#include "engine/ui/canvas/page_pieces.h"
#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

constexpr std::string_view kTarget = "pdfdrell_ui::canvas::cache";
constexpr std::uint64_t kMaxBytes = ~std::uint64_t{0};

std::uint64_t distance(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; }

bool tile_of_page_is_stale(const PageImageCache& cache, std::uint64_t page) {
  auto it = cache.stale_tiles.lower_bound(TileKey{page, 0, 0, 0});
  return it != cache.stale_tiles.end() && it->page == page;
}

// Interpreter warnings that mean part of the page was left out (image
// decoding, unsupported features, resource limits; a font fallback still
// draws the text).
bool result_is_cut(const render::RenderResult& result) {
  return std::any_of(result.warnings.begin(), result.warnings.end(),
                     [](std::uint8_t code) { return code >= 1 && code <= 3; });
}

std::uint64_t map_bytes_except(const std::map<std::uint64_t, CachedImage>& map,
                               std::optional<std::uint64_t> except) {
  std::uint64_t sum = 0;
  for (const auto& [page, image] : map) {
    if (except && page == *except) continue;
    sum = add_saturating(sum, image.texture.bytes());
  }
  return sum;
}

// The entry of `pages` to evict first; none when every page is visible.
std::optional<std::uint64_t> page_victim(const panes::DocTab& tab) {
  const PageImageCache& cache = tab.image_cache;
  using Rank = std::tuple<int, int, std::uint64_t>;
  std::optional<std::uint64_t> best;
  Rank best_rank{};
  for (const auto& [page, image] : cache.pages) {
    if (!cache.visible_pages.empty() && cache.visible_pages.contains(page)) continue;
    const int unrequested =
        cache.requested_pages.empty() || !cache.requested_pages.contains(page) ? 1 : 0;
    int behind = 0;
    if (tab.continuous) {
      if ((tab.scroll_direction > 0 && page < tab.current_page) ||
          (tab.scroll_direction < 0 && page > tab.current_page)) {
        behind = 1;
      }
    }
    const Rank rank{unrequested, behind, distance(page, tab.current_page)};
    // On equal ranks the later entry wins.
    if (!best || rank >= best_rank) {
      best = page;
      best_rank = rank;
    }
  }
  return best;
}

std::optional<std::uint64_t> thumbnail_victim(const panes::DocTab& tab) {
  std::optional<std::uint64_t> best;
  std::uint64_t best_distance = 0;
  for (const auto& [page, image] : tab.image_cache.thumbnails) {
    const std::uint64_t d = distance(page, tab.current_page);
    if (!best || d >= best_distance) {
      best = page;
      best_distance = d;
    }
  }
  return best;
}

// After a fresh image of `page`: the records of other tools that waited for
// it are released by those tools when they exist; the cache's own waits end
// here.
void release_waiting_records(PageImageCache& cache, std::uint64_t page) {
  cache.first_seen.erase(page);
}

}  // namespace

void gray_pixels(std::vector<std::uint32_t>& pixels) { grayscale_pixels(std::span<std::uint32_t>(pixels)); }

std::string page_texture_name(std::uint64_t document_id, std::uint64_t page) {
  return "page-" + std::to_string(document_id) + "-" + std::to_string(page);
}
std::string thumbnail_texture_name(std::uint64_t document_id, std::uint64_t page) {
  return "thumb-" + std::to_string(document_id) + "-" + std::to_string(page);
}
std::string grid_texture_name(std::uint64_t document_id, std::uint64_t page) {
  return "grid-" + std::to_string(document_id) + "-" + std::to_string(page);
}
std::string print_texture_name(std::uint64_t document_id, std::uint64_t page) {
  return "print-" + std::to_string(document_id) + "-" + std::to_string(page);
}
std::string tile_texture_name(std::uint64_t document_id, std::uint64_t page, std::uint32_t x,
                              std::uint32_t y) {
  return "tile-" + std::to_string(document_id) + "-" + std::to_string(page) + "-" +
         std::to_string(x) + "-" + std::to_string(y);
}

std::uint64_t page_cache_budget(const PageImageCache& cache, std::uint64_t extra_bytes, bool skip,
                                std::uint64_t skip_page) {
  std::uint64_t largest = extra_bytes;
  if (!cache.visible_pages.empty()) {
    for (const auto& [page, image] : cache.pages) {
      if (skip && page == skip_page) continue;
      if (!cache.visible_pages.contains(page)) continue;
      largest = std::max(largest, image.texture.bytes());
    }
  }
  if (largest >= (std::uint64_t{1} << 61)) return kMaxPageBudget;
  return std::clamp(largest * 8, kMinPageBudget, kMaxPageBudget);
}

bool PageImageCache::page_is_stale(std::uint64_t page) const {
  if (auto it = pages.find(page); it != pages.end() && it->second.key == kStaleKey) return true;
  return tile_of_page_is_stale(*this, page);
}

CacheCounters PageImageCache::counters() const {
  CacheCounters c;
  c.thumbnail_count = thumbnails.size();
  for (const auto& [page, image] : thumbnails) {
    c.thumbnail_bytes = add_saturating(c.thumbnail_bytes, image.texture.bytes());
  }
  c.page_count = pages.size();
  for (const auto& [page, image] : pages) {
    c.page_bytes = add_saturating(c.page_bytes, image.texture.bytes());
  }
  c.tile_count = tiles.size();
  for (const auto& [key, texture] : tiles) {
    c.tile_bytes = add_saturating(c.tile_bytes, texture.bytes());
  }
  c.thumbnail_demand = thumbnail_wants.size();
  c.pending_requests = sent.size();
  c.cut_pages = cut_pages.size();
  return c;
}

std::uint64_t PageImageCache::insert(panes::DocTab& tab, toolkit::Context& context,
                                     render::RenderResult result,
                                     std::span<const render::PageInfo> pages) {
  PageImageCache& cache = tab.image_cache;
  const render::RenderRequest& request = result.request;
  const bool wanted = std::any_of(cache.sent.begin(), cache.sent.end(),
                                  [&](const auto& r) { return same_request(r, request); });
  if (!wanted) return 0;
  context.request_repaint();
  const std::uint64_t page = request.page;
  if (result_is_cut(result)) cache.cut_pages.insert(page);

  if (is_text_request(request)) {
    if (result.text) {
      cache.page_texts[page] = result.text;
      update_find_for_page(tab, page, result.text.get(), pages);
    } else {
      log::warn(kTarget, "page " + std::to_string(page + 1) + " text: " + result.error.value_or(""));
      cache.text_failed.insert(page);
      update_find_for_page(tab, page, nullptr, pages);
    }
    return 0;
  }
  if (result.error) {
    log::warn(kTarget, "page " + std::to_string(page + 1) + ": " + *result.error);
    cache.failed_pages[page] = *result.error;
    return 0;
  }
  const std::uint32_t max_side = context.max_texture_side();
  if (result.width == 0 || result.height == 0 || result.width > max_side ||
      result.height > max_side) {
    return 0;
  }
  if (result.elapsed_ms >= kSlowRenderMs) cache.slow_pages.insert(page);
  const std::uint64_t bytes = image_bytes(result.width, result.height);
  if (bytes == kMaxBytes || result.pixels.size() != std::uint64_t{result.width} * result.height) {
    return 0;
  }
  const std::uint64_t key = render_key(request);
  const bool visible = !is_thumbnail_key(key) && cache.visible_pages.contains(page);
  const std::uint64_t document = tab.document_id;

  const auto upload = [&](std::string name) {
    return context.load_texture(std::move(name), result.width, result.height, result.pixels);
  };

  if (request.tile && !is_unbudgeted_key(key)) {
    const TileKey tile_key{page, key, request.tile->x, request.tile->y};
    cache.tiles.erase(tile_key);
    std::uint64_t sum = 0;
    for (const auto& [k, texture] : cache.tiles) sum = add_saturating(sum, texture.bytes());
    const std::uint64_t room = sum >= kHiddenTileBudget ? 0 : kHiddenTileBudget - sum;
    if (!visible && bytes > room) return 0;
    auto texture = upload(tile_texture_name(document, page, tile_key.x, tile_key.y));
    if (!texture) return 0;
    cache.tiles[tile_key] = std::move(*texture);
    cache.stale_tiles.erase(tile_key);
    release_waiting_records(cache, page);
    return bytes;
  }

  if (!is_unbudgeted_key(key)) {
    const bool thumbnail = is_thumbnail_key(key);
    auto& map = thumbnail ? cache.thumbnails : cache.pages;
    const std::uint64_t budget =
        thumbnail ? kThumbnailBudget : page_cache_budget(cache, visible ? bytes : 0, true, page);
    map.erase(page);
    std::uint64_t sum = map_bytes_except(map, std::nullopt);
    while (add_saturating(sum, bytes) > budget) {
      const auto victim = thumbnail ? thumbnail_victim(tab) : page_victim(tab);
      if (!victim) break;
      auto it = map.find(*victim);
      sum -= std::min(sum, it->second.texture.bytes());
      map.erase(it);
    }
    const std::uint64_t room = sum >= budget ? 0 : budget - sum;
    if (bytes > room && !visible) return 0;
    auto texture = upload(thumbnail ? thumbnail_texture_name(document, page)
                                    : page_texture_name(document, page));
    if (!texture) return 0;
    map[page] = CachedImage{std::move(*texture), key};
    if (thumbnail) {
      cache.stale_thumbnails.erase(page);
    } else {
      cache.awaiting_fresh.erase(page);
      release_waiting_records(cache, page);
    }
    return bytes;
  }

  if (is_grid_key(key)) {
    auto texture = upload(grid_texture_name(document, page));
    if (!texture) return 0;
    cache.grid_images[page] = GridImage{result.width, std::move(*texture)};
    return bytes;
  }
  if ((key & kPrintGrayBit) != 0) gray_pixels(result.pixels);
  auto texture = upload(print_texture_name(document, page));
  if (!texture) return 0;
  cache.print_previews[page] = CachedImage{std::move(*texture), key};
  return bytes;
}

}  // namespace pdfdrell::ui::canvas

namespace pdfdrell::ui::panes {

using canvas::kStaleKey;

void DocTab::invalidate_caches() {
  canvas::PageImageCache& cache = image_cache;
  for (auto& [page, image] : cache.pages) image.key = kStaleKey;
  for (const auto& [page, image] : cache.thumbnails) cache.stale_thumbnails.insert(page);
  for (auto& [page, image] : cache.print_previews) image.key = kStaleKey;
  cache.grid_images.clear();
  cache.tiles.clear();
  cache.stale_tiles.clear();
  cache.page_texts.clear();
  cache.text_failed.clear();
  cache.failed_pages.clear();
  cache.cut_pages.clear();
  cache.slow_pages.clear();
  cache.awaiting_fresh.clear();
  cache.first_seen.clear();
  cache.sent.clear();
  text_selection.reset();
  if (find && find->active()) {
    find->matches.clear();
    find->current.reset();
  }
}

void DocTab::release_view_caches() {
  canvas::PageImageCache& cache = image_cache;
  cache.reset_requested = false;
  cache.thumbnail_wants.clear();
  cache.frame_render_requests.clear();
  cache.visible_pages.clear();
  cache.pages.clear();
  cache.tiles.clear();
  cache.thumbnails.clear();
  cache.grid_images.clear();
  cache.print_previews.clear();
  cache.stale_thumbnails.clear();
  cache.stale_tiles.clear();
  cache.awaiting_fresh.clear();
  cache.sent.clear();
  cache.merged = false;
}

void DocTab::mark_page_stale(std::uint64_t page) {
  canvas::PageImageCache& cache = image_cache;
  if (auto it = cache.pages.find(page); it != cache.pages.end()) it->second.key = kStaleKey;
  if (auto it = cache.print_previews.find(page); it != cache.print_previews.end()) {
    it->second.key = kStaleKey;
  }
  if (cache.thumbnails.contains(page)) cache.stale_thumbnails.insert(page);
  for (const auto& [key, texture] : cache.tiles) {
    if (key.page == page) cache.stale_tiles.insert(key);
  }
}

}  // namespace pdfdrell::ui::panes
