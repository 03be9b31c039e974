// Fitting the visible content of the current page to the width of the view
// (the `view.fit_visible` command): the page is drawn once at about 800
// pixels on its longer side, the box around its content is found, and the
// tab zooms so that the box fills the view.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/expected.h"
#include "engine/render/geometry.h"
#include "engine/render/options.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

// The content box of a pixmap (premultiplied RGBA, red in the lowest byte)
// as fractions left, top, right, bottom; nothing for an empty or blank one.
// A pixel is content when its alpha is at least 17 and one of its colours is
// below 240.
std::optional<std::array<float, 4>> content_box(std::uint32_t width, std::uint32_t height,
                                                std::span<const std::uint32_t> pixels);

// Zooms the tab to the content box found in the current page's pixmap; falls
// back to fitting the width when there is no content or the page was not
// painted in the last frame.
void fit_to_content(panes::DocTab& tab, std::uint32_t width, std::uint32_t height,
                    std::span<const std::uint32_t> pixels);

// Draws the tab's current page from `source` (absent: "no document") and
// fits its content. The page is drawn by a worker of its own, given up after
// `time_limit`, so a page that never finishes cannot hang the window.
Expected<void, std::string> fit_visible(panes::DocTab& tab, const render::RenderSource* source,
                                        std::span<const render::PageInfo> pages,
                                        std::chrono::steady_clock::duration time_limit =
                                            std::chrono::seconds(20));

}  // namespace pdfdrell::ui::canvas
