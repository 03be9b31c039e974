// A text selection on one page, and the small read-only lookups other parts
// make on a tab's page images.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/page_text.h"
#include "engine/ui/toolkit/textures.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

struct TextSelection {
  enum class Kind : std::uint8_t { Range, Block };
  Kind kind = Kind::Range;
  std::uint64_t page = 0;
  // Range: two glyph indices of the page's text, in either order, both
  // included.
  std::uint64_t anchor = 0, focus = 0;
  // Block: a rectangle of the page view (either pair of opposite corners).
  render::TextRect block;

  static TextSelection range(std::uint64_t page, std::uint64_t anchor, std::uint64_t focus) {
    TextSelection s;
    s.page = page;
    s.anchor = anchor;
    s.focus = focus;
    return s;
  }
  static TextSelection column(std::uint64_t page, render::TextRect rect) {
    TextSelection s;
    s.kind = Kind::Block;
    s.page = page;
    s.block = rect;
    return s;
  }

  std::string text(const render::PageText& page_text) const;
  std::vector<render::TextRect> rects(const render::PageText& page_text) const;
  friend bool operator==(const TextSelection&, const TextSelection&) = default;
};

// The tab's render failures in page order.
std::vector<std::pair<std::uint64_t, const std::string*>> failed_pages_sorted(const panes::DocTab& tab);

// The texture of the page's cached whole-page image, stale or not.
std::optional<toolkit::TextureId> page_image_texture(const panes::DocTab& tab, std::uint64_t page);

}  // namespace pdfdrell::ui::canvas
