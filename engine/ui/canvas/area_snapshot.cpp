#include "engine/ui/canvas/area_snapshot.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include "engine/engine/picture_decode.h"
#include "engine/engine/session.h"
#include "engine/render/render_document.h"
#include "engine/ui/canvas/page_transforms.h"
#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {

float area_render_scale(const AreaRect& area, float zoom, std::optional<float> pixels_per_point) {
  const double p = pixels_per_point && std::isfinite(*pixels_per_point) && *pixels_per_point > 0
                       ? *pixels_per_point
                       : 2.0;
  const double z = std::isfinite(zoom) && zoom > 0 ? zoom : 1.0;
  double longest = 1;
  if (std::isfinite(area.width())) longest = std::max(longest, double(area.width()));
  if (std::isfinite(area.height())) longest = std::max(longest, double(area.height()));
  const double scale = std::max(0.01, std::min(4095.0 / longest, std::max(z * 4.0 / 3.0 * p, 300.0 / 72.0)));
  return static_cast<float>(scale);
}

Expected<render::TileRect, std::string> area_pixel_tile(const AreaRect& area, float scale) {
  const auto start = [&](float v) {
    const double s = std::floor(double(v) * scale);
    return std::isfinite(s) ? std::clamp(s, 0.0, 4294967295.0) : 0.0;
  };
  const auto length = [&](float v) {
    const double s = std::ceil(double(v) * scale);
    return std::isfinite(s) ? std::clamp(s, 1.0, 4294967295.0) : 1.0;
  };
  const double width = length(area.width()), height = length(area.height());
  if (width * height > kMaxAreaPixels) return make_unexpected(std::string(kAreaTooLarge));
  return render::TileRect{static_cast<std::uint32_t>(start(area.left)), static_cast<std::uint32_t>(start(area.top)),
                          static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

AreaRect page_rect_to_area(const render::PageInfo& page, const std::array<float, 4>& rect) {
  const PagePlacement placement{{0, 0, page.width, page.height}, page.width, page.height, 0};
  const SurfaceRect r = map_page_rect(placement, std::span<const render::PageInfo>(&page, 1), 0, rect[0],
                                      rect[1], rect[2], rect[3]);
  return {r.x0, r.y0, r.x1, r.y1};
}

namespace {

// Stops a render on the calling thread once the time limit has passed.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::steady_clock::duration limit)
      : thread_([this, limit] {
          std::unique_lock lock(mutex_);
          if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
            fired_ = true;
            stop_.request_stop();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }
  std::stop_token token() const { return stop_.get_token(); }
  bool fired() {
    std::lock_guard lock(mutex_);
    return fired_;
  }

 private:
  std::stop_source stop_;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  bool fired_ = false;
  std::thread thread_;
};

std::string time_limit_text(std::uint64_t page, std::chrono::steady_clock::duration limit) {
  const double seconds = std::chrono::duration<double>(limit).count();
  const long long shown = std::max<long long>(1, std::llround(seconds));
  return "page " + std::to_string(page + 1) + " took longer than " + std::to_string(shown) +
         " s and was skipped; the page may be damaged or extremely complex";
}

}  // namespace

Expected<AreaImage, std::string> render_page_area(const engine::Session* session, float zoom,
                                                  std::optional<float> pixels_per_point,
                                                  std::uint64_t page, const AreaRect& area,
                                                  std::chrono::steady_clock::duration time_limit) {
  if (session == nullptr) return make_unexpected(std::string(kNoDocument));
  const float scale = area_render_scale(area, zoom, pixels_per_point);
  auto tile = area_pixel_tile(area, scale);
  if (!tile) return make_unexpected(tile.error());
  const render::RenderSource source = session->render_source();
  render::RenderDocument document = render::RenderDocument::open(source.bytes, source.options);
  render::RenderRequest request;
  request.page = page;
  request.scale = scale;
  request.tile = *tile;
  request.option_flag = 1;
  render::RenderResult result;
  bool timed_out = false;
  {
    Watchdog watchdog(time_limit);
    result = document.render_page(request, watchdog.token());
    timed_out = watchdog.fired();
  }
  if (result.error) return make_unexpected(timed_out ? time_limit_text(page, time_limit) : *result.error);
  if (result.pixels.size() != std::uint64_t{result.width} * result.height) {
    return make_unexpected(std::string("the render gave no image"));
  }
  return AreaImage{result.width, result.height, std::move(result.pixels)};
}

Expected<ByteVector, std::string> pixmap_to_png(std::uint32_t width, std::uint32_t height,
                                                std::span<const std::uint32_t> pixels) {
  if (width == 0 || height == 0 || pixels.size() != std::uint64_t{width} * height) {
    return make_unexpected(std::string("the image is empty"));
  }
  ByteVector rgba(pixels.size() * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t px = pixels[i];
    const std::uint32_t a = px >> 24;
    const auto straight = [&](std::uint32_t c) -> std::uint8_t {
      if (a == 0) return 0;
      return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
    };
    rgba[i * 4] = straight(px & 0xff);
    rgba[i * 4 + 1] = straight((px >> 8) & 0xff);
    rgba[i * 4 + 2] = straight((px >> 16) & 0xff);
    rgba[i * 4 + 3] = static_cast<std::uint8_t>(a);
  }
  auto png = engine::encode_png(rgba, width, height);
  if (!png) return make_unexpected(std::string(png.error().text()));
  return std::move(*png);
}

std::string snapshot_image_name(std::string_view name) {
  const auto strip = [&](std::string_view suffix) {
    while (name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix) {
      name.remove_suffix(suffix.size());
    }
  };
  strip(".pdf");
  strip(".PDF");
  return std::string(name) + " area.png";
}

std::array<double, 4> print_area_of(const std::array<float, 4>& rect, double page_height) {
  const double x0 = rect[0], y0 = rect[1];
  const double x1 = std::isnan(rect[2]) ? x0 : rect[2];
  const double y1 = std::isnan(rect[3]) ? y0 : rect[3];
  return {std::min(x0, x1), page_height - std::max(y0, y1), std::max(x0, x1),
          page_height - std::min(y0, y1)};
}

void handle_finished_drag(panes::DocTab& tab, std::uint8_t tool, SnapshotHost* host) {
  const std::optional<FinishedDrag> drag = std::exchange(tab.snapshot.finished_drag, std::nullopt);
  if (!drag) return;
  if (tool == kSnapshotTool) {
    const auto& r = drag->page_rect;
    // Comparisons written so that NaN sides count as too small.
    if (!(std::fabs(r[2] - r[0]) >= 2.0f) || !(std::fabs(r[3] - r[1]) >= 2.0f)) return;
    if (host == nullptr || !host->check_copy_allowed(tab.document_id)) return;
    auto copied = host->copy_area_snapshot(tab, drag->page, r);
    if (copied) {
      tab.snapshot.last_area = SnapshotArea{drag->page, r};
      host->show_notice("The selected area has been copied ({w} × {h} pixels)",
                        {{"w", std::to_string((*copied)[0])}, {"h", std::to_string((*copied)[1])}});
    } else {
      host->show_notice("Couldn't take the snapshot: {e}", {{"e", copied.error()}});
    }
  } else if (tool == kMarqueeZoomTool) {
    const auto& s = drag->screen;
    const float width = s[2] - s[0], height = s[3] - s[1];
    if (!(width >= 6.0f) || !(height >= 6.0f)) {
      tab.zoom_at_point(std::min(tab.zoom * 1.5f, 64.0f), (s[0] + s[2]) / 2, (s[1] + s[3]) / 2);
    } else {
      tab.zoom_to_rect(SurfaceRect{s[0], s[1], s[2], s[3]});
    }
  }
}

void forget_snapshot_areas(std::span<panes::DocTab> tabs, std::uint8_t tool_after_frame) {
  if (tool_after_frame == kSnapshotTool) return;
  for (panes::DocTab& tab : tabs) tab.snapshot.last_area.reset();
}

void handle_snapshot_area_request(panes::DocTab& tab, SnapshotHost& host) {
  const std::uint8_t request = std::exchange(tab.snapshot.request, kNoSnapshotRequest);
  if (request == kNoSnapshotRequest || !tab.snapshot.last_area) return;
  const SnapshotArea area = *tab.snapshot.last_area;
  const engine::Session* session = host.session_of(tab);
  if (request == kPrintSnapshotArea) {
    if (session == nullptr || area.page >= session->pages().size()) return;
    const double height = session->pages()[area.page].height;
    host.open_print_dialog_with_area(area.page, print_area_of(area.rect, height));
    return;
  }
  if (request != kSaveSnapshotArea) return;
  Expected<ByteVector, std::string> png = make_unexpected(std::string());
  const SnapshotPixels* last = host.last_snapshot_pixels();
  const auto same = [&](float a, float b) { return a == b && !std::isnan(a); };
  if (last != nullptr && last->document == tab.document_id && last->page == area.page &&
      same(last->rect[0], area.rect[0]) && same(last->rect[1], area.rect[1]) &&
      same(last->rect[2], area.rect[2]) && same(last->rect[3], area.rect[3])) {
    png = pixmap_to_png(last->image.width, last->image.height, last->image.pixels);
  } else {
    auto image = host.render_area(tab, area.page, area.rect);
    if (!image) {
      host.show_notice("Couldn't save the image: {e}", {{"e", image.error()}});
      return;
    }
    png = pixmap_to_png(image->width, image->height, image->pixels);
  }
  if (!png) {
    host.show_notice("Couldn't save the image: {e}", {{"e", png.error()}});
    return;
  }
  if (const auto preset = host.preset_output_path()) {
    host.save_bytes(*preset, std::move(*png));
    return;
  }
  const std::string name = session != nullptr ? session->display_name() : std::string();
  host.save_dialog("Save as image", snapshot_image_name(name), std::move(*png));
}

Expected<SnapshotOutcome, std::string> snapshot_area(const engine::Session* session,
                                                     const panes::DocTab& tab, float pixels_per_point,
                                                     std::uint64_t page,
                                                     const std::array<float, 4>& rect) {
  if (session == nullptr) return make_unexpected(std::string(kNoDocument));
  if (page >= session->pages().size()) return make_unexpected(std::string("the page does not exist"));
  const AreaRect area = page_rect_to_area(session->pages()[page], rect);
  auto image = render_page_area(session, tab.zoom, pixels_per_point, page, area);
  if (!image) return make_unexpected(image.error());
  SnapshotOutcome out;
  out.size = {image->width, image->height};
  out.pixels = SnapshotPixels{tab.document_id, page, rect, std::move(*image)};
  return out;
}

}  // namespace pdfdrell::ui::canvas
