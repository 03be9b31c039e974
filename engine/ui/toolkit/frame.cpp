#include "engine/ui/toolkit/frame.h"

#include <algorithm>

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

namespace {
ImU32 packed(Rgba c) {
  // Draw lists take straight alpha.
  if (c.a == 0) return 0;
  const auto straight = [&](std::uint8_t v) {
    return static_cast<int>(std::min(255, v * 255 / c.a));
  };
  return IM_COL32(straight(c.r), straight(c.g), straight(c.b), c.a);
}
}  // namespace

void draw_notice_box(std::string_view text, Rgba fill, Rgba text_colour, float bottom_margin,
                     float corner_radius, float margin_x, float margin_y) {
  ImDrawList* draw = ImGui::GetForegroundDrawList();
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const char* begin = text.data();
  const char* end = begin + text.size();
  const ImVec2 size = ImGui::CalcTextSize(begin, end);
  const float width = size.x + 2 * margin_x;
  const float height = size.y + 2 * margin_y;
  const ImVec2 min((display.x - width) * 0.5f, display.y - bottom_margin - height);
  const ImVec2 max(min.x + width, min.y + height);
  draw->AddRectFilled(min, max, packed(fill), corner_radius);
  draw->AddText(ImVec2(min.x + margin_x, min.y + margin_y), packed(text_colour), begin, end);
}

}  // namespace pdfdrell::ui::toolkit
