// The clickable areas of a link and the address a relative link leads to.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/inspect/comment_record.h"
#include "engine/render/inspect/readers.h"
#include "engine/render/text/links.h"


namespace pdfdrell::render {

// At most this many /QuadPoints numbers are read for a link.
inline constexpr std::size_t kMaxLinkQuadNumbers = 8192;

// The link's quadrilaterals from its /QuadPoints numbers (each a number or a
// hole): empty unless the count is a non-zero multiple of 8 within the limit,
// every number is present and finite, and every point lies inside the link's
// rectangle grown by 0.01.
std::vector<Quad> link_quads(const std::vector<std::optional<float>>& numbers, const Rect& rect);

// A relative /URI is resolved against the document's base URI by the text
// extraction's resolve_link_uri (engine/render/text/links.h).

}  // namespace pdfdrell::render
