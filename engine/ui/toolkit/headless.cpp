#include "engine/ui/toolkit/headless.h"

#include <cfloat>
#include <cstdint>
#include <string>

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
  // Keys are indexed by their ImGuiKey here, so that text fields see them.
  for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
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

namespace {

int imgui_key(Key key) {
  switch (key) {
    case Key::Tab: return ImGuiKey_Tab;
    case Key::ArrowLeft: return ImGuiKey_LeftArrow;
    case Key::ArrowRight: return ImGuiKey_RightArrow;
    case Key::ArrowUp: return ImGuiKey_UpArrow;
    case Key::ArrowDown: return ImGuiKey_DownArrow;
    case Key::PageUp: return ImGuiKey_PageUp;
    case Key::PageDown: return ImGuiKey_PageDown;
    case Key::Home: return ImGuiKey_Home;
    case Key::End: return ImGuiKey_End;
    case Key::Insert: return ImGuiKey_Insert;
    case Key::Delete: return ImGuiKey_Delete;
    case Key::Backspace: return ImGuiKey_Backspace;
    case Key::Space: return ImGuiKey_Space;
    case Key::Enter: return ImGuiKey_Enter;
    case Key::Escape: return ImGuiKey_Escape;
    case Key::A: return ImGuiKey_A;
    case Key::C: return ImGuiKey_C;
    case Key::V: return ImGuiKey_V;
    case Key::X: return ImGuiKey_X;
    case Key::Y: return ImGuiKey_Y;
    case Key::Z: return ImGuiKey_Z;
    default: return -1;
  }
}

}  // namespace

void HeadlessPasses::type_text(std::string_view utf8) {
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
  const std::string text(utf8);
  ImGui::GetIO().AddInputCharactersUTF8(text.c_str());
}

void HeadlessPasses::set_key(Key key, bool down) {
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
  const int k = imgui_key(key);
  if (k >= 0) ImGui::GetIO().KeysDown[k] = down;
}

void HeadlessPasses::set_modifiers(bool ctrl, bool shift, bool alt) {
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
  ImGuiIO& io = ImGui::GetIO();
  io.KeyCtrl = ctrl;
  io.KeyShift = shift;
  io.KeyAlt = alt;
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
