#include "engine/ui/canvas/text_selection.h"

#include <algorithm>
#include <limits>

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
