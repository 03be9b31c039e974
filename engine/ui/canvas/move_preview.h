// Added text boxes and pictures being moved or resized: the tab's selection
// of an added item is kept valid, and while it is dragged the page is
// rendered without it ("added-content-move-background") and with only it
// ("added-content-move-item"), so that the painter can show it travelling
// with the pointer before the engine has rewritten the page.
#pragma once

#include <vector>

#include "engine/engine/session.h"
#include "engine/ui/canvas/editor_services.h"
#include "engine/ui/toolkit/context.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

inline constexpr std::string_view kMoveBackgroundTexture = "added-content-move-background";
inline constexpr std::string_view kMoveItemTexture = "added-content-move-item";

// One frame. `content_editing` is on while the Edit panel is open or the
// Add text or Edit text and objects tool is active. The added items handed
// to the painter (empty while content editing is off).
std::vector<AddedItemView> prepare_move_preview(toolkit::Context& context, panes::DocTab& tab,
                                                const engine::Session& session, double render_scale,
                                                bool content_editing, EditorServices& services);

// An edit was applied: the move of the previewed item (same page and item)
// while both pictures are there holds the preview at the item's new
// rectangle until the page is drawn again; anything else ends it.
void move_preview_after_edit(panes::DocTab& tab, std::uint64_t document, std::optional<engine::OpRect> moved_item);

// Drops everything of the preview; `active` as given.
void reset_move_preview(MovePreview& preview, bool active);

}  // namespace pdfdrell::ui::canvas
