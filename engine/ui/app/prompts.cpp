// The small modal prompts drawn over the frame, and the predicate that holds
// back work while one of them waits for the user.
#include "engine/ui/app/app_state.h"
#include "engine/ui/toolkit/prompt.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::app {

PermissionsPrompt::~PermissionsPrompt() { secure_wipe(typed.data(), typed.size()); }

bool AppState::prompt_open() const {
  // Document scripts ask no questions yet; their prompt joins here.
  return password_prompt_.has_value() || permissions_prompt_.has_value();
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
  if (permissions_prompt_) {
    PermissionsPrompt& prompt = *permissions_prompt_;
    const std::string message = i18n::fill_placeholders(
        i18n::tr("“{name}” has security restrictions. Enter its permissions password to lift them."),
        {{"name", prompt.name}});
    std::optional<std::string_view> error;
    if (prompt.error_line) error = i18n::tr(*prompt.error_line);
    const auto answer = toolkit::password_prompt(
        {"unlock", i18n::tr("Permissions password"), message, error, i18n::tr("Unlock"), i18n::tr("Cancel")},
        prompt.typed);
    if (answer == toolkit::PromptAnswer::Confirmed) {
      std::string typed = std::exchange(prompt.typed, {});
      answer_permissions_prompt(std::move(typed));
    } else if (answer == toolkit::PromptAnswer::Cancelled) {
      answer_permissions_prompt(std::nullopt);
    }
  }
}

void AppState::request_permissions_password(std::optional<std::string> command) {
  if (!active_tab_ || *active_tab_ >= tabs_.size()) return;
  const engine::Session* session = engine_.find(tabs_[*active_tab_].document_id);
  if (session == nullptr) return;
  PermissionsPrompt prompt;
  prompt.document_id = session->id();
  prompt.name = session->display_name();
  prompt.command = std::move(command);
  permissions_prompt_.emplace(std::move(prompt));
}

void AppState::answer_permissions_prompt(std::optional<std::string> typed) {
  if (!permissions_prompt_) return;
  PermissionsPrompt prompt = std::move(*permissions_prompt_);
  permissions_prompt_.reset();
  if (!typed) return;
  secure_wipe(prompt.typed.data(), prompt.typed.size());
  auto unlocked = engine_.unlock_with_owner_password(prompt.document_id, *typed);
  secure_wipe(typed->data(), typed->size());
  if (unlocked) {
    const bool active = active_tab_ && *active_tab_ < tabs_.size() &&
                        tabs_[*active_tab_].document_id == prompt.document_id;
    if (prompt.command && active) {
      execute_command(*prompt.command);
    } else {
      show_notice("Restrictions lifted");
    }
    return;
  }
  if (unlocked.error().kind() == engine::EngineError::Kind::WrongPassword) {
    prompt.typed.clear();
    prompt.error_line = "Incorrect password. Try again.";
    permissions_prompt_.emplace(std::move(prompt));
    return;
  }
  show_notice_fmt("Couldn't unlock {name}: {e}",
                  std::initializer_list<std::pair<std::string_view, std::string>>{
                      {"name", prompt.name}, {"e", unlocked.error().text()}});
}

}  // namespace pdfdrell::ui::app
