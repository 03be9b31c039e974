#include "engine/render/page_text.h"

namespace pdfdrell::render {

std::uint64_t PageText::storage_bytes() const noexcept {
  std::uint64_t n = sizeof(PageText);
  n += glyphs.capacity() * sizeof(PageGlyph);
  for (const PageGlyph& g : glyphs) n += g.text.capacity();
  n += lines.capacity() * sizeof(std::int32_t);
  n += space_before.capacity() / 8 + 1;
  return n;
}

}  // namespace pdfdrell::render
