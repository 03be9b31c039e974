// The page images of one document tab: whole pages, tiles of pages shown at
// high zoom, thumbnails, organize-grid images and print previews as
// textures, with the page texts, the pages whose render failed and what the
// per-frame pump needs to decide what to ask the render workers for.
//
// A finished render becomes a texture only in PageImageCache::insert, on the
// UI thread. Textures are freed when they are dropped from their maps.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/render/geometry.h"
#include "engine/render/page_text.h"
#include "engine/render/request.h"
#include "engine/ui/canvas/render_key.h"
#include "engine/ui/toolkit/context.h"
#include "engine/ui/toolkit/textures.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

inline constexpr std::uint64_t kThumbnailBudget = 0x1800000;  // 24 MiB
inline constexpr std::uint64_t kHiddenTileBudget = 0x8000000;  // 128 MiB
inline constexpr std::uint64_t kMinPageBudget = 0x8000000;     // 128 MiB
inline constexpr std::uint64_t kMaxPageBudget = 0x18000000;    // 384 MiB
// A render that took this long marks its page slow.
inline constexpr std::uint32_t kSlowRenderMs = 500;

struct CachedImage {
  toolkit::Texture texture;
  std::uint64_t key = 0;  // render key, or kStaleKey
};

struct GridImage {
  std::uint32_t width = 0;  // image width in pixels
  toolkit::Texture texture;
};

struct TileKey {
  std::uint64_t page = 0;
  std::uint64_t key = 0;
  std::uint32_t x = 0, y = 0;
  friend auto operator<=>(const TileKey&, const TileKey&) = default;
};

// What the cache holds, by its own accounting (the control channel's
// `ui.state` report and the tests read these).
struct CacheCounters {
  std::uint64_t thumbnail_count = 0;
  std::uint64_t thumbnail_bytes = 0;
  std::uint64_t page_count = 0;
  std::uint64_t page_bytes = 0;
  std::uint64_t tile_count = 0;
  std::uint64_t tile_bytes = 0;
  std::uint64_t thumbnail_demand = 0;
  std::uint64_t pending_requests = 0;
  std::uint64_t cut_pages = 0;
};

struct PageImageCache {
  std::map<std::uint64_t, CachedImage> pages;
  std::map<std::uint64_t, CachedImage> thumbnails;
  std::map<TileKey, toolkit::Texture> tiles;
  std::map<std::uint64_t, GridImage> grid_images;
  std::map<std::uint64_t, CachedImage> print_previews;
  std::set<TileKey> stale_tiles;
  std::set<std::uint64_t> stale_thumbnails;
  std::map<std::uint64_t, std::string> failed_pages;
  std::map<std::uint64_t, std::shared_ptr<const render::PageText>> page_texts;
  std::set<std::uint64_t> text_failed;
  std::set<std::uint64_t> slow_pages;
  std::set<std::uint64_t> cut_pages;
  // Written by the canvas while it draws a frame.
  std::set<std::uint64_t> visible_pages;
  // The pages the wanted list of this frame asked for.
  std::set<std::uint64_t> requested_pages;
  // Thumbnails wanted this frame: true on screen, false only prefetched.
  std::map<std::uint64_t, bool> thumbnail_wants;
  // The images and texts wanted this frame, appended by the canvas, the
  // organize grid and the print dialog; the pump takes the list.
  std::vector<render::RenderRequest> frame_render_requests;
  // The list last submitted to the render pool; its length is the number of
  // outstanding requests.
  std::vector<render::RenderRequest> sent;
  bool merged = false;
  bool reset_requested = false;
  // Pages for which the canvas waits for a fresh whole-page image.
  std::set<std::uint64_t> awaiting_fresh;
  // When the canvas first showed a page without an image (seconds of the UI
  // clock); forgotten when an image of the page is stored.
  std::map<std::uint64_t, double> first_seen;

  // Stores one finished render of the tab's document; the bytes of the image
  // stored, or 0 when nothing was (texts, failures, results nobody wants).
  // `pages` (the session's page list) lets a search follow a match that
  // arrives with a page text.
  static std::uint64_t insert(panes::DocTab& tab, toolkit::Context& context,
                              render::RenderResult result,
                              std::span<const render::PageInfo> pages = {});

  // The page's whole image carries the stale key, or one of its tiles must
  // be drawn again.
  bool page_is_stale(std::uint64_t page) const;

  CacheCounters counters() const;
};

// The byte budget of the whole-page map.
std::uint64_t page_cache_budget(const PageImageCache& cache, std::uint64_t extra_bytes,
                                bool skip, std::uint64_t skip_page);

// Texture name of each kind, e.g. "page-{document}-{page}".
std::string page_texture_name(std::uint64_t document_id, std::uint64_t page);
std::string thumbnail_texture_name(std::uint64_t document_id, std::uint64_t page);
std::string grid_texture_name(std::uint64_t document_id, std::uint64_t page);
std::string print_texture_name(std::uint64_t document_id, std::uint64_t page);
std::string tile_texture_name(std::uint64_t document_id, std::uint64_t page, std::uint32_t x,
                              std::uint32_t y);

// Gray output of print previews: each premultiplied pixel's colour becomes
// its luma, alpha kept.
void gray_pixels(std::vector<std::uint32_t>& pixels);

}  // namespace pdfdrell::ui::canvas
