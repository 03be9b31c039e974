#include "engine/ui/toolkit/overlays.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"

namespace pdfdrell::ui::toolkit {
namespace {

ImU32 packed(Color32 c) {
  // Straight alpha for Dear ImGui's vertex colours.
  if (c.a == 0) return IM_COL32(0, 0, 0, 0);
  const auto straight = [&](std::uint8_t v) {
    return static_cast<unsigned>(std::min(255, (v * 255 + c.a / 2) / c.a));
  };
  return IM_COL32(straight(c.r), straight(c.g), straight(c.b), c.a);
}

ImVec4 as_vec4(Color32 c) { return ImGui::ColorConvertU32ToFloat4(packed(c)); }

struct FieldBuffer {
  std::string* text = nullptr;
  std::optional<std::size_t> max_length;
};

int field_callback(ImGuiInputTextCallbackData* data) {
  auto* buffer = static_cast<FieldBuffer*>(data->UserData);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    buffer->text->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = buffer->text->data();
  } else if (data->EventFlag == ImGuiInputTextFlags_CallbackEdit && buffer->max_length &&
             static_cast<std::size_t>(data->BufTextLen) > *buffer->max_length) {
    // Cut back to the limit without splitting a character.
    std::size_t end = *buffer->max_length;
    while (end > 0 && (static_cast<unsigned char>(data->Buf[end]) & 0xC0) == 0x80) --end;
    data->DeleteChars(static_cast<int>(end), data->BufTextLen - static_cast<int>(end));
  }
  return 0;
}

// Scales the current window's font for one item and puts it back after.
class FontScale {
 public:
  explicit FontScale(float size) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window == nullptr || size <= 0 || !std::isfinite(size)) return;
    const float base = ImGui::GetFontSize() / std::max(window->FontWindowScale, 1e-6f);
    if (base <= 0) return;
    window_ = window;
    old_ = window->FontWindowScale;
    ImGui::SetWindowFontScale(std::clamp(size / base, 0.05f, 40.0f));
  }
  ~FontScale() {
    if (window_ != nullptr) ImGui::SetWindowFontScale(old_);
  }
  FontScale(const FontScale&) = delete;
  FontScale& operator=(const FontScale&) = delete;

 private:
  ImGuiWindow* window_ = nullptr;
  float old_ = 1;
};

}  // namespace

PaintRect show_floating_area(const FloatingAreaOptions& options, const std::function<void()>& body) {
  const std::string name(options.id);
  const FloatingFrame& frame = options.frame;
  ImVec2 size(0, 0);
  if (const ImGuiWindow* previous = ImGui::FindWindowByName(name.c_str())) size = previous->Size;
  if (options.width) size.x = *options.width + frame.margin_left + frame.margin_right;
  if (options.height) size.y = *options.height + frame.margin_top + frame.margin_bottom;
  ImVec2 pos(options.x - options.pivot_x * size.x, options.y - options.pivot_y * size.y);
  if (options.keep_inside) {
    const PaintRect& r = *options.keep_inside;
    pos.x = std::clamp(pos.x, r.x0, std::max(r.x0, r.x1 - size.x));
    pos.y = std::clamp(pos.y, r.y0, std::max(r.y0, r.y1 - size.y));
  }
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y)) pos = ImVec2(0, 0);
  ImGui::SetNextWindowPos(pos);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                           ImGuiWindowFlags_NoFocusOnAppearing;
  if (options.width || options.height) {
    ImGui::SetNextWindowSize(ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
  } else {
    flags |= ImGuiWindowFlags_AlwaysAutoResize;
  }
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(frame.margin_left, frame.margin_top));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  const bool open = ImGui::Begin(name.c_str(), nullptr, flags);
  ImGui::PopStyleVar(2);
  PaintRect placed{pos.x, pos.y, pos.x + size.x, pos.y + size.y};
  struct Ender {
    ~Ender() { ImGui::End(); }
  } ender;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 a = window->Pos;
  const ImVec2 b(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y);
  placed = {a.x, a.y, b.x, b.y};
  ImDrawList* list = window->DrawList;
  list->PushClipRectFullScreen();
  if (frame.shadow && frame.shadow_blur >= 0) {
    // A few widening rounds of fading colour stand in for a blurred shadow.
    const int rounds = std::clamp(static_cast<int>(frame.shadow_blur / 2), 1, 8);
    const Color32 s = *frame.shadow;
    for (int i = rounds; i >= 1; --i) {
      const float grow = frame.shadow_blur * static_cast<float>(i) / static_cast<float>(rounds) / 2;
      const Color32 c = s.scaled(1.0f / static_cast<float>(rounds + 1));
      list->AddRectFilled(ImVec2(a.x + frame.shadow_x - grow, a.y + frame.shadow_y - grow),
                          ImVec2(b.x + frame.shadow_x + grow, b.y + frame.shadow_y + grow), packed(c),
                          frame.radius + grow);
    }
  }
  if (frame.fill) list->AddRectFilled(a, b, packed(*frame.fill), frame.radius);
  if (frame.stroke && frame.stroke_width > 0) {
    list->AddRect(a, b, packed(*frame.stroke), frame.radius, 0, frame.stroke_width);
  }
  list->PopClipRect();
  if (open) body();
  return placed;
}

TextFieldResponse text_field(const TextFieldOptions& options, std::string& text) {
  TextFieldResponse response;
  const std::string label = "##" + std::string(options.id);
  const FontScale scale(options.text_size);
  int colours = 0;
  if (options.text_colour) {
    ImGui::PushStyleColor(ImGuiCol_Text, as_vec4(*options.text_colour));
    ++colours;
  }
  ImGui::PushStyleColor(ImGuiCol_FrameBg,
                        options.background ? as_vec4(*options.background) : ImVec4(0, 0, 0, 0));
  ++colours;
  if (options.request_focus) ImGui::SetKeyboardFocusHere();
  ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackEdit;
  FieldBuffer buffer{&text, options.max_length};
  if (options.password) flags |= ImGuiInputTextFlags_Password;
  if (options.select_all) flags |= ImGuiInputTextFlags_AutoSelectAll;
  const float width = options.width > 0 ? options.width : -FLT_MIN;
  const std::string hint(options.hint);
  bool edited = false;
  if (options.rows > 1) {
    const float height = ImGui::GetTextLineHeight() * static_cast<float>(options.rows) +
                         ImGui::GetStyle().FramePadding.y * 2;
    edited = ImGui::InputTextMultiline(label.c_str(), text.data(), text.capacity() + 1,
                                       ImVec2(width, height), flags, field_callback, &buffer);
    if (text.empty() && !hint.empty() && !ImGui::IsItemActive()) {
      const ImVec2 at(ImGui::GetItemRectMin().x + ImGui::GetStyle().FramePadding.x,
                      ImGui::GetItemRectMin().y + ImGui::GetStyle().FramePadding.y);
      ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_TextDisabled), hint.c_str());
    }
  } else {
    ImGui::SetNextItemWidth(width);
    edited = ImGui::InputTextWithHint(label.c_str(), hint.c_str(), text.data(), text.capacity() + 1,
                                      flags, field_callback, &buffer);
  }
  ImGui::PopStyleColor(colours);
  response.id = ImGui::GetItemID();
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  response.rect = {min.x, min.y, max.x, max.y};
  response.changed = edited;
  response.has_focus = ImGui::IsItemActive();
  response.lost_focus = ImGui::IsItemDeactivated();
  response.hovered = ImGui::IsItemHovered();
  return response;
}

bool text_button(std::string_view id, std::string_view text) {
  const std::string label = std::string(text) + "##" + std::string(id);
  return ImGui::Button(label.c_str());
}

void label(std::string_view text, std::optional<Color32> colour, float size, float wrap_width) {
  const FontScale scale(size);
  if (colour) ImGui::PushStyleColor(ImGuiCol_Text, as_vec4(*colour));
  if (wrap_width > 0) ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap_width);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  if (wrap_width > 0) ImGui::PopTextWrapPos();
  if (colour) ImGui::PopStyleColor();
}

void item_hover_text(std::string_view text) {
  if (!ImGui::IsItemHovered()) return;
  ImGui::BeginTooltip();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::EndTooltip();
}

void set_pointer_shape(PointerShape shape) {
  switch (shape) {
    case PointerShape::Default: ImGui::SetMouseCursor(ImGuiMouseCursor_Arrow); break;
    case PointerShape::Grab: ImGui::SetMouseCursor(ImGuiMouseCursor_Hand); break;
    case PointerShape::Move: ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll); break;
    case PointerShape::ResizeNorthWest:
    case PointerShape::ResizeSouthEast: ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNWSE); break;
    case PointerShape::ResizeNorthEast:
    case PointerShape::ResizeSouthWest: ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNESW); break;
    case PointerShape::ResizeNorth:
    case PointerShape::ResizeSouth: ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS); break;
    case PointerShape::ResizeEast:
    case PointerShape::ResizeWest: ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW); break;
    case PointerShape::Text: ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput); break;
    case PointerShape::Hidden: ImGui::SetMouseCursor(ImGuiMouseCursor_None); break;
  }
}

void request_keyboard_focus(std::uint64_t id) {
  if (id == 0) return;
  ImGui::SetFocusID(static_cast<ImGuiID>(id), ImGui::GetCurrentWindow());
}

bool has_keyboard_focus(std::uint64_t id) {
  return id != 0 && (ImGui::GetFocusID() == static_cast<ImGuiID>(id) ||
                     ImGui::GetActiveID() == static_cast<ImGuiID>(id));
}

}  // namespace pdfdrell::ui::toolkit
