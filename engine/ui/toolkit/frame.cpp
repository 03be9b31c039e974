#include "engine/ui/toolkit/frame.h"

#include "imgui.h"
#include "imgui_internal.h"

namespace pdfdrell::ui::toolkit {

void recover_frame_after_fault() { ImGui::ErrorCheckEndFrameRecover(nullptr); }

void draw_centered_lines(std::span<const std::string> lines) {
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  const float line_height = ImGui::GetTextLineHeightWithSpacing();
  float y = (size.y - line_height * static_cast<float>(lines.size())) * 0.5f;
  for (const std::string& line : lines) {
    const char* begin = line.data();
    const char* end = begin + line.size();
    const ImVec2 text = ImGui::CalcTextSize(begin, end);
    draw->AddText(ImVec2((size.x - text.x) * 0.5f, y), IM_COL32(60, 60, 70, 255), begin, end);
    y += line_height;
  }
}

}  // namespace pdfdrell::ui::toolkit
