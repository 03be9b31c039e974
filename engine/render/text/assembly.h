// The last stage of a text extraction: the device's glyphs, in content order,
// grouped by writing direction, each group put in reading order upright, and
// the groups joined into the page's text with continuous line numbers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/text/device.h"
#include "engine/render/text/page_text.h"

namespace pdfdrell::render {

// One group in reading order: positions in the device's glyph list with
// group-local line numbers and space flags.
struct TextGroup {
  std::vector<std::size_t> order;
  std::vector<std::uint32_t> lines;
  std::vector<std::uint8_t> space_before;
  float top = 0;  // smallest recorded glyph y0; +inf for none
  std::uint8_t flag = 0;  // 1 for direction buckets
  std::uint8_t code = 0;  // the bucket's direction code
};

// Orders the glyphs at `positions` by the boxes given for them (one per
// position, in the group's upright frame).
TextGroup build_text_group(std::span<const DeviceGlyph> glyphs, std::span<const std::size_t> positions,
                           std::span<const TextRect> boxes, std::uint8_t flag, std::uint8_t code);

// One group per non-empty bucket (direction codes 0 to 3), each turned
// upright on a page of view width w and height h, sorted by top.
std::vector<TextGroup> build_direction_groups(std::span<const DeviceGlyph> glyphs,
                                              const std::array<std::vector<std::size_t>, 4>& buckets,
                                              float w, float h);

// Rotated text: along and across `direction` for an angle cluster; without
// one (a curved run) each glyph along its own direction, laid in a row.
TextGroup build_rotated_group(std::span<const DeviceGlyph> glyphs, std::span<const std::size_t> positions,
                              const std::optional<std::array<double, 2>>& direction);

// Builds the page's record group by group; glyphs are taken out of the pool.
class PageTextBuilder {
 public:
  explicit PageTextBuilder(std::vector<DeviceGlyph> pool);
  // Line numbers continue after the last one in the record.
  void append_group(std::span<const std::size_t> order, std::span<const std::uint32_t> lines,
                    std::span<const std::uint8_t> space_before);
  PageText finish(bool incomplete) &&;

 private:
  std::vector<DeviceGlyph> pool_;
  std::vector<std::uint8_t> taken_;
  PageText text_;
};

PageText assemble_page_text(std::vector<DeviceGlyph> glyphs, float view_width, float view_height,
                            bool incomplete);

}  // namespace pdfdrell::render
