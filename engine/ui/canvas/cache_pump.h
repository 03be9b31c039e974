// Once per frame, between the document views and the render workers: what
// the views asked for in the last frame becomes one request list per
// document, submitted when it changed, and a bounded number of finished
// renders become textures.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/render/geometry.h"
#include "engine/render/pool.h"
#include "engine/render/request.h"
#include "engine/ui/toolkit/context.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

inline constexpr std::size_t kResultsPerFrame = 8;
inline constexpr std::uint64_t kPixelBytesPerFrame = 0xffffff;  // stop once past this
inline constexpr auto kTakeTimePerFrame = std::chrono::milliseconds(4);
inline constexpr auto kOutstandingRepaint = std::chrono::milliseconds(30);
inline constexpr std::size_t kRetainedPages = 24;
inline constexpr std::size_t kKeptTexts = 24;

// The render workers of one document as the pump uses them.
class RenderWorkers {
 public:
  virtual ~RenderWorkers() = default;
  // The whole wanted list, most urgent first; an empty list withdraws all.
  virtual void submit(std::vector<render::RenderRequest> batch) = 0;
  virtual std::optional<render::RenderResult> poll() = 0;
  // Renders inside poll, without worker threads.
  virtual bool is_inline() const = 0;
};

// A document's RenderPool behind the interface.
class PoolWorkers final : public RenderWorkers {
 public:
  explicit PoolWorkers(render::RenderPool& pool) : pool_(&pool) {}
  void submit(std::vector<render::RenderRequest> batch) override { pool_->submit(std::move(batch)); }
  std::optional<render::RenderResult> poll() override { return pool_->poll(); }
  bool is_inline() const override { return pool_->is_inline(); }

 private:
  render::RenderPool* pool_;
};

// An open document: its workers and its pages.
struct PumpDocument {
  std::uint64_t document_id = 0;
  RenderWorkers* workers = nullptr;
  std::span<const render::PageInfo> pages;
};

// The one-shot channel of a text-copy job: the worker leaves the text to
// copy and lets go of its end; the frame polls it without waiting.
struct CopyChannel {
  std::mutex mutex;  // guards text
  std::optional<std::string> text;
};
// A copy of text being prepared in the background, for the tab that asked.
struct CopyJob {
  std::shared_ptr<CopyChannel> channel;
  std::shared_ptr<std::atomic<bool>> cancel;
  std::uint64_t tab_uid = 0;
};
inline constexpr auto kCopyJobRepaint = std::chrono::milliseconds(50);

// What the pump reads of the application object for one frame.
struct PumpFrame {
  std::span<panes::DocTab> tabs;
  std::optional<std::size_t> active_tab;
  bool second_pane_shown = false;
  bool full_screen = false;
  // The compare view when it is shown: the document ids of its two sides.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> compare_documents;
  // The open documents; a tab whose document is not here is skipped.
  std::vector<PumpDocument> documents;
  // How long results may be taken in one frame (tests without a window use
  // a longer time so that counts do not depend on the machine's speed).
  std::chrono::steady_clock::duration take_time = kTakeTimePerFrame;
  // The pending text-copy job, finished or given up by the pump.
  std::optional<CopyJob>* copy_job = nullptr;
  // This frame already put something on the clipboard.
  bool clipboard_command_pending = false;
  // Out: the text the finished job asks to copy.
  std::optional<std::string> copy_text;
};

// The visible tabs of the frame, in order: pane 0's (or the full-screen)
// tab, its compare partner, pane 1's tab.
std::vector<std::size_t> visible_tabs(const PumpFrame& frame);

void pump_page_cache(PumpFrame& frame, toolkit::Context& context);
// The pump's first step: a pending copy job is finished, given up when its
// tab is gone or the frame copied something else, or waited for.
void finish_copy_job(PumpFrame& frame, toolkit::Context& context);

// The requests wanted for the tab in this frame, in priority order; evicts
// what is no longer wanted. Takes the tab's frame_render_requests.
std::vector<render::RenderRequest> wanted_requests(panes::DocTab& tab,
                                                   std::span<const render::PageInfo> pages,
                                                   float device_scale);

// Takes finished results into the tab's cache within the per-frame limits.
// `pages` is the document's page list (for searches that follow arriving
// texts).
void drain_render_results(panes::DocTab& tab, toolkit::Context& context, RenderWorkers& workers,
                          std::span<const render::PageInfo> pages = {},
                          std::chrono::steady_clock::duration take_time = kTakeTimePerFrame);

// The size in pixels of a page image: max(1, ceil(side * scale - 0.01)) per
// side (1 when not finite).
std::pair<std::uint64_t, std::uint64_t> page_pixel_size(float width, float height, float scale);

}  // namespace pdfdrell::ui::canvas
