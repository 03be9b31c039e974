// The comment composer: the small floating editor where the text of a new
// comment, or the new text of an existing one, is typed before the comment
// is made or changed. Opened elsewhere by filling the tab's composer; shown
// by the page input while its page is on screen.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "engine/engine/edit_op.h"
#include "engine/ui/canvas/page_input.h"

namespace pdfdrell::ui::canvas {

// Title and placeholder of a composer kind (English; shown translated).
std::string_view composer_title(ComposerKind kind);
std::string_view composer_placeholder(ComposerKind kind);

// Where the composer goes this frame: the anchor on the screen when it lies
// in the viewport; for an edit of a comment whose anchor is off screen, the
// anchor clamped into the viewport while part of the comment shows; else
// nothing (the composer then waits and asks for the keyboard again).
std::optional<std::array<float, 2>> composer_position(const panes::DocTab& tab,
                                                      const PageInputContext& page_context,
                                                      const CommentComposer& composer);

// The operation a posted composer makes, or none (a deleted comment, a
// replacement without its selection, or no builder). Takes the tab's
// pending replace selection for a replacement and sets the comment-added
// mark for every kind but an edit.
std::optional<engine::EditOp> post_composer(panes::DocTab& tab, const PageInputContext& page_context,
                                            const CommentComposer& composer);

// The caret rectangle of inserted text: (x - h/2, y - h) to (x + h/2, y).
engine::OpRect caret_rect(engine::OpPoint anchor, double line_height);

// A comment's rectangle as shown on the page: turned about its top-left
// corner by the page rotation when it keeps its orientation (NoRotate).
engine::OpRect comment_display_rect(const render::CommentRecord& comment, int page_rotation);

}  // namespace pdfdrell::ui::canvas
