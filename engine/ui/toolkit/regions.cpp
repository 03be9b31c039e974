#include "engine/ui/toolkit/regions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"

namespace pdfdrell::ui::toolkit {
namespace {

std::string zero_terminated(std::string_view id) { return std::string(id); }

bool finite(ImVec2 v) { return std::isfinite(v.x) && std::isfinite(v.y) && v.x > -1e30f && v.y > -1e30f; }

}  // namespace

void show_area(std::string_view id, PaintRect rect, const std::function<void()>& body) {
  ImGui::SetNextWindowPos(ImVec2(rect.x0, rect.y0));
  ImGui::SetNextWindowSize(ImVec2(std::max(rect.width(), 1.0f), std::max(rect.height(), 1.0f)));
  constexpr ImGuiWindowFlags flags =
      ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
      ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoBringToFrontOnFocus |
      ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoScrollWithMouse;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  const std::string name = zero_terminated(id);
  const bool open = ImGui::Begin(name.c_str(), nullptr, flags);
  ImGui::PopStyleVar(2);
  // End is called whatever Begin answered, and also when the body throws.
  struct Ender {
    ~Ender() { ImGui::End(); }
  } ender;
  if (open) body();
}

float scroll_bar_width() { return ImGui::GetStyle().ScrollbarSize; }

ScrollAreaOutput show_scroll_area(const ScrollAreaOptions& options,
                                  const std::function<void(const ScrollViewport&)>& content) {
  ScrollAreaOutput out;
  const ImVec2 size(std::max(options.rect.width(), 1.0f), std::max(options.rect.height(), 1.0f));
  ImGui::SetCursorScreenPos(ImVec2(options.rect.x0, options.rect.y0));
  ImGui::SetNextWindowContentSize(
      ImVec2(std::max(options.content_width, 0.0f), std::max(options.content_height, 0.0f)));
  if (options.offset_x || options.offset_y) {
    ImGui::SetNextWindowScroll(ImVec2(options.offset_x ? std::max(*options.offset_x, 0.0f) : -1.0f,
                                      options.offset_y ? std::max(*options.offset_y, 0.0f) : -1.0f));
  }
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground |
                           ImGuiWindowFlags_NoSavedSettings;
  if (options.hide_scroll_bars) {
    flags |= ImGuiWindowFlags_NoScrollbar;
  } else {
    flags |= ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_AlwaysVerticalScrollbar;
  }
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  const std::string name = zero_terminated(options.id);
  const bool open = ImGui::BeginChild(name.c_str(), size, false, flags);
  ImGui::PopStyleVar(2);
  struct Ender {
    ~Ender() { ImGui::EndChild(); }
  } ender;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  out.id = window->ID;
  out.offset_x = window->Scroll.x;
  out.offset_y = window->Scroll.y;
  out.max_offset_x = window->ScrollMax.x;
  out.max_offset_y = window->ScrollMax.y;
  const ImGuiID active = ImGui::GetActiveID();
  out.scroll_bar_used = active != 0 && (active == ImGui::GetWindowScrollbarID(window, ImGuiAxis_X) ||
                                        active == ImGui::GetWindowScrollbarID(window, ImGuiAxis_Y));
  const ImRect inner = window->InnerRect;
  out.inner = {inner.Min.x, inner.Min.y, inner.Max.x, inner.Max.y};
  if (open) {
    ScrollViewport viewport;
    viewport.origin_x = window->Pos.x - window->Scroll.x;
    viewport.origin_y = window->Pos.y - window->Scroll.y;
    viewport.visible = out.inner;
    viewport.offset_x = out.offset_x;
    viewport.offset_y = out.offset_y;
    content(viewport);
  }
  return out;
}

SurfaceResponse sense_surface(std::string_view id, PaintRect rect) {
  SurfaceResponse r;
  r.rect = rect;
  ImGui::SetCursorScreenPos(ImVec2(rect.x0, rect.y0));
  const std::string name = zero_terminated(id);
  const ImVec2 size(std::max(rect.width(), 1.0f), std::max(rect.height(), 1.0f));
  const bool was_active = ImGui::GetActiveID() == ImGui::GetID(name.c_str());
  ImGui::InvisibleButton(name.c_str(), size,
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  r.id = ImGui::GetItemID();
  r.hovered = ImGui::IsItemHovered();
  const bool active = ImGui::IsItemActive();
  r.pressed = ImGui::IsItemActivated() && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
  r.dragged = active && ImGui::IsMouseDown(ImGuiMouseButton_Left);
  r.drag_started = r.dragged && !was_active;
  r.drag_stopped = was_active && !active;
  r.secondary_clicked = r.hovered && ImGui::IsMouseReleased(ImGuiMouseButton_Right);
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  if ((r.hovered || active) && finite(mouse)) r.interact_pos = std::array<float, 2>{mouse.x, mouse.y};
  return r;
}

bool point_reaches_current_area(float x, float y) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiWindow* hovered = g.HoveredWindow;
  const ImGuiWindow* current = ImGui::GetCurrentWindow();
  if (hovered == nullptr || current == nullptr) return false;
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  if (mouse.x != x || mouse.y != y) return current->Rect().Contains(ImVec2(x, y));
  return hovered->RootWindow == current->RootWindow;
}

PointerState pointer_state() {
  PointerState s;
  const ImGuiIO& io = ImGui::GetIO();
  if (finite(io.MousePos)) s.position = std::array<float, 2>{io.MousePos.x, io.MousePos.y};
  for (int i = 0; i < 5; ++i) {
    s.down[i] = io.MouseDown[i];
    s.pressed[i] = io.MouseClicked[i];
    s.released[i] = io.MouseReleased[i];
    if (io.MouseDown[i] && finite(io.MouseClickedPos[i]) && !s.press_origin) {
      s.press_origin = std::array<float, 2>{io.MouseClickedPos[i].x, io.MouseClickedPos[i].y};
    }
  }
  if (finite(io.MouseDelta)) s.delta = {io.MouseDelta.x, io.MouseDelta.y};
  s.alt = io.KeyAlt;
  s.ctrl = io.KeyCtrl;
  s.shift = io.KeyShift;
  s.super = io.KeySuper;
  s.wheel_x = io.MouseWheelH;
  s.wheel_y = io.MouseWheel;
  s.time = ImGui::GetTime();
  s.frame_time = io.DeltaTime;
  const int escape = io.KeyMap[ImGuiKey_Escape];
  s.key_escape_pressed = escape >= 0 && ImGui::IsKeyPressed(escape, false);
  for (int k = 0; k < static_cast<int>(IM_ARRAYSIZE(io.KeysDown)); ++k) {
    if (io.KeysDownDuration[k] == 0.0f) s.any_key_pressed = true;
  }
  return s;
}

int consume_escape() {
  ImGuiIO& io = ImGui::GetIO();
  const int escape = io.KeyMap[ImGuiKey_Escape];
  if (escape < 0 || !ImGui::IsKeyPressed(escape, false)) return 0;
  // The key stays held but its press is spent for the later readers.
  io.KeysDownDuration[escape] = 0.0001f;
  return 1;
}

void consume_wheel() {
  ImGuiIO& io = ImGui::GetIO();
  io.MouseWheel = 0;
  io.MouseWheelH = 0;
}

bool item_dragged(std::uint64_t id) {
  return id != 0 && ImGui::GetActiveID() == static_cast<ImGuiID>(id) &&
         ImGui::IsMouseDown(ImGuiMouseButton_Left);
}

}  // namespace pdfdrell::ui::toolkit
