// The small modal prompts drawn over the frame, and the predicate that holds
// back work while one of them waits for the user.
#include "engine/ui/app/app_state.h"
#include "engine/ui/toolkit/prompt.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::app {

bool AppState::prompt_open() const {
  // Document scripts ask no questions yet; their prompt joins here.
  return password_prompt_.has_value() || unlock_prompt_.has_value();
}

void AppState::show_prompts(toolkit::Context&) {
  if (password_prompt_) {
    PasswordPrompt& prompt = *password_prompt_;
    const std::string message = i18n::fill_placeholders(
        i18n::tr("“{name}” is protected. Enter a password to open it."), {{"name", prompt.name}});
    std::optional<std::string_view> error;
    if (prompt.message) error = i18n::tr(*prompt.message);
    // The entry edits a plain string that is wiped as soon as it is taken.
    std::string typed(prompt.typed.view());
    const auto answer = toolkit::password_prompt(
        {"open-password", i18n::tr("Password required"), message, error, i18n::tr("Open"), i18n::tr("Cancel")},
        typed);
    prompt.typed = WipedText(typed);
    secure_wipe(typed.data(), typed.size());
    if (answer == toolkit::PromptAnswer::Confirmed) {
      answer_open_password(std::string(password_prompt_->typed.view()));
    } else if (answer == toolkit::PromptAnswer::Cancelled) {
      answer_open_password(std::nullopt);
    }
  }
  if (unlock_prompt_) {
    UnlockPrompt& prompt = *unlock_prompt_;
    const std::string message = i18n::fill_placeholders(
        i18n::tr("“{name}” has security restrictions. Enter its permissions password to lift them."),
        {{"name", prompt.name}});
    std::optional<std::string_view> error;
    if (prompt.message) error = i18n::tr(*prompt.message);
    std::string typed(prompt.typed.reveal());
    const auto answer = toolkit::password_prompt(
        {"unlock", i18n::tr("Permissions password"), message, error, i18n::tr("Unlock"), i18n::tr("Cancel")},
        typed);
    prompt.typed = Secret(typed);
    secure_wipe(typed.data(), typed.size());
    if (answer == toolkit::PromptAnswer::Confirmed) {
      Secret entered = std::move(unlock_prompt_->typed);
      finish_unlock(std::move(entered));
    } else if (answer == toolkit::PromptAnswer::Cancelled) {
      finish_unlock(std::nullopt);
    }
  }
}

void AppState::request_permissions_password(std::optional<std::string> command) {
  ask_to_unlock(std::move(command));
}

void AppState::answer_permissions_prompt(std::optional<std::string> typed) {
  if (!typed) {
    finish_unlock(std::nullopt);
    return;
  }
  Secret password(*typed);
  secure_wipe(typed->data(), typed->size());
  finish_unlock(std::move(password));
}

}  // namespace pdfdrell::ui::app
