// The sections of the page input, each in its own source.
#pragma once

#include "engine/ui/canvas/page_input.h"
#include "engine/ui/toolkit/overlays.h"

namespace pdfdrell::ui::canvas::detail {

void show_comment_composer(toolkit::Context& context, panes::DocTab& tab, const PageInputContext& page_context);
void show_comment_popups(toolkit::Context& context, panes::DocTab& tab, const PageInputContext& page_context);
void show_text_line_editor(toolkit::Context& context, panes::DocTab& tab, const PageInputContext& page_context,
                           bool pointer_over_viewport);
void field_editor_step(toolkit::Context& context, panes::DocTab& tab, const PageInputContext& page_context,
                       bool canvas_flag);
void show_fill_rado_text(toolkit::Context& context, panes::DocTab& tab, const PageInputContext& page_context);
bool show_added_text_editor(toolkit::Context& context, panes::DocTab& tab, const PageInputContext& page_context);

// The frame of floating bars over the canvas, and of the toolkit's pop-ups.
toolkit::FloatingFrame bar_frame(const OverlayPalette& palette, float margin_x, float margin_y);
toolkit::FloatingFrame popup_frame(const OverlayPalette& palette, float margin, float radius);

toolkit::PaintRect paint_rect(const SurfaceRect& r);

}  // namespace pdfdrell::ui::canvas::detail
