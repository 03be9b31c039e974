// The text of a page as the text extraction gives it. Text extraction lives
// beside the renderer but is not part of it yet; what is here is what the
// render pool and the glyph-run helpers read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pdfdrell::render {

struct PageGlyph {
  std::string text;               // possibly empty, possibly several characters
  std::array<float, 4> box{};     // x0, y0, x1, y1 in view coordinates
};

struct PageText {
  std::vector<PageGlyph> glyphs;
  std::vector<std::int32_t> lines;  // parallel to glyphs
  std::vector<bool> space_before;   // parallel; may be shorter than glyphs

  // Bytes held, for the render pool's budget of finished results.
  std::uint64_t storage_bytes() const noexcept;
};

}  // namespace pdfdrell::render
