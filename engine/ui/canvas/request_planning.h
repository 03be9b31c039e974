// Which page images and page texts a tab asks its render workers for in one
// frame: the render scale of the frame with its settle window, the painter's
// wishes widened by the pages the user is about to reach, ordered, thinned
// while the view moves, and turned into render requests.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "engine/render/request.h"
#include "engine/ui/canvas/page_layout.h"
#include "engine/ui/canvas/render_key.h"

namespace pdfdrell::ui::canvas {

// The scale of a whole-page or tile key (16.16 fixed point).
inline double key_scale(std::uint64_t key) { return static_cast<double>(key) / 65536.0; }

enum class WantedKind : std::uint32_t { WholePage = 0, Tile = 1 };

// One image the page painter would like to draw this frame.
struct WantedImage {
  std::uint64_t page = 0;
  std::uint64_t key = 0;
  float scale = 0;
  WantedKind kind = WantedKind::WholePage;
  std::uint32_t x = 0, y = 0, width = 0, height = 0;  // tiles only
  friend bool operator==(const WantedImage&, const WantedImage&) = default;
};

// The whole-page limits of the GPU: one texture holds at most min(side, 4096)
// pixels; a larger page is drawn at min(side, 2048) over its longer side.
struct TextureLimits {
  float max_side = 16384;
  float whole_page_limit() const;
  float capped_side() const;
};

// Pixels per PDF point of the frame: zoom x 4/3 x pixels per point.
float frame_render_scale(float zoom, float pixels_per_point);

// What a tab keeps between frames for the render scale.
struct RenderScaleState {
  std::uint64_t render_scale_key = 0;
  float last_render_scale = 0;
  double zoom_settle_until = 0;
};

struct FrameScale {
  float scale = 0;
  std::uint64_t key = 0;
  bool changed = false;  // a settle window opened; repaint after 0.38 s
};
FrameScale set_frame_render_scale(RenderScaleState& state, float zoom, float pixels_per_point,
                                  double now);

// What the planning reads of the tab's page-image cache.
class PlanningCache {
 public:
  virtual ~PlanningCache() = default;
  virtual std::optional<std::uint64_t> page_image_key(std::uint64_t page) const = 0;
  virtual bool has_render_error(std::uint64_t page) const = 0;
  virtual bool has_any_tile(std::uint64_t page) const = 0;
  virtual bool has_text_or_pending(std::uint64_t page) const = 0;
  virtual bool is_slow(std::uint64_t page) const = 0;
  virtual bool any_slow() const = 0;
};

// The wish for a page's whole image, with the capped scale for pages too
// large for one texture.
WantedImage whole_page_wish(std::uint64_t page, PageSize size, float scale, std::uint64_t key,
                            const TextureLimits& limits, const PlanningCache& cache);

struct PlanInput {
  std::span<const WantedImage> wishes;           // the painter's, in call order
  std::span<const std::uint64_t> visible_pages;  // the painter's order
  std::span<const std::uint64_t> candidates;     // pages handed to the presenter
  std::span<const PageSize> pages;
  std::uint64_t current_page = 0;
  bool continuous = true;
  bool two_page = false;
  bool cover_page = false;
  std::int8_t scroll_direction = 0;  // +1 down the document, -1 up
  float scale = 1;
  std::uint64_t key = 0;
  TextureLimits limits;
  double now = 0;
  double zoom_settle_until = 0;
  double scroll_settle_until = 0;
  bool hand_tool = false;
  bool search_active = false;  // a find query that is not blank
};

// Steps before the requests: prefetch and order.
std::vector<WantedImage> order_wishes(const PlanInput& in, const PlanningCache& cache);

// The frame's requests, images first in wish order, then page texts.
std::vector<render::RenderRequest> build_render_requests(const PlanInput& in,
                                                         std::span<const WantedImage> ordered,
                                                         const PlanningCache& cache);

// A cached tile as the thinning sees it.
struct TileEntry {
  std::uint64_t page = 0;
  std::uint64_t key = 0;
  std::uint32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;  // of its texture
  friend bool operator==(const TileEntry&, const TileEntry&) = default;
};
inline constexpr std::size_t kMaxOffScaleTiles = 64;
inline constexpr std::uint64_t kOffScaleTileBytes = 134217728;

// The tiles to free: those of pages more than 2 from the current one, those
// of earlier scales that no longer help, and the earlier-scale tiles past 64
// or 128 MiB, farthest in scale first.
std::vector<TileEntry> tiles_to_remove(std::span<const TileEntry> tiles,
                                       std::span<const WantedImage> wishes,
                                       std::span<const std::uint64_t> visible_pages,
                                       std::uint64_t current_page, float scale, std::uint64_t key);

}  // namespace pdfdrell::ui::canvas
