// The picture of the page without the text being edited, so that the text
// does not show twice while it is edited in place: a render of a copy of
// the document without that paragraph or added text box, on a render pool
// of its own, loaded as the texture "text-editor-background".
#pragma once

#include <cstdint>
#include <optional>

#include "engine/engine/session.h"
#include "engine/ui/toolkit/context.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

inline constexpr std::string_view kEditorBackgroundTexture = "text-editor-background";

// The render key of the editing previews: scale × 1000 truncated (negative
// or NaN 0, too large all ones).
std::uint64_t preview_render_key(double scale);
// The scale of a preview of a page: no finer than the frame's render scale
// and at most `cap` (or the GPU's limit) pixels on the page's longer side.
double preview_scale(float page_width, float page_height, std::uint32_t max_texture_side, double cap,
                     double render_scale);

// One frame of the background: follows the edited paragraph or added text
// box, asks the engine for the copy without it, renders it and loads the
// texture; keeps the paragraph's rectangle with the new text up to date.
// `style_changes` is the edit's style changes as text, compared between
// frames.
void prepare_editor_background(toolkit::Context& context, panes::DocTab& tab, const engine::Session& session,
                               double render_scale, std::string_view style_changes = {});

// An edit of the document was applied: the text edit of the background's
// paragraph keeps the texture and shows the committed text over it until
// the page is drawn again; any other edit drops the background.
void editor_background_after_edit(panes::DocTab& tab, bool text_edit_of_target);

}  // namespace pdfdrell::ui::canvas
