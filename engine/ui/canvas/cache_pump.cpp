#include "engine/ui/canvas/cache_pump.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>

#include "engine/ui/canvas/page_image_cache.h"
#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

using render::RenderRequest;
using Clock = std::chrono::steady_clock;

// Bounds the drain of a hidden document's pool: the pool keeps at most 32
// results, and the workers finish at most one job each after a withdrawal.
constexpr std::size_t kMaxDrainPolls = 1024;

std::uint64_t distance(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; }

bool same_list(const std::vector<RenderRequest>& a, const std::vector<RenderRequest>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same_request);
}

bool holds_request(const std::vector<RenderRequest>& list, const RenderRequest& r) {
  return std::any_of(list.begin(), list.end(), [&](const auto& x) { return same_request(x, r); });
}

PumpDocument* find_document(PumpFrame& frame, std::uint64_t id) {
  for (PumpDocument& d : frame.documents) {
    if (d.document_id == id && d.workers != nullptr) return &d;
  }
  return nullptr;
}

// The tab a pane shows: the active tab when it belongs to the pane, else the
// pane's most recently activated tab (the lower index on equal stamps).
std::optional<std::size_t> pane_tab(const PumpFrame& frame, std::uint8_t pane) {
  if (!frame.active_tab || *frame.active_tab >= frame.tabs.size()) return std::nullopt;
  if (frame.tabs[*frame.active_tab].pane == pane) return frame.active_tab;
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < frame.tabs.size(); ++i) {
    if (frame.tabs[i].pane != pane) continue;
    if (!best || frame.tabs[i].activation_stamp > frame.tabs[*best].activation_stamp) best = i;
  }
  return best;
}

void reset_for_reload(panes::DocTab& tab) {
  PageImageCache& cache = tab.image_cache;
  cache.reset_requested = false;
  cache.thumbnail_wants.clear();
  cache.frame_render_requests.clear();
  cache.visible_pages.clear();
  cache.sent.clear();
}

std::uint64_t page_bytes(std::span<const render::PageInfo> pages, std::uint64_t page, float scale) {
  const auto [w, h] = page_pixel_size(pages[page].width, pages[page].height, scale);
  return image_bytes(w, h);
}

std::uint64_t next_power_of_two(std::uint64_t n) {
  return std::bit_ceil(std::max<std::uint64_t>(n, 1));
}

// 7.4 and 7.5: keep the cached pages nearest the current page within the
// budget and the page count; drop the rest and the tiles nobody wants now.
void evict_unwanted(panes::DocTab& tab, std::set<std::uint64_t>& retained,
                    std::uint64_t& running_total, std::uint64_t budget,
                    const std::set<TileKey>& wanted_tiles,
                    const std::set<std::uint64_t>& keys_with_tiles) {
  PageImageCache& cache = tab.image_cache;
  std::vector<std::uint64_t> nearby;
  for (const auto& [page, image] : cache.pages) {
    if (!retained.contains(page)) nearby.push_back(page);
  }
  std::stable_sort(nearby.begin(), nearby.end(), [&](std::uint64_t a, std::uint64_t b) {
    return distance(a, tab.current_page) < distance(b, tab.current_page);
  });
  for (std::uint64_t page : nearby) {
    if (retained.size() >= kRetainedPages) break;
    const std::uint64_t total = add_saturating(running_total, cache.pages[page].texture.bytes());
    if (total > budget) continue;
    retained.insert(page);
    running_total = total;
  }
  std::erase_if(cache.pages, [&](const auto& entry) { return !retained.contains(entry.first); });
  std::erase_if(cache.tiles, [&](const auto& entry) {
    const TileKey& k = entry.first;
    return !wanted_tiles.contains(k) && keys_with_tiles.contains(k.key) &&
           !cache.visible_pages.contains(k.page);
  });
  std::erase_if(cache.stale_tiles, [&](const TileKey& k) { return !cache.tiles.contains(k); });
}

void trim_page_texts(panes::DocTab& tab) {
  PageImageCache& cache = tab.image_cache;
  if (cache.page_texts.size() <= kKeptTexts || (tab.find && tab.find->active())) return;
  std::set<std::uint64_t> keep(cache.visible_pages.begin(), cache.visible_pages.end());
  if (tab.text_selection) keep.insert(tab.text_selection->page);
  if (tab.find) {
    for (const FindMatch& m : tab.find->matches) keep.insert(m.page);
  }
  std::vector<std::uint64_t> others;
  for (const auto& [page, text] : cache.page_texts) {
    if (!keep.contains(page)) others.push_back(page);
  }
  std::stable_sort(others.begin(), others.end(), [&](std::uint64_t a, std::uint64_t b) {
    return distance(a, tab.current_page) < distance(b, tab.current_page);
  });
  for (std::size_t i = 0; i < others.size() && i < kKeptTexts; ++i) keep.insert(others[i]);
  std::erase_if(cache.page_texts, [&](const auto& entry) { return !keep.contains(entry.first); });
}

}  // namespace

std::pair<std::uint64_t, std::uint64_t> page_pixel_size(float width, float height, float scale) {
  const auto side = [&](float points) -> std::uint64_t {
    const float product = points * scale;
    if (!std::isfinite(product)) return 1;
    const double pixels = std::ceil(static_cast<double>(product) - 0.01);
    if (!(pixels >= 1)) return 1;
    // Far past any texture; the byte count saturates anyway.
    if (pixels >= 4294967296.0) return 4294967296ULL;
    return static_cast<std::uint64_t>(pixels);
  };
  return {side(width), side(height)};
}

std::vector<RenderRequest> wanted_requests(panes::DocTab& tab,
                                           std::span<const render::PageInfo> pages,
                                           float device_scale) {
  PageImageCache& cache = tab.image_cache;
  std::vector<RenderRequest> demands = std::exchange(cache.frame_render_requests, {});
  const std::uint64_t page_count = pages.size();
  const auto visible = [&](std::uint64_t page) { return cache.visible_pages.contains(page); };

  // 7.1
  std::uint64_t extra = 0;
  for (const RenderRequest& d : demands) {
    if (is_text_request(d) || d.tile || is_unbudgeted_key(render_key(d))) continue;
    if (d.page >= page_count || !visible(d.page)) continue;
    extra = std::max(extra, page_bytes(pages, d.page, d.scale));
  }
  const std::uint64_t budget = page_cache_budget(cache, extra, false, 0);

  // 7.2
  std::vector<RenderRequest> main;
  std::vector<RenderRequest> grid;
  std::uint64_t tile_total = 0;
  std::set<TileKey> wanted_tiles;
  std::set<std::uint64_t> keys_with_tiles;
  std::uint64_t page_total = 0;
  std::set<std::uint64_t> retained;
  for (const RenderRequest& d : demands) {
    if (is_text_request(d) || d.page >= page_count) continue;
    const std::uint64_t key = render_key(d);
    if (is_grid_key(key)) {
      grid.push_back(d);
    } else if (is_print_key(key)) {
      if (!cache.failed_pages.contains(d.page)) main.push_back(d);
    } else if (d.tile) {
      const std::uint64_t total = add_saturating(tile_total, image_bytes(d.tile->width, d.tile->height));
      if (!visible(d.page) && total > kHiddenTileBudget) continue;
      const TileKey tile_key{d.page, key, d.tile->x, d.tile->y};
      if (!wanted_tiles.insert(tile_key).second) continue;
      keys_with_tiles.insert(key);
      tile_total = total;
      if (!cache.tiles.contains(tile_key) || cache.stale_tiles.contains(tile_key)) main.push_back(d);
    } else {
      const std::uint64_t total = add_saturating(page_total, page_bytes(pages, d.page, d.scale));
      if (!visible(d.page) && (total > budget || retained.size() >= kRetainedPages)) continue;
      if (!retained.insert(d.page).second) continue;
      page_total = total;
      auto cached = cache.pages.find(d.page);
      if (cached == cache.pages.end() || cached->second.key != key) main.push_back(d);
    }
  }
  // 7.3
  cache.requested_pages = retained;
  // 7.4, 7.5
  evict_unwanted(tab, retained, page_total, budget, wanted_tiles, keys_with_tiles);
  // 7.6
  main.insert(main.end(), grid.begin(), grid.end());

  // 7.7 Visible pages first.
  const bool visible_pending = std::any_of(main.begin(), main.end(), [&](const RenderRequest& r) {
    return !is_text_request(r) && is_page_key(render_key(r)) && visible(r.page) &&
           !cache.failed_pages.contains(r.page);
  });
  if (visible_pending) {
    if (cache.thumbnail_wants.empty()) {
      cache.thumbnails.clear();
      cache.stale_thumbnails.clear();
    }
    return main;
  }

  // 7.8 Thumbnails.
  std::vector<std::pair<std::uint64_t, bool>> wants(cache.thumbnail_wants.begin(),
                                                    cache.thumbnail_wants.end());
  std::stable_sort(wants.begin(), wants.end(), [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second;
    return a.first < b.first;
  });
  std::set<std::uint64_t> wanted_thumbnails;
  if (!wants.empty()) {
    const std::uint64_t n = wants.size();
    const double allowance =
        n == 1 ? double(kThumbnailBudget) : double(kThumbnailBudget) / double(next_power_of_two(n));
    float factor = std::isfinite(device_scale) ? std::clamp(device_scale, 0.25f, 4.0f) : 1.0f;
    factor = std::min(factor, static_cast<float>(std::sqrt(allowance / 307200.0) * 0.98));
    std::uint64_t thumb_total = 0;
    for (const auto& [page, on_screen] : wants) {
      if (page >= page_count) continue;
      const float w = pages[page].width, h = pages[page].height;
      const float scale = std::min(240.0f / std::max(w, 1.0f), 320.0f / std::max(h, 1.0f)) * factor;
      const std::uint64_t total = add_saturating(thumb_total, page_bytes(pages, page, scale));
      if (total > kThumbnailBudget) continue;
      if (cache.failed_pages.contains(page)) continue;
      thumb_total = total;
      wanted_thumbnails.insert(page);
      RenderRequest r;
      r.page = page;
      r.render_options = thumbnail_render_key(scale);
      r.scale = scale;
      r.option_flag = 1;
      auto cached = cache.thumbnails.find(page);
      if (cached == cache.thumbnails.end() || cached->second.key != r.render_options ||
          cache.stale_thumbnails.contains(page)) {
        main.push_back(r);
      }
    }
  }
  std::erase_if(cache.thumbnails,
                [&](const auto& entry) { return !wanted_thumbnails.contains(entry.first); });
  std::erase_if(cache.stale_thumbnails,
                [&](std::uint64_t page) { return !wanted_thumbnails.contains(page); });

  // 7.9, 7.10 Page texts.
  trim_page_texts(tab);
  for (const RenderRequest& d : demands) {
    if (!is_text_request(d) || d.page >= page_count) continue;
    main.push_back(d);
  }
  return main;
}

void drain_render_results(panes::DocTab& tab, toolkit::Context& context, RenderWorkers& workers,
                          std::span<const render::PageInfo> pages,
                          std::chrono::steady_clock::duration take_time) {
  const auto start = Clock::now();
  std::uint64_t stored = 0;
  const bool one_only = workers.is_inline();
  for (std::size_t taken = 0; taken < kResultsPerFrame; ++taken) {
    auto result = workers.poll();
    if (!result) return;
    stored = add_saturating(stored, PageImageCache::insert(tab, context, std::move(*result), pages));
    if (one_only || stored > kPixelBytesPerFrame || Clock::now() - start >= take_time) return;
  }
}

std::vector<std::size_t> visible_tabs(const PumpFrame& frame) {
  std::vector<std::size_t> list;
  std::optional<std::size_t> first;
  if (frame.full_screen) {
    if (frame.active_tab && *frame.active_tab < frame.tabs.size()) first = frame.active_tab;
  } else {
    first = pane_tab(frame, 0);
  }
  if (first) {
    list.push_back(*first);
    if (frame.compare_documents &&
        frame.tabs[*first].document_id == frame.compare_documents->first) {
      for (std::size_t i = 0; i < frame.tabs.size(); ++i) {
        if (frame.tabs[i].document_id == frame.compare_documents->second) {
          if (i != *first) list.push_back(i);
          break;
        }
      }
    }
  }
  if (!frame.full_screen && frame.second_pane_shown) {
    if (auto second = pane_tab(frame, 1);
        second && std::find(list.begin(), list.end(), *second) == list.end()) {
      list.push_back(*second);
    }
  }
  return list;
}

void finish_copy_job(PumpFrame& frame, toolkit::Context& context) {
  if (frame.copy_job == nullptr || !*frame.copy_job) return;
  CopyJob& job = **frame.copy_job;
  const auto end_job = [&] {
    if (job.cancel) job.cancel->store(true);
    frame.copy_job->reset();  // drops the channel
  };
  const bool tab_open = std::any_of(frame.tabs.begin(), frame.tabs.end(),
                                    [&](const panes::DocTab& tab) { return tab.uid == job.tab_uid; });
  if (frame.clipboard_command_pending || frame.tabs.empty() || !tab_open || !job.channel) {
    end_job();
    return;
  }
  std::optional<std::string> text;
  {
    std::lock_guard lock(job.channel->mutex);
    text = std::exchange(job.channel->text, std::nullopt);
  }
  if (text) {
    end_job();
    if (!text->empty()) frame.copy_text = std::move(*text);
    return;
  }
  // The worker let go of its end without a text.
  if (job.channel.use_count() == 1) {
    end_job();
    return;
  }
  context.request_repaint_after(kCopyJobRepaint);
}

void pump_page_cache(PumpFrame& frame, toolkit::Context& context) {
  finish_copy_job(frame, context);
  const std::vector<std::size_t> visible = visible_tabs(frame);
  std::set<std::uint64_t> visible_documents;
  for (std::size_t i : visible) visible_documents.insert(frame.tabs[i].document_id);

  // Hidden tabs.
  for (std::size_t i = 0; i < frame.tabs.size(); ++i) {
    if (std::find(visible.begin(), visible.end(), i) != visible.end()) continue;
    panes::DocTab& tab = frame.tabs[i];
    if (visible_documents.contains(tab.document_id)) {
      tab.release_view_caches();
      continue;
    }
    PumpDocument* document = find_document(frame, tab.document_id);
    if (document == nullptr) continue;
    const bool had_requests = !tab.image_cache.sent.empty();
    tab.release_view_caches();
    if (had_requests) document->workers->submit({});
    if (!document->workers->is_inline()) {
      for (std::size_t n = 0; n < kMaxDrainPolls && document->workers->poll(); ++n) {
      }
    }
  }

  const float device_scale = context.window().pixels_per_point;
  std::set<std::uint64_t> handled;
  for (std::size_t first : visible) {
    const std::uint64_t id = frame.tabs[first].document_id;
    if (!handled.insert(id).second) continue;
    PumpDocument* document = find_document(frame, id);
    if (document == nullptr) continue;
    RenderWorkers& workers = *document->workers;
    std::vector<panes::DocTab*> group;
    for (std::size_t i : visible) {
      if (frame.tabs[i].document_id == id) group.push_back(&frame.tabs[i]);
    }

    if (group.size() == 1) {
      panes::DocTab& tab = *group.front();
      PageImageCache& cache = tab.image_cache;
      if (cache.reset_requested) {
        reset_for_reload(tab);
        workers.submit({});
        context.request_repaint();
        continue;
      }
      std::vector<RenderRequest> wanted = wanted_requests(tab, document->pages, device_scale);
      if (same_list(wanted, cache.sent)) {
        if (cache.merged) {
          cache.merged = false;
          workers.submit(std::move(wanted));
        }
      } else {
        cache.sent = wanted;
        workers.submit(std::move(wanted));
      }
      drain_render_results(tab, context, workers, document->pages, frame.take_time);
      if (!cache.sent.empty()) context.request_repaint_after(kOutstandingRepaint);
      continue;
    }

    if (std::any_of(group.begin(), group.end(),
                    [](panes::DocTab* t) { return t->image_cache.reset_requested; })) {
      for (panes::DocTab* t : group) reset_for_reload(*t);
      workers.submit({});
      context.request_repaint();
      continue;
    }
    std::vector<RenderRequest> merged;
    bool changed = false;
    for (panes::DocTab* t : group) {
      std::vector<RenderRequest> wanted = wanted_requests(*t, document->pages, device_scale);
      if (!(t->image_cache.merged && same_list(wanted, t->image_cache.sent))) changed = true;
      for (const RenderRequest& r : wanted) {
        if (!holds_request(merged, r)) merged.push_back(r);
      }
      t->image_cache.sent = std::move(wanted);
      t->image_cache.merged = true;
    }
    if (changed) workers.submit(std::move(merged));

    const auto start = Clock::now();
    std::uint64_t stored = 0;
    const std::size_t polls = workers.is_inline() ? 1 : kResultsPerFrame;
    for (std::size_t n = 0; n < polls; ++n) {
      auto result = workers.poll();
      if (!result) break;
      std::vector<panes::DocTab*> takers;
      for (panes::DocTab* t : group) {
        if (holds_request(t->image_cache.sent, result->request)) takers.push_back(t);
      }
      for (std::size_t k = 0; k < takers.size(); ++k) {
        render::RenderResult copy = k + 1 < takers.size() ? *result : std::move(*result);
        stored = add_saturating(stored, PageImageCache::insert(*takers[k], context, std::move(copy),
                                                               document->pages));
      }
      if (stored > kPixelBytesPerFrame || Clock::now() - start >= frame.take_time) break;
    }
    if (std::any_of(group.begin(), group.end(),
                    [](panes::DocTab* t) { return !t->image_cache.sent.empty(); })) {
      context.request_repaint_after(kOutstandingRepaint);
    }
  }
}

}  // namespace pdfdrell::ui::canvas
