#include "engine/ui/toolkit/prompt.h"

#include "engine/base/bytes.h"
#include "imgui.h"

#include <algorithm>

namespace pdfdrell::ui::toolkit {
namespace {

int grow_string(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* text = static_cast<std::string*>(data->UserData);
    const auto wanted = static_cast<std::size_t>(data->BufTextLen);
    if (wanted + 1 > text->capacity()) {
      // Moved by hand, so that the old copy of a password is wiped rather
      // than left in freed memory.
      std::string bigger;
      bigger.reserve(std::max<std::size_t>(2 * wanted, 64));
      bigger.assign(*text);
      secure_wipe(text->data(), text->size());
      text->swap(bigger);
    }
    text->resize(wanted);
    data->Buf = text->data();
  }
  return 0;
}

}  // namespace

PromptAnswer password_prompt(const PasswordPromptTexts& texts, std::string& buffer) {
  const std::string popup = std::string(texts.title) + "###" + std::string(texts.id);
  if (!ImGui::IsPopupOpen(popup.c_str())) ImGui::OpenPopup(popup.c_str());
  PromptAnswer answer = PromptAnswer::StillOpen;
  if (!ImGui::BeginPopupModal(popup.c_str(), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return answer;
  ImGui::PushTextWrapPos(ImGui::GetFontSize() * 28.0f);
  ImGui::TextUnformatted(texts.message.data(), texts.message.data() + texts.message.size());
  ImGui::PopTextWrapPos();
  if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
  const bool entered =
      ImGui::InputText("##password", buffer.data(), buffer.capacity() + 1,
                       ImGuiInputTextFlags_Password | ImGuiInputTextFlags_CallbackResize |
                           ImGuiInputTextFlags_EnterReturnsTrue,
                       grow_string, &buffer);
  if (texts.error_line) {
    ImGui::TextColored(ImVec4(0.85f, 0.2f, 0.2f, 1.0f), "%.*s", static_cast<int>(texts.error_line->size()),
                       texts.error_line->data());
  }
  const std::string confirm = std::string(texts.confirm) + "##confirm";
  const std::string cancel = std::string(texts.cancel) + "##cancel";
  if (ImGui::Button(confirm.c_str()) || entered) answer = PromptAnswer::Confirmed;
  ImGui::SameLine();
  if (ImGui::Button(cancel.c_str()) || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) {
    answer = PromptAnswer::Cancelled;
  }
  if (answer != PromptAnswer::StillOpen) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  return answer;
}

}  // namespace pdfdrell::ui::toolkit
