// How a selected comment behaves on the canvas: whether it marks up text
// (through quadrilaterals, or the replace-text caret), and whether it is
// moved and resized as a box. Names compare byte for byte.
#pragma once

#include "engine/render/inspect/comment_record.h"

namespace pdfdrell::ui::canvas {

bool is_text_markup_annotation(const render::CommentRecord& record);
bool is_boxed_annotation(const render::CommentRecord& record);

}  // namespace pdfdrell::ui::canvas
