// Helpers for the application's per-pass drawing that need Dear ImGui.
#pragma once

#include <span>
#include <string>

namespace pdfdrell::ui::toolkit {

// After a fault inside a pass: closes whatever the pass left open so that the
// frame can end normally. The frame guard calls it.
void recover_frame_after_fault();

// Lines of text centred in the window, drawn behind everything else.
void draw_centered_lines(std::span<const std::string> lines);

}  // namespace pdfdrell::ui::toolkit
