// The logic step of every frame: it draws nothing and moves the application
// forward by one frame, in a fixed order, before the drawing step shows the
// result. Steps whose services this build does not have yet are kept in
// their place with a word on what they will do.
#include <atomic>

#include "engine/base/log.h"
#include "engine/ui/app/app_state.h"
#include "engine/ui/app/language.h"
#include "engine/ui/canvas/ui_scale.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::app {
namespace {

// The update check runs at most once per process, however many windows and
// frames there are.
std::atomic<bool> g_update_check_started{false};

}  // namespace

void AppState::frame_logic(toolkit::Context& context) {
  // 1. The frame's context: workers and later steps ask for repaints and send
  // window commands through it.
  ui_context_ = &context;

  // 2. Form scripts: supervise the running one.
  supervise_script_run();

  // 3. The dialog generation.
  track_dialog_generation();

  // 4. The UI language of this thread and the engine's texts.
  apply_language();

  // 5. The wake slot: workers wake the window through the frame's repaint signal.
  if (open_worker_) open_worker_->set_wake_handle(context.repaint_signal());

  // 6. and 7. Replies of the open worker, then queued opens while there is room.
  collect_open_replies();
  drain_open_queue();

  // 8. Link destinations: named destinations are applied when their tab is
  // made (go_to_destination_in_tab); no resolver answers later yet.

  // 9. Recent files that are gone leave the list.
  recent_check_.step(recent_paths_, inline_work_, context.repaint_signal());

  // 10. and 11. Fonts, theme and the UI zoom factor.
  apply_fonts_and_theme(context);
  apply_zoom_factor(context);

  // 12. The in-use flag, which the hand-over lists read.
  if (!tabs_.empty() || open_dialog_ || prompt_open()) in_use_ = true;

  // 13. A drop on a document waits for the view to say where it landed.
  const double drop_clock = std::chrono::duration<double>(std::chrono::steady_clock::now() - clock_start_).count();
  apply_pending_drop(drop_clock);
  // 14. Files dropped in this pass.
  handle_dropped_files(context.take_dropped_files(), context.drop_point(), drop_clock);

  // 15. and 16. Files handed over by workers and by a second launch.
  take_hand_over_lists();
  take_hand_over_source(context);

  // 17. Opening an attachment on request waits for the attachment list.

  // 18. The active document; its scripts' queued effects have nowhere to go
  // until document scripts run.
  track_active_document();

  // 19. to 21. The control channel, the quit shortcut and the recovery
  // snapshots belong to the command layer and the recovery store, which this
  // build does not have; a close request of the window closes it.

  // 22. Files changed on disk.
  watch_open_files();

  // 24. The update check, once per process.
  start_update_check_once();

  // 27. to 32. Commands queued by the previous frame run now, each only in
  // the context it was queued for.
  run_queued_commands(std::exchange(queued_commands_, {}));
  normalize_tabs();

  // 37. A running recognition of the review.
  poll_ocr_run();

  // 38. Results of the native file pickers.
  take_picker_results();

  // The keyboard: plain keys reach the page only while nothing modal, no
  // popup, no menu and no palette or review holds the window.
  const bool view_in_charge = (!palette_open_ && !ocr_review_.active) || (full_screen_ && active_doc_tab() != nullptr);
  set_plain_keys_blocked(frame_is_modal() || exit_prompt_.has_value() || context.input().popup_open || menu_open_ ||
                         !view_in_charge);
  handle_keys(context);

  // The whole document's text, once its worker has it.
  pump_clipboard_job(context);

  // The notice disappears on time even when nothing else moves.
  if (status_notice_.current() && status_notice_.current()->first_drawn > 0) {
    context.request_repaint_after(std::chrono::milliseconds(100));
  }

  // 42. The window title.
  if (!window_title_.empty() && window_title_ != window_title_sent_) set_window_title(window_title_);
}

bool AppState::frame_is_modal() const {
  return open_dialog_.has_value() || prompt_open() || picker_open();
}

void AppState::track_dialog_generation() {
  if (open_dialog_ != dialog_seen_) {
    dialog_seen_ = open_dialog_;
    ++dialog_generation_;
  }
}

bool AppState::set_language_preference(std::string_view code) {
  auto normalized = i18n::normalize_language_code(code);
  if (!normalized) return false;
  language_preference_ = std::move(*normalized);
  return true;
}

void AppState::apply_language() {
  const auto selected = select_ui_language(language_preference_);
  const std::uint64_t language = selected.value_or(process_default_language());
  i18n::set_current_ui_language({language, nullptr});
  set_ui_language(language, nullptr);
  if (engine_language_override_) {
    engine_language_ = *engine_language_override_;
  } else {
    engine_language_ = std::string(i18n::current_language_code());
  }
}

void AppState::apply_fonts_and_theme(toolkit::Context& context) {
  const std::uint8_t script = font_script_for(i18n::current_language_code());
  // The toolkit bakes the general fonts itself; a script change is recorded
  // so that the Chinese font sets are installed once they are bundled.
  if (!font_script_installed_ || *font_script_installed_ != script) font_script_installed_ = script;
  bool dark = false;
  switch (theme_) {
    case Theme::Light: dark = false; break;
    case Theme::Dark: dark = true; break;
    case Theme::System: dark = system_dark_.value_or(false); break;
  }
  // Compared with what was applied, not with dark_mode_, which a theme
  // setter may already have changed.
  dark_mode_ = dark;
  if (applied_dark_ != dark) {
    applied_dark_ = dark;
    apply_theme(context, dark);
  }
}

void AppState::apply_zoom_factor(toolkit::Context& context) {
  std::optional<float> native;
  if (context.window().pixels_per_point > 0) native = context.window().pixels_per_point;
  ui_zoom_factor_ = ui_zoom_factor_for(fixed_pixel_density_, native, ui_scale_);
  canvas::apply_ui_scale(context, ui_zoom_factor_, applied_ui_zoom_);
}

void AppState::take_hand_over_lists() {
  for (HandOverOpen& open : hand_over_lists_->take_immediate()) {
    in_use_ = true;
    open_paths(open.path, {}, std::nullopt, {});
  }
  const bool idle = pending_opens_.empty() && open_queue_.empty() && !open_dialog_ && !prompt_open();
  if (idle) {
    for (HandOverOpen& open : hand_over_lists_->take_when_idle()) open_paths(open.path, {}, std::nullopt, {});
  }
  for (const HandOverFailure& failure : hand_over_lists_->take_failures()) {
    show_notice_fmt("Couldn't open {name}: {e}", std::initializer_list<std::pair<std::string_view, std::string>>{
                                                     {"name", failure.name}, {"e", failure.error}});
  }
}

void AppState::take_hand_over_source(toolkit::Context& context) {
  if (!hand_over_source_) return;
  for (HandOverRequest& request : hand_over_source_()) {
    switch (request.kind) {
      case HandOverRequest::Kind::Open:
        for (const std::string& path : request.paths) open_file_with_fragment(path, std::nullopt, {});
        break;
      case HandOverRequest::Kind::Combine:
        active_tab_.reset();  // the home page's Combine view comes to the front
        show_notice("Combining files is not available in this build.");
        break;
      case HandOverRequest::Kind::Close:
        context.send({toolkit::ViewportCommand::Kind::Close, {}, 0, 0, false, {}});
        continue;
    }
    context.send({toolkit::ViewportCommand::Kind::Restore, {}, 0, 0, false, {}});
    context.send({toolkit::ViewportCommand::Kind::Focus, {}, 0, 0, false, {}});
  }
}

void AppState::track_active_document() {
  std::optional<std::uint64_t> active;
  if (active_tab_ && *active_tab_ < tabs_.size()) active = tabs_[*active_tab_].document_id;
  if (active != last_active_document_) last_active_document_ = active;
}

void AppState::queue_command(std::string id, std::optional<std::uint64_t> document) {
  queued_commands_.emplace_back(std::move(id), document);
}

void AppState::run_queued_commands(
    std::vector<std::pair<std::string, std::optional<std::uint64_t>>> queued) {
  if (frame_is_modal()) return;  // commands that do not fit now are dropped
  for (auto& [id, document] : queued) {
    std::optional<std::uint64_t> active;
    if (active_tab_ && *active_tab_ < tabs_.size()) active = tabs_[*active_tab_].document_id;
    if (document != active) continue;
    execute_command(id);
  }
}

void AppState::start_update_check_once() {
  // Updates are not checked by this build: the policy answers no. The flag
  // still keeps the check to one per process once it exists.
  bool expected = false;
  if (!g_update_check_started.compare_exchange_strong(expected, true)) return;
  log::info("pdfdrell_ui::app::updates", "update checks are not available in this build");
}

}  // namespace pdfdrell::ui::app
