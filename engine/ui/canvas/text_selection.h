// A text selection on one page, and the small read-only lookups other parts
// make on a tab's page images.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/geometry.h"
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

// The tools that select text on the pages: Select in lines, Column select
// in areas.
inline constexpr std::uint8_t kSelectTextTool = 0;
inline constexpr std::uint8_t kColumnSelectTool = 17;

// Units of text_unit_range: the word or the line around a character; any
// larger unit is the whole page.
inline constexpr std::uint32_t kWordUnit = 2;
inline constexpr std::uint32_t kLineUnit = 3;

// The word, line or page around glyph `index`: its first and last glyph,
// both included; none outside the text or for an empty page.
std::optional<std::pair<std::uint64_t, std::uint64_t>> text_unit_range(
    const render::PageText& text, std::uint32_t unit, std::uint64_t index);

// A point of a page where a context menu was asked for, in PDF space.
struct ContextPoint {
  std::uint64_t page = 0;
  double x = 0, y = 0;
  friend bool operator==(const ContextPoint&, const ContextPoint&) = default;
};

// The selection's page and its quadrilaterals in PDF space, each as the
// four corners x, y: displayed top-left, top-right, bottom-left,
// bottom-right.
struct SelectionQuads {
  std::uint64_t page = 0;
  std::vector<std::array<double, 8>> quads;
};

// What the pointer on the pages keeps between frames.
struct TextPointerState {
  // Presses in quick succession at one place: 1 single, 2 double, 3 triple...
  std::uint32_t click_count = 0;
  double last_press_time = 0;
  std::optional<std::array<float, 2>> last_press_position;
  // The press now held moved far enough to be a drag.
  bool drag_decided = false;
  // A text press began on a page and its button is still held.
  bool press_on_page = false;
  std::optional<ContextPoint> context_point;
  // The pointer is over text (the text cursor) or in area mode (the
  // crosshair) this frame.
  enum class Cursor : std::uint8_t { Default, Text, Crosshair };
  Cursor cursor = Cursor::Default;
};

// The tab's render failures in page order.
std::vector<std::pair<std::uint64_t, const std::string*>> failed_pages_sorted(const panes::DocTab& tab);

// The texture of the page's cached whole-page image, stale or not.
std::optional<toolkit::TextureId> page_image_texture(const panes::DocTab& tab, std::uint64_t page);

}  // namespace pdfdrell::ui::canvas
