// Render workers that answer at once, a many-page document's page list and a
// stand-in for the document view that lays pages out, scrolls and asks for
// images, so the pump and the cache can be driven frame by frame.
#pragma once

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/geometry.h"
#include "engine/render/request.h"
#include "engine/ui/canvas/cache_pump.h"
#include "engine/ui/canvas/render_key.h"
#include "engine/ui/panes/doc_tab.h"
#include "tools/testing/pdf_builder.h"

namespace pdfdrell::ui::canvas::testing {

// Answers the wanted jobs in order, one image per job, sized from the page
// list and the request's scale.
class InstantWorkers final : public RenderWorkers {
 public:
  explicit InstantWorkers(std::vector<render::PageInfo> pages, bool inline_mode = false)
      : pages_(std::move(pages)), inline_(inline_mode) {}
  void submit(std::vector<render::RenderRequest> batch) override {
    ++submissions;
    last_batch = batch;
    queue_.assign(batch.begin(), batch.end());
  }
  std::optional<render::RenderResult> poll() override {
    if (queue_.empty()) return std::nullopt;
    render::RenderRequest r = queue_.front();
    queue_.pop_front();
    ++answered;
    render::RenderResult result;
    result.request = r;
    if (r.kind == render::RenderKind::Text) {
      result.text = std::make_shared<render::PageText>();
      return result;
    }
    std::uint64_t w = 0, h = 0;
    if (r.tile) {
      w = r.tile->width;
      h = r.tile->height;
    } else {
      std::tie(w, h) = page_pixel_size(pages_[r.page].width, pages_[r.page].height, r.scale);
    }
    result.width = static_cast<std::uint32_t>(w);
    result.height = static_cast<std::uint32_t>(h);
    result.pixels.resize(w * h);
    return result;
  }
  bool is_inline() const override { return inline_; }

  std::size_t submissions = 0;
  std::size_t answered = 0;
  std::vector<render::RenderRequest> last_batch;

 private:
  std::vector<render::PageInfo> pages_;
  bool inline_;
  std::deque<render::RenderRequest> queue_;
};

// A document of `count` pages: letter pages, every 7th turned by 90 degrees
// and every 13th twice as large.
inline std::string many_page_pdf(std::size_t count) {
  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (std::size_t i = 0; i < count; ++i) kids += std::to_string(3 + i) + " 0 R ";
  b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  for (std::size_t i = 0; i < count; ++i) {
    std::string page = "<< /Type /Page /Parent 2 0 R ";
    page += i % 13 == 12 ? "/MediaBox [0 0 1224 1584]" : "/MediaBox [0 0 612 792]";
    if (i % 7 == 6) page += " /Rotate 90";
    page += " >>";
    b.object(static_cast<std::uint32_t>(3 + i), page);
  }
  b.trailer("/Root 1 0 R");
  return b.build();
}

inline std::shared_ptr<const ByteVector> shared(const std::string& text) {
  return std::make_shared<const ByteVector>(text.begin(), text.end());
}

inline std::vector<render::PageInfo> page_list(const std::string& pdf) {
  auto parsed = render::parse_document_pages(shared(pdf), std::nullopt);
  if (!parsed) return {};
  return render::page_infos(parsed->pages);
}

// The document view's part, reduced: pages stacked in one column with 14
// points between them, a 800 x 600 view, whole pages asked for within 400
// points of the view, tiles for the visible part of pages too large for one
// texture.
struct ColumnView {
  std::vector<render::PageInfo> pages;
  float zoom = 1;
  float ppp = 1;
  float scroll = 0;  // top of the view in content points
  float view_height = 600;

  std::vector<float> tops;
  float content_height = 0;

  void layout() {
    tops.clear();
    float y = 0;
    for (const auto& p : pages) {
      tops.push_back(y);
      y += p.height * zoom * kPointsPerPdfUnit + 14;
    }
    content_height = y;
  }
  float page_height(std::size_t i) const { return pages[i].height * zoom * kPointsPerPdfUnit; }
  float page_width(std::size_t i) const { return pages[i].width * zoom * kPointsPerPdfUnit; }

  // Lays out, fills the tab as the painter would, and returns the visible pages.
  std::vector<std::uint64_t> draw(panes::DocTab& tab, float previous_scroll) {
    layout();
    scroll = std::clamp(scroll, 0.0f, std::max(0.0f, content_height - view_height));
    PageImageCache& cache = tab.image_cache;
    cache.visible_pages.clear();
    tab.page_placements.clear();
    tab.view_rect = {0, 0, 800, view_height};
    tab.scroll_direction = scroll > previous_scroll ? 1 : scroll < previous_scroll ? -1 : tab.scroll_direction;
    const float scale = zoom * kPointsPerPdfUnit * ppp;
    std::vector<std::uint64_t> visible;
    float best = -1;
    // Only pages near the view are looked at, as the painter's culling does.
    auto first = std::upper_bound(tops.begin(), tops.end(), scroll - 400 - 4000 * zoom);
    std::size_t start = first == tops.begin() ? 0 : static_cast<std::size_t>(first - tops.begin()) - 1;
    for (std::size_t i = start; i < pages.size(); ++i) {
      const float top = tops[i] - scroll;
      const float bottom = top + page_height(i);
      if (top > view_height + 400) break;
      if (bottom < -400) continue;
      const bool on_screen = bottom >= 0 && top <= view_height;
      const float side = std::max(pages[i].width, pages[i].height);
      const bool capped = scale * side > 4096;
      const float page_scale = capped ? 2048 / side : scale;
      render::RenderRequest r;
      r.page = i;
      r.scale = page_scale;
      r.render_options = page_render_key(page_scale);
      cache.frame_render_requests.push_back(r);
      if (!on_screen) continue;
      visible.push_back(i);
      cache.visible_pages.insert(i);
      tab.page_placements.push_back(
          {i, {{0, top, page_width(i), bottom}, pages[i].width, pages[i].height, 0}});
      const float shown = std::min(bottom, view_height) - std::max(top, 0.0f);
      if (shown > best + 0.5f) {
        best = shown;
        tab.current_page = i;
      }
      if (capped) add_tiles(cache, i, scale, top, bottom);
    }
    return visible;
  }

  void add_tiles(PageImageCache& cache, std::uint64_t page, float scale, float top, float bottom) {
    const auto [w, h] = page_pixel_size(pages[page].width, pages[page].height, scale);
    const std::uint64_t t = 1024;
    const float v0 = std::clamp((0 - top) / (bottom - top), 0.0f, 1.0f);
    const float v1 = std::clamp((view_height - top) / (bottom - top), 0.0f, 1.0f);
    const std::uint64_t row0 = static_cast<std::uint64_t>(v0 * h) / t;
    const std::uint64_t row1 = (std::min<std::uint64_t>(h, std::ceil(v1 * h)) - 1) / t;
    const std::uint64_t columns = (std::min<std::uint64_t>(w, 800 * ppp) + t - 1) / t;
    for (std::uint64_t row = row0; row <= row1; ++row) {
      for (std::uint64_t col = 0; col < columns; ++col) {
        render::RenderRequest r;
        r.page = page;
        r.scale = scale;
        r.render_options = page_render_key(scale);
        r.tile = render::TileRect{static_cast<std::uint32_t>(col * t), static_cast<std::uint32_t>(row * t),
                                  static_cast<std::uint32_t>(std::min(t, w - col * t)),
                                  static_cast<std::uint32_t>(std::min(t, h - row * t))};
        cache.frame_render_requests.push_back(r);
      }
    }
  }
};

}  // namespace pdfdrell::ui::canvas::testing
