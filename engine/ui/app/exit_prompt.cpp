#include "engine/ui/app/exit_prompt.h"

namespace pdfdrell::ui::app {
namespace {

using toolkit::Key;
using toolkit::KeyModifiers;

constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{false, false, true, false, false};
constexpr KeyModifiers kAlt{true, false, false, false, false};
constexpr KeyModifiers kCommand{false, false, false, false, true};

CloseChoice step(CloseChoice c, int by) {
  return static_cast<CloseChoice>((static_cast<int>(c) + 3 + by) % 3);
}

}  // namespace

std::optional<CloseChoice> read_exit_prompt_keys(toolkit::FrameInput& input, CloseChoice& focused) {
  if (input.consume(kNone, Key::Enter) || input.consume(kNone, Key::Space)) return focused;
  if (input.consume(kNone, Key::Escape)) return CloseChoice::Cancel;
  if (input.consume(kCommand, Key::D) || input.consume(kAlt, Key::D) || input.consume(kAlt, Key::N)) {
    return CloseChoice::DontSave;
  }
  // consume() lets an extra Shift through, so Shift+Tab is asked first.
  if (input.consume(kShift, Key::Tab)) {
    focused = step(focused, -1);
  } else if (input.consume(kNone, Key::Tab)) {
    focused = step(focused, +1);
  }
  for (const Key key : {Key::ArrowLeft, Key::ArrowUp}) {
    if (input.consume(kNone, key) && focused != CloseChoice::DontSave) focused = step(focused, -1);
  }
  for (const Key key : {Key::ArrowRight, Key::ArrowDown}) {
    if (input.consume(kNone, key) && focused != CloseChoice::Save) focused = step(focused, +1);
  }
  return std::nullopt;
}

}  // namespace pdfdrell::ui::app

// ---- the application object's side ----

#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {

void AppState::resolve_close_prompt(CloseChoice choice) {
  if (!exit_prompt_) return;
  const ExitPrompt prompt = *std::exchange(exit_prompt_, std::nullopt);
  if (choice == CloseChoice::Cancel) return;
  if (choice == CloseChoice::Save) {
    const auto* tab = active_doc_tab();
    if (tab == nullptr || tab->document_id != prompt.document_id) return;
    (void)execute_command("file.save");
    // A save that did not happen (refused, or waiting for a file name) keeps the document open.
    const engine::Session* session = engine_.find(prompt.document_id);
    if (session != nullptr && session->dirty()) return;
  }
  if (prompt.tab_uid) {
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
      if (tabs_[i].uid == *prompt.tab_uid) {
        remove_tab(i);
        break;
      }
    }
    return;
  }
  if (ui_context_ != nullptr) {
    toolkit::ViewportCommand close;
    close.kind = toolkit::ViewportCommand::Kind::Close;
    ui_context_->send(std::move(close));
  }
}

}  // namespace pdfdrell::ui::app
