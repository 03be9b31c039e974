// Helpers for the application's per-pass drawing that need Dear ImGui.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/ui/toolkit/style.h"

namespace pdfdrell::ui::toolkit {

// After a fault inside a pass: closes whatever the pass left open so that the
// frame can end normally. The frame guard calls it.
void recover_frame_after_fault();

// Lines of text centred in the window, drawn behind everything else.
void draw_centered_lines(std::span<const std::string> lines);

// A one-line box of text centred across the window, its bottom edge
// `bottom_margin` points above the window's bottom, over everything else.
void draw_notice_box(std::string_view text, Rgba fill, Rgba text_colour, float bottom_margin,
                     float corner_radius, float margin_x, float margin_y);

}  // namespace pdfdrell::ui::toolkit
