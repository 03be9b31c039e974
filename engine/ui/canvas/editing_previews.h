// Editing previews painted on a page: the page without the text being
// edited under the text editor, the committed text over it until the page
// is drawn again, and added content travelling with the pointer over the
// page drawn without it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/engine/edit_op.h"
#include "engine/ui/canvas/page_transforms.h"
#include "engine/ui/toolkit/textures.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

// Whether the committed text laid out for `overlay_width` and `overlay_rotation`
// still fits the page as shown: the same view rotation and a width within
// half a point.
bool text_overlay_applies(float overlay_width, std::uint16_t overlay_rotation, float page_width,
                          std::uint16_t view_rotation);

// Where a dragged added item goes, in page fractions (0..1 across the page
// as shown, top-left origin): from the held or the starting rectangle, moved
// whole by the pointer's offset, or with its grabbed edges following it (a
// picture keeping its proportions). Normalised.
FractionRect move_target_rect(FractionRect start, std::optional<FractionRect> held, bool whole,
                              std::uint8_t horizontal, std::uint8_t vertical, float dx, float dy, bool image);

// A rectangle in PDF space as page fractions of the page's crop box.
FractionRect pdf_rect_to_fractions(const engine::OpRect& rect, const std::array<float, 4>& crop_box);

// The aspect ratio of a stamp's picture as placed: width over height,
// inverted when the page's and the stamp's rotation differ by a quarter turn.
double stamp_aspect_ratio(std::uint32_t width, std::uint32_t height, int page_rotation, int stamp_rotation);

// Paints the previews of the tab on one page; `pointer` is the frame's
// pointer position when known.
void paint_editing_previews(toolkit::MeshPainter& painter, panes::DocTab& tab, const PlacedPage& placed,
                            const std::array<float, 4>& crop_box, float page_height_points,
                            std::optional<std::array<float, 2>> pointer);

}  // namespace pdfdrell::ui::canvas
