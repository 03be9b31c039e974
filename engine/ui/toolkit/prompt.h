// A small modal window that asks for a password: a message, a masked entry,
// an optional error line and the confirm and cancel actions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pdfdrell::ui::toolkit {

enum class PromptAnswer { StillOpen, Confirmed, Cancelled };

struct PasswordPromptTexts {
  std::string_view id;  // the widget identity, stable while the prompt is up
  std::string_view title;
  std::string_view message;
  std::optional<std::string_view> error_line;
  std::string_view confirm;
  std::string_view cancel;
};

// Draws the prompt for this pass; `buffer` holds what was typed so far.
// Enter confirms and Escape cancels.
PromptAnswer password_prompt(const PasswordPromptTexts& texts, std::string& buffer);

}  // namespace pdfdrell::ui::toolkit
