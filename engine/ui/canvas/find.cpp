#include "engine/ui/canvas/find.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/canvas/detail/text_trim.h"
#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

void sort_matches(std::vector<FindMatch>& matches) {
  std::stable_sort(matches.begin(), matches.end(), [](const FindMatch& a, const FindMatch& b) {
    return a.page != b.page ? a.page < b.page : a.start < b.start;
  });
}

std::optional<std::uint64_t> first_at_or_after(const std::vector<FindMatch>& matches,
                                               std::uint64_t page) {
  for (std::size_t i = 0; i < matches.size(); ++i) {
    if (matches[i].page >= page) return i;
  }
  if (!matches.empty()) return 0;
  return std::nullopt;
}

void append_page_matches(FindState& find, const std::string& query, std::uint64_t page,
                         const render::PageText& text) {
  for (const render::TextRange& r :
       text.search(query, find.case_sensitive, find.whole_word, kUnlimited)) {
    find.matches.push_back({page, r.start, r.end});
  }
}

}  // namespace

bool FindState::active() const { return !detail::trim_white_space(query).empty(); }

void update_find_for_page(panes::DocTab& tab, std::uint64_t page, const render::PageText* text,
                          std::span<const render::PageInfo> pages) {
  if (!tab.find) return;
  FindState& find = *tab.find;
  if (text != nullptr && !find.active()) return;
  std::optional<FindMatch> remembered;
  if (find.current && *find.current < find.matches.size()) remembered = find.matches[*find.current];

  bool jumping = false;
  if (!find.jump_finished) {
    if (find.jump_page && find.view_moved && find.moved_to_page == tab.current_page) {
      jumping = true;
    } else if (!find.jump_page && !find.view_moved) {
      jumping = false;
    } else {
      find.jump_page.reset();
      find.view_moved = false;
      find.jump_finished = true;
    }
  }

  std::erase_if(find.matches, [&](const FindMatch& m) { return m.page == page; });
  if (text != nullptr) {
    append_page_matches(find, find.query, page, *text);
    sort_matches(find.matches);
  }

  if (jumping) {
    find.current = first_at_or_after(find.matches, *find.jump_page);
    if (text != nullptr && find.current) {
      const FindMatch& chosen = find.matches[*find.current];
      if (!remembered || !(*remembered == chosen)) {
        find.view_moved = true;
        find.moved_to_page = chosen.page;
        tab.reveal_search_hit(chosen.page, pages);
      }
    }
    return;
  }
  if (remembered) {
    auto it = std::find(find.matches.begin(), find.matches.end(), *remembered);
    if (it != find.matches.end()) {
      find.current = static_cast<std::uint64_t>(it - find.matches.begin());
      return;
    }
  }
  find.current = first_at_or_after(find.matches, tab.current_page);
}

}  // namespace pdfdrell::ui::canvas

namespace pdfdrell::ui::panes {

using namespace canvas;

void DocTab::open_find_bar() {
  if (!find) find.emplace();
  find->focus_request = true;
}

void DocTab::restart_find(std::span<const render::PageInfo> pages) {
  if (!find) return;
  FindState& f = *find;
  f.searched_query = f.query;
  f.matches.clear();
  f.current.reset();
  std::uint64_t start = current_page;
  if (f.jump_page && f.view_moved && !f.jump_finished && current_page == f.moved_to_page) {
    start = *f.jump_page;
  }
  f.jump_page = start;
  f.view_moved = true;
  f.moved_to_page = current_page;
  f.jump_finished = false;
  if (detail::trim_white_space(f.searched_query).empty()) return;
  for (const auto& [page, text] : image_cache.page_texts) {
    if (text) append_page_matches(f, f.searched_query, page, *text);
  }
  sort_matches(f.matches);
  f.current = first_at_or_after(f.matches, start);
  if (!f.current) return;
  const std::uint64_t hit_page = f.matches[*f.current].page;
  f.view_moved = true;
  f.moved_to_page = hit_page;
  reveal_search_hit(hit_page, pages);
}

void DocTab::reveal_search_hit(std::uint64_t page, std::span<const render::PageInfo> pages) {
  const FindMatch* hit = nullptr;
  const render::PageText* text = nullptr;
  if (find && find->current && *find->current < find->matches.size()) {
    hit = &find->matches[*find->current];
    if (auto it = image_cache.page_texts.find(hit->page); it != image_cache.page_texts.end()) {
      text = it->second.get();
    }
  }
  const render::PageInfo* info = page < pages.size() ? &pages[page] : nullptr;
  float fraction = 0;
  const bool located = hit != nullptr && text != nullptr && hit->start < text->glyphs.size() &&
                       info != nullptr;
  if (located) {
    const float top = text->glyphs[hit->start].bbox.y0;
    const float f = (top - 60.0f) / info->height;
    fraction = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
  }
  pending_page_reveal = PageReveal{page, fraction, PageReveal::Horizontal::None};
  focus_point.reset();

  if (located && hit->start < hit->end && hit->end <= text->glyphs.size() && info->width > 0 &&
      info->height > 0) {
    float x0 = std::numeric_limits<float>::infinity(), y0 = x0;
    float x1 = -std::numeric_limits<float>::infinity(), y1 = x1;
    for (std::uint64_t i = hit->start; i < hit->end; ++i) {
      const render::TextRect& b = text->glyphs[i].bbox;
      x0 = std::min(x0, b.x0);
      y0 = std::min(y0, b.y0);
      x1 = std::max(x1, b.x1);
      y1 = std::max(y1, b.y1);
    }
    Fractions centre{std::clamp((x0 + x1) / 2 / info->width, 0.0f, 1.0f),
                     std::clamp((y0 + y1) / 2 / info->height, 0.0f, 1.0f)};
    centre = turn_fractions(centre, rotation);
    if (std::isfinite(centre.x) && std::isfinite(centre.y)) {
      pending_point_scroll = PointScroll{centre.x, centre.y, page, view_width / 2, view_height / 2};
      focus_point = FocusPoint{page, centre.x, centre.y};
      pending_page_reveal.reset();
      pending_page_point.reset();
    }
  }
  current_page = page;
  stop_momentum();
  notch_x = {};
  notch_y = {};
}

void DocTab::select_search_hit(std::uint64_t index, std::span<const render::PageInfo> pages) {
  if (!find || index >= find->matches.size()) return;
  find->current = index;
  const std::uint64_t page = find->matches[index].page;
  go_to_page(page);
  reveal_search_hit(page, pages);
}

void DocTab::step_find_match(bool forward, std::span<const render::PageInfo> pages) {
  if (!find || find->matches.empty()) return;
  const std::uint64_t n = find->matches.size();
  const std::uint64_t base = find->current.value_or(0);
  const std::uint64_t next = forward ? (base + 1) % n : (base + n - 1) % n;
  select_search_hit(next, pages);
}

}  // namespace pdfdrell::ui::panes
