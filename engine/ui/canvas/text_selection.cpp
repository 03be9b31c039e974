#include "engine/ui/canvas/text_selection.h"

#include <algorithm>
#include <limits>

#include "engine/render/text/view_geometry.h"
#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

std::pair<std::uint64_t, std::uint64_t> range_of(const TextSelection& s) {
  const std::uint64_t first = std::min(s.anchor, s.focus);
  const std::uint64_t last = std::max(s.anchor, s.focus);
  const std::uint64_t end = last == std::numeric_limits<std::uint64_t>::max() ? last : last + 1;
  return {first, end};
}

}  // namespace

std::string TextSelection::text(const render::PageText& page_text) const {
  if (kind == Kind::Range) {
    const auto [start, end] = range_of(*this);
    return page_text.text_range(start, end);
  }
  const std::vector<std::uint64_t> glyphs = page_text.glyphs_in_rect(block);
  return page_text.glyphs_text(glyphs);
}

std::vector<render::TextRect> TextSelection::rects(const render::PageText& page_text) const {
  if (kind == Kind::Range) {
    const auto [start, end] = range_of(*this);
    return page_text.range_rects(start, end);
  }
  const std::vector<std::uint64_t> glyphs = page_text.glyphs_in_rect(block);
  return page_text.glyph_rects(glyphs);
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> text_unit_range(
    const render::PageText& text, std::uint32_t unit, std::uint64_t index) {
  const std::uint64_t count = text.glyphs.size();
  if (unit > kLineUnit) {
    if (count == 0) return std::nullopt;
    return std::pair<std::uint64_t, std::uint64_t>{0, count - 1};
  }
  if (index >= count) return std::nullopt;
  if (unit == kWordUnit) {
    const auto word = text.word_at(index);
    if (!word) return std::nullopt;
    return std::pair<std::uint64_t, std::uint64_t>{word->first, word->last};
  }
  if (unit == kLineUnit) {
    if (index >= text.lines.size()) return std::nullopt;
    const std::uint32_t line = text.lines[index];
    std::uint64_t first = index, last = index;
    while (first > 0 && text.lines[first - 1] == line) --first;
    while (last + 1 < text.lines.size() && text.lines[last + 1] == line) ++last;
    return std::pair<std::uint64_t, std::uint64_t>{first, last};
  }
  return std::pair<std::uint64_t, std::uint64_t>{index, index};
}

std::vector<std::pair<std::uint64_t, const std::string*>> failed_pages_sorted(const panes::DocTab& tab) {
  std::vector<std::pair<std::uint64_t, const std::string*>> out;
  // The map is ordered by page already.
  for (const auto& [page, text] : tab.image_cache.failed_pages) out.emplace_back(page, &text);
  return out;
}

std::optional<toolkit::TextureId> page_image_texture(const panes::DocTab& tab, std::uint64_t page) {
  auto it = tab.image_cache.pages.find(page);
  if (it == tab.image_cache.pages.end()) return std::nullopt;
  return it->second.texture.id();
}

}  // namespace pdfdrell::ui::canvas

namespace pdfdrell::ui::panes {

namespace {

const render::PageText* page_text_of(const DocTab& tab, std::uint64_t page) {
  const auto it = tab.image_cache.page_texts.find(page);
  return it == tab.image_cache.page_texts.end() || !it->second ? nullptr : it->second.get();
}

}  // namespace

bool DocTab::select_all() {
  if (organize_view_shown) {
    for (std::uint64_t page = 0; page < page_count; ++page) page_selection.insert(page);
    selection_anchor = page_count > 0 ? std::optional<std::uint64_t>(current_page) : std::nullopt;
    return page_count > 0;
  }
  if (continuous && page_count > 1) {
    text_selection.reset();
    all_text_selected = true;
    selected_text.reset();
    return collect_selected_text().has_value();
  }
  all_text_selected = false;
  const render::PageText* text = page_text_of(*this, current_page);
  if (text == nullptr || text->glyphs.empty()) return false;
  set_text_selection(canvas::TextSelection::range(current_page, 0, text->glyphs.size() - 1));
  return true;
}

std::optional<std::string> DocTab::collect_selected_text() const {
  if (all_text_selected) {
    std::string out;
    bool any = false;
    // The map is ordered by page; pages not read yet add nothing.
    for (const auto& [page, text] : image_cache.page_texts) {
      if (!text) continue;
      const std::string page_text = text->text();
      if (page_text.empty()) continue;
      if (any) out += '\n';
      out += page_text;
      any = true;
    }
    if (!any) return std::nullopt;
    return out;
  }
  if (!text_selection) return std::nullopt;
  const render::PageText* text = page_text_of(*this, text_selection->page);
  if (text == nullptr) return std::nullopt;
  std::string out = text_selection->text(*text);
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<canvas::SelectionQuads> DocTab::selection_quads_on_page(
    std::span<const render::PageInfo> pages) const {
  if (!text_selection || text_selection->page >= pages.size()) return std::nullopt;
  const render::PageText* text = page_text_of(*this, text_selection->page);
  if (text == nullptr) return std::nullopt;
  canvas::SelectionQuads out;
  out.page = text_selection->page;
  const render::PageInfo& info = pages[text_selection->page];
  for (const render::TextRect& rect : text_selection->rects(*text)) {
    out.quads.push_back(render::view_rect_to_pdf(info, rect));
  }
  if (out.quads.empty()) return std::nullopt;
  return out;
}

void DocTab::set_text_selection(std::optional<canvas::TextSelection> selection) {
  text_selection = selection;
  selected_text.reset();
  if (!text_selection) return;
  if (const render::PageText* text = page_text_of(*this, text_selection->page)) {
    std::string collected = text_selection->text(*text);
    if (!collected.empty()) selected_text = std::move(collected);
  }
}

}  // namespace pdfdrell::ui::panes
