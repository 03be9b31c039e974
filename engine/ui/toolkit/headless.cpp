#include "engine/ui/toolkit/headless.h"

#include <cfloat>
#include <cstdint>

#include "imgui.h"

namespace pdfdrell::ui::toolkit {

HeadlessPasses::HeadlessPasses(float width, float height, float pixels_per_point) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = ImVec2(width, height);
  io.DisplayFramebufferScale = ImVec2(pixels_per_point, pixels_per_point);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(1)));
  if (previous != nullptr) ImGui::SetCurrentContext(previous);
}

HeadlessPasses::~HeadlessPasses() { ImGui::DestroyContext(static_cast<ImGuiContext*>(context_)); }

void HeadlessPasses::set_pointer(std::optional<std::array<float, 2>> position, bool primary_down) {
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = position ? ImVec2((*position)[0], (*position)[1]) : ImVec2(-FLT_MAX, -FLT_MAX);
  io.MouseDown[0] = primary_down;
}

void HeadlessPasses::set_wheel(float dx, float dy, bool ctrl) {
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
  ImGuiIO& io = ImGui::GetIO();
  io.MouseWheelH = dx;
  io.MouseWheel = dy;
  io.KeyCtrl = ctrl;
}

void HeadlessPasses::set_button(int button, bool down) {
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
  if (button >= 0 && button < 5) ImGui::GetIO().MouseDown[button] = down;
}

void HeadlessPasses::begin(float frame_time) {
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
  ImGui::GetIO().DeltaTime = frame_time > 0 ? frame_time : 1.0f / 60;
  ImGui::NewFrame();
}

int HeadlessPasses::end() {
  ImGui::Render();
  const ImDrawData* data = ImGui::GetDrawData();
  return data != nullptr ? data->TotalVtxCount : 0;
}

}  // namespace pdfdrell::ui::toolkit
