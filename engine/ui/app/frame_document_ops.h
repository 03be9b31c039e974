// Document operations the frame starts on the active tab: copying or cutting
// pages into the page clipboard, and the geometry and undo checks of the
// camera-image enhancement.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/engine/session.h"
#include "engine/render/geometry.h"
#include "engine/render/page_text.h"

namespace pdfdrell::ui::app {

// Pages copied or cut, with what a paste needs of their document.
struct PageClipboard {
  std::string source_name;
  std::vector<std::uint64_t> pages;  // ascending
  std::shared_ptr<const ByteVector> source_bytes;
  std::uint64_t source_document_id = 0;
};

// A corner placed on a photographed page, in the page view's coordinates,
// as a point of the page's PDF user space.
std::array<double, 2> camera_corner_to_pdf(std::array<double, 2> corner, const render::PageInfo& page);

inline constexpr std::string_view kEnhanceLabel = "Enhance camera image";
inline constexpr std::string_view kRotateLabel = "Rotate page";

// Whether the newest `steps` undo entries are exactly the enhancement's:
// "Rotate page" entries on top of one "Enhance camera image".
// The glyph whose characters hold byte `byte` of the page's text as
// PageText::text() writes it; none for a separator or past the end.
std::optional<std::uint64_t> glyph_at_byte(const render::PageText& text, std::size_t byte);

bool camera_steps_on_top(const std::deque<engine::UndoEntry>& undo, std::uint8_t steps);

}  // namespace pdfdrell::ui::app
