#include "engine/ui/toolkit/clipboard.h"

#include "imgui.h"

namespace pdfdrell::ui::toolkit {

void set_clipboard_text(std::string_view text) {
  if (ImGui::GetCurrentContext() == nullptr) return;
  // The clipboard takes a C string: the text ends at its first NUL.
  const std::string copy(text.substr(0, text.find('\0')));
  ImGui::SetClipboardText(copy.c_str());
}

std::optional<std::string> clipboard_text() {
  if (ImGui::GetCurrentContext() == nullptr) return std::nullopt;
  const char* text = ImGui::GetClipboardText();
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

}  // namespace pdfdrell::ui::toolkit
