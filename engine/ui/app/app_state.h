// The application object of the window: the one object the window shell
// drives. It holds the engine with every open document, the document tabs,
// the status notice, the frame guard's counters and the document-open
// worker. Everything here runs on the main thread; workers reach it only
// through shared channels and repaint requests.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/engine/engine.h"
#include "engine/ui/app/clipboard.h"
#include "engine/ui/app/default_app_prompt.h"
#include "engine/ui/app/file_watch.h"
#include "engine/ui/app/hand_over.h"
#include "engine/ui/app/links.h"
#include "engine/ui/app/new_pdfs.h"
#include "engine/ui/app/notice.h"
#include "engine/ui/app/open_worker.h"
#include "engine/ui/app/palette.h"
#include "engine/ui/app/persisted_lists.h"
#include "engine/ui/app/pickers.h"
#include "engine/ui/app/recent_check.h"
#include "engine/ui/app/script_run.h"
#include "engine/ui/app/window_fit.h"
#include "engine/ui/panes/doc_tab.h"
#include "engine/ui/toolkit/app.h"
#include "libs/i18n/catalog.h"

namespace pdfdrell::ui::app {

enum class Theme : std::uint8_t { System = 0, Light = 1, Dark = 2 };
enum class Workspace : std::uint8_t { All = 0, Read = 1, Edit = 2, Convert = 3, Sign = 4 };

using panes::DocTab;
using panes::PageLayoutChoice;
// "single", "continuous", "two-up", "two-page" and "two-up-single".
std::optional<PageLayoutChoice> parse_page_layout(std::string_view text);

// Where to go once a document is shown.
struct ExplicitDestination {
  std::uint64_t page_index = 0;
  friend bool operator==(const ExplicitDestination&, const ExplicitDestination&) = default;
};
struct NamedDestination {
  std::string name;
  friend bool operator==(const NamedDestination&, const NamedDestination&) = default;
};
using Destination = std::variant<std::monostate, ExplicitDestination, NamedDestination>;
// The PDF open parameters after "#": "page=N" and "nameddest=NAME", or a bare name.
Destination parse_open_parameters(std::string_view fragment);

// The frame's record of one open in flight.
struct PendingOpen {
  std::shared_ptr<OpenReplyChannel> reply;
  std::string name;
  std::optional<std::string> path;
  std::optional<FileStamp> stamp;
  Destination destination;
  std::optional<std::string> command;
  bool activate = true;
  std::uint64_t job_id = 0;
  PageLayoutChoice layout;
  // A reply taken from the channel that waits while another password
  // prompt is worked on.
  std::optional<OpenReply> stashed;
  // The bytes sent with a password retry, for the next prompt.
  std::shared_ptr<const ByteVector> bytes;
  // Keeps a pending attachment-open request waiting while set.
  bool hold_attachment = false;
};

struct OpenRequest {
  std::string name;
  std::optional<std::string> path;
  std::optional<WipedText> password;
  OpenSource source;
  std::optional<FileStamp> stamp;
  Destination destination;
  std::optional<std::string> command;
  bool activate = true;
};

struct QueuedOpen {
  std::string path;
  Destination destination;
  std::optional<std::string> command;
  PageLayoutChoice layout;
};

// Kept while the user is asked for a document's password.
struct PasswordPrompt {
  std::string name;
  WipedText typed;
  std::optional<std::string> path;
  std::optional<std::string> message;
  std::optional<FileStamp> stamp;
  Destination destination;
  std::shared_ptr<const ByteVector> bytes;
  std::optional<std::string> command;
  PageLayoutChoice layout;
  bool activate = true;
};

enum class OpenOutcome { OpenedNow, AlreadyOpen, OnItsWay, Failed };

// The modal dialogs of the frame; the guard closes whichever is open.
enum class DialogKind : std::uint8_t { About, Preferences, Other };

class AppState : public toolkit::App {
 public:
  // A new application object with its initial values.
  static std::unique_ptr<AppState> start_services();
  AppState();
  ~AppState() override;
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // ---- the window shell's interface ----
  void logic(toolkit::Context& context) override;
  void ui(toolkit::Context& context) override;
  void save(toolkit::Storage& storage) override;
  void on_exit() override {}
  std::array<float, 4> clear_color() const override {
    return {8.0f / 255, 8.0f / 255, 8.0f / 255, 180.0f / 255};
  }

  // ---- preferences and window state ----
  // The saved preferences text, kept whole for saving until its reader exists.
  void load_preferences(std::string_view text) { preferences_text_ = std::string(text); }
  void set_saved_window_state(std::optional<std::string> text) { window_state_ = std::move(text); }
  void set_ui_scale(std::optional<float> scale);
  std::optional<float> ui_scale() const { return ui_scale_; }

  // ---- notices ----
  void show_notice(std::string_view english);
  // The template is translated, then its {name} places are filled.
  void show_notice_fmt(std::string_view english,
                       std::span<const std::pair<std::string_view, std::string>> values);
  const std::optional<Notice>& notice() const { return status_notice_.current(); }
  // The same replacement, without translating: for texts already in the
  // user's language, such as an error's own text.
  void set_notice(std::string_view text) { status_notice_.replace(std::string(text)); }
  void set_notice_string(std::string text) { status_notice_.replace(std::move(text)); }
  StatusNotice& status_notice() { return status_notice_; }

  // ---- window ----
  void set_window_title(std::string title);
  const std::string& window_title() const { return window_title_; }

  // ---- opening ----
  OpenOutcome open_file_with_fragment(std::string_view file, std::optional<std::string> command,
                                      PageLayoutChoice layout);
  OpenOutcome open_paths(const std::string& path, Destination destination,
                         std::optional<std::string> command, PageLayoutChoice layout);
  void set_deferred_layout(PageLayoutChoice layout) { deferred_layout_ = layout; }
  void apply_deferred_layout();
  Expected<std::uint64_t, std::string> start_open_worker(OpenRequest request, bool first);
  Expected<void, std::string> open_bytes_now(std::string name, std::shared_ptr<const ByteVector> bytes,
                                             std::optional<std::string> path, bool activate);
  Expected<void, std::string> open_pdf_bytes_now(std::string name, std::optional<std::string> path,
                                                 std::shared_ptr<const ByteVector> bytes,
                                                 std::optional<std::string_view> password,
                                                 bool activate);
  void go_to_destination_in_tab(std::size_t tab, const Destination& destination);
  void go_to_destination_in_last_tab(const Destination& destination);
  void apply_link_destination(std::size_t tab, const Destination& destination);
  // Runs a command of the command table; none exist yet, so every id is refused.
  void execute_command(std::string_view id);

  // ---- state ----
  Workspace workspace() const { return workspace_; }
  Theme theme() const { return theme_; }
  // The dark visuals in force: the theme's, or the system's under System.
  bool dark_mode() const { return dark_mode_; }
  engine::Engine& engine() { return engine_; }
  const std::vector<DocTab>& tabs() const { return tabs_; }
  std::optional<std::size_t> active_tab() const { return active_tab_; }
  void set_active_tab(std::optional<std::size_t> tab) { active_tab_ = tab; }
  const std::vector<PendingOpen>& pending_opens() const { return pending_opens_; }
  const std::deque<QueuedOpen>& open_queue() const { return open_queue_; }
  const std::optional<PasswordPrompt>& password_prompt() const { return password_prompt_; }
  std::uint32_t consecutive_panicked_frames() const { return consecutive_panicked_frames_; }
  bool has_ui_context() const { return ui_context_ != nullptr; }
  std::optional<DialogKind>& open_dialog() { return open_dialog_; }
  bool& palette_open() { return palette_open_; }
  // Tests put tabs in place without documents.
  std::vector<DocTab>& tabs_for_testing() { return tabs_; }

  // ---- the frame spine ----
  // True while any prompt or modal request of the frame waits; work that
  // would change a document under an open question waits while it holds.
  bool prompt_open() const;
  // A dialog, a prompt or a native file picker is open: the steps that take
  // replies or run commands keep their input for a later frame.
  bool frame_is_modal() const;
  // Counts the changes of the open dialog, so that a newly opened dialog
  // gets fresh widget state.
  std::uint64_t dialog_generation() const { return dialog_generation_; }
  // Set once the window shows anything besides the empty home page.
  bool in_use() const { return in_use_; }
  // Queued by menus, buttons and the palette; run by the next frame while
  // the document it was meant for (or no document) is active.
  void queue_command(std::string id, std::optional<std::uint64_t> document);
  const std::shared_ptr<HandOverLists>& hand_over_lists() const { return hand_over_lists_; }
  void set_hand_over_source(HandOverSource source) { hand_over_source_ = std::move(source); }

  // ---- language, theme and zoom ----
  const std::string& language_preference() const { return language_preference_; }
  // A value that does not normalise leaves the setting as it was.
  bool set_language_preference(std::string_view code);
  void set_engine_language_override(std::optional<std::string> code) {
    engine_language_override_ = std::move(code);
  }
  // The language of the engine's own texts, as the last frame set it.
  const std::string& engine_language() const { return engine_language_; }
  void set_theme(Theme theme) { theme_ = theme; }
  // What the system says of its theme: dark, light or unknown.
  void set_system_dark(std::optional<bool> dark) { system_dark_ = dark; }
  void set_fixed_pixel_density(std::optional<float> density) { fixed_pixel_density_ = density; }
  float ui_zoom_factor() const { return ui_zoom_factor_; }
  // Gives the engine its signature labels in the language; nothing when the
  // language is the one given last.
  void set_ui_language(std::uint64_t language, std::shared_ptr<const i18n::TranslationCatalog> catalog);
  std::uint64_t signature_label_generation() const { return signature_label_generation_; }

  // ---- files changed on disk ----
  void set_reload_changed_files(bool on) { reload_changed_files_ = on; }
  // Background work (the file watch among it) runs on the UI thread.
  void set_inline_work(bool on) { inline_work_ = on; }
  // The Reload action of the changed-on-disk notice: read the file again now.
  void request_file_reload(std::uint64_t document_id) { file_watch_.reload_request = document_id; }
  // Accepts a stamp for the document's file; every call starts a new generation.
  void record_stamp(std::uint64_t document_id, const std::optional<FileStamp>& stamp);
  void reload_tab_from_bytes(std::size_t tab, std::shared_ptr<const ByteVector> bytes);
  // The tab's document has unsaved work in the UI.
  bool tab_is_modified(std::size_t tab) const;
  const FileWatchState& file_watch() const { return file_watch_; }

  // ---- native file pickers, one at a time ----
  void request_picker_for_purpose(PickerPurpose purpose, PickerFollowUp follow_up);
  // The page requests of the page commands and the tabs' page actions.
  void request_insert_pages(std::optional<std::uint64_t> position);
  void request_replace_pages();

  // ---- prompts over the frame ----
  // The open-password prompt's answer: none when cancelled. A typed
  // password opens the document again, through the worker once the window runs.
  void answer_open_password(std::optional<std::string> typed);
  // Asks for the permissions password of the active tab's document.
  void request_permissions_password(std::optional<std::string> command);
  void answer_permissions_prompt(std::optional<std::string> typed);

  // ---- recent files ----
  // The paths of the recent-files list; gone files are removed by the check.
  std::vector<std::string>& recent_paths() { return recent_paths_; }
  RecentFilesCheck& recent_check() { return recent_check_; }

  // ---- the last session ----
  void set_last_session(std::vector<SessionFileEntry> files, std::optional<std::string> active_path);
  void set_reopen_last_session(bool on) { reopen_last_session_ = on; }
  // Opens the last session's files again at their pages, once; files given
  // on the command line or recovered from snapshots are left to those.
  void reopen_last_session(std::span<const std::string> command_line,
                           std::span<const std::string> recovered = {});

  // ---- panes and tabs ----
  // The indices of the tabs shown in the pane, in tab order.
  std::vector<std::size_t> tabs_in_pane(std::uint8_t pane) const;
  // Shows the tab in the pane and makes it (or the tab that takes its place)
  // active; false for a bad index or when no tab could be made active.
  bool move_tab_to_pane(std::size_t tab, std::uint8_t pane);
  // Brings tabs and panes back to a consistent state after tabs were
  // opened, closed or moved, and renews tabs whose document another tab changed.
  void normalize_tabs();
  // Removes the tab; the active tab stays the same tab when it survives.
  void remove_tab(std::size_t tab);
  bool split_view() const { return split_view_; }
  float split_ratio() const { return split_ratio_; }
  std::uint64_t activation_counter() const { return activation_counter_; }

  // ---- initial state ----
  const std::string& version_text() const { return version_text_; }
  const std::string& default_author() const { return default_author_; }
  const std::string& signing_server_override() const { return signing_server_override_; }
  const std::vector<PrivateDocumentEntry>& private_documents() const { return private_documents_; }

  // ---- form scripts ----
  // The one supervised run; a new one replaces it.
  void start_script_run(PendingScriptRun run, std::shared_ptr<ScriptRunner> runner);
  const std::optional<PendingScriptRun>& script_run() const { return script_run_; }
  void set_script_clock(std::function<std::chrono::steady_clock::time_point()> clock) {
    script_clock_ = std::move(clock);
  }
  std::optional<std::uint64_t> prompt_target() const { return prompt_target_; }
  // ---- window fit (window_fit.cpp) ----
  // Records a fit and/or centring for a document that opened as the only tab.
  void record_window_fit(std::uint64_t document_id, bool fit, bool centre);
  // Records what the document's viewer preferences ask, when it is the only tab.
  void note_viewer_window_preferences(std::uint64_t document_id);
  // Carries out a pending fit once the page area has a size (30 frames at most).
  void window_fit_step(toolkit::Context& context);
  const PendingWindowFit& pending_window_fit() const { return pending_window_fit_; }

  // ---- default PDF application prompt (default_app_prompt.cpp) ----
  DefaultAppPrompt& default_app_prompt() { return default_app_prompt_; }
  // Decides once, on the first drawn frame, whether to ask.
  void decide_default_app_prompt();

  // ---- clipboard (clipboard.cpp) ----
  // Whether text and images may be copied out of the document; shows the
  // refusal itself.
  bool check_copy_allowed(std::uint64_t document_id);
  // Whether the document may be changed with `permission_bit` (kModifyContents
  // or kAnnotate); shows the refusal itself.
  bool check_change_allowed(std::uint64_t document_id, std::uint32_t permission_bit);
  bool is_own_object_copy(std::span<const PasteItem> items) const;
  // With accept false the items are only let go.
  void paste_clipboard_items(std::size_t tab, std::span<const PasteItem> items, bool accept);
  void paste_image(std::size_t tab, std::uint64_t page, std::uint32_t width, std::uint32_t height,
                   ByteVector rgba);
  struct CommentPlacement {
    std::uint64_t page = 0;
    double x = 0, y = 0;
  };
  // Whether the paste was handled.
  bool paste_comments(std::size_t tab, std::optional<std::string> xfdf,
                      std::optional<CommentPlacement> placement);
  std::optional<CommentClipboard>& comment_clipboard() { return comment_clipboard_; }
  OwnCopyMarker& own_copy_marker() { return own_copy_marker_; }
  PasteCounters& paste_counters() { return paste_counters_; }
  // The images this window last put on the clipboard.
  std::vector<std::uint64_t>& copied_image_fingerprints() { return copied_image_fingerprints_; }

  // ---- file dialogs and lifting restrictions (pickers.cpp) ----
  void show_open_dialog();
  // Only with an active tab; the answer is dropped if the document changes meanwhile.
  void choose_file_to_attach();
  void choose_images();
  // Opens the dialog now, or queues it behind the one that is open.
  void request_picker_for_tab(PickerRequest request);
  // Handles closed dialogs and opens the next queued one; the frame logic calls it.
  void poll_file_pickers();
  void set_picker_runner(toolkit::PickerRunner runner) { picker_runner_ = std::move(runner); }
  std::size_t queued_pickers() const { return picker_queue_.size(); }
  bool picker_open() const { return picker_busy_->load(); }
  void ask_to_unlock(std::optional<std::string> command);
  // The user's answer: none when cancelled. The password is wiped once used.
  void finish_unlock(std::optional<Secret> answer);
  const std::optional<UnlockPrompt>& unlock_prompt() const { return unlock_prompt_; }

  // ---- attachments (attachments.cpp) ----
  // Applies one change as an undo step; a refusal shows "{label} failed: {e}".
  bool apply_edit(std::uint64_t document_id, const engine::EditOp& op);
  // Attaches the file to the active document.
  void attach_file(const std::string& path);
  void attach_file_to(std::uint64_t document_id, const std::string& path);
  std::uint64_t attachments_added() const { return attachments_added_; }
  // The images-to-PDF workflow with the files read.
  void create_pdf_from_images(std::vector<std::pair<std::string, ByteVector>> images);

  // ---- addresses asked for by documents (links.cpp) ----
  // Checks the address; a refusal is shown, an accepted one waits for the
  // user's confirmation.
  void request_open_link(std::string_view address, LinkAsker asker);
  std::optional<LinkConfirmation>& link_confirmation() { return link_confirmation_; }
  // The confirmation before following a link to another PDF file blocks this one.
  bool& pdf_link_confirmation_pending() { return pdf_link_confirmation_pending_; }

  // ---- Combine from a folder (new_pdfs.cpp) ----
  // Finds the files Combine accepts and hands them to the Combine list.
  void add_folder_to_combine(const std::filesystem::path& folder, bool subfolders);
  // The files waiting for the Combine workflow.
  const std::vector<std::string>& combine_input_files() const { return combine_input_files_; }

 protected:
  // The work of the logic and drawing steps, each run inside its guard.
  virtual void frame_logic(toolkit::Context& context);
  virtual void draw_frame(toolkit::Context& context);
  // Snapshots unsaved documents for recovery after a frame fault.
  virtual void write_recovery_snapshot() {}

 private:
  friend void frame_guard(AppState& app, const std::string& message);

  void collect_open_replies();
  void drain_open_queue();
  void add_opened_document(engine::Session session, const std::optional<FileStamp>& stamp,
                           bool activate);
  void finish_new_tab(PageLayoutChoice layout, const Destination& destination,
                      const std::optional<std::string>& command);
  engine::SessionOpenContext open_settings() const;
  bool modal_showing() const;
  std::size_t open_limit() const;

  engine::Engine engine_;
  std::vector<DocTab> tabs_;
  std::optional<std::size_t> active_tab_;
  Workspace workspace_ = Workspace::All;
  Theme theme_ = Theme::System;
  bool dark_mode_ = false;
  std::optional<float> ui_scale_;

  toolkit::Context* ui_context_ = nullptr;
  std::string window_title_;
  std::string window_title_sent_;
  std::optional<std::string> window_state_;
  std::optional<std::string> preferences_text_;
  StatusNotice status_notice_;
  std::chrono::steady_clock::time_point clock_start_ = std::chrono::steady_clock::now();

  // The frame guard's counters.
  std::uint32_t consecutive_panicked_frames_ = 0;
  bool panicked_this_frame_ = false;
  bool logic_step_pending_ = false;
  std::optional<DialogKind> open_dialog_;
  bool palette_open_ = false;

  // Opening.
  std::shared_ptr<OpenWorker> open_worker_;
  std::uint64_t last_job_id_ = 0;
  std::vector<PendingOpen> pending_opens_;
  std::deque<QueuedOpen> open_queue_;
  bool draining_queue_ = false;
  std::optional<PasswordPrompt> password_prompt_;
  PageLayoutChoice deferred_layout_;
  std::optional<std::uint64_t> layout_target_;

  // The frame spine's steps, in the order frame_logic runs them.
  void track_dialog_generation();
  void apply_language();
  void apply_fonts_and_theme(toolkit::Context& context);
  void apply_zoom_factor(toolkit::Context& context);
  void take_hand_over_lists();
  void take_hand_over_source(toolkit::Context& context);
  void track_active_document();
  void run_queued_commands(std::vector<std::pair<std::string, std::optional<std::uint64_t>>> queued);
  void start_update_check_once();
  void supervise_script_run();
  void watch_open_files();
  void show_prompts(toolkit::Context& context);
  void draw_status_notice(toolkit::Context& context, double now);

  std::optional<DialogKind> dialog_seen_;
  std::uint64_t dialog_generation_ = 0;
  bool in_use_ = false;
  std::optional<std::uint64_t> last_active_document_;
  std::vector<std::pair<std::string, std::optional<std::uint64_t>>> queued_commands_;
  std::shared_ptr<HandOverLists> hand_over_lists_ = std::make_shared<HandOverLists>();
  HandOverSource hand_over_source_;
  std::string language_preference_ = "auto";
  std::optional<std::string> engine_language_override_;
  std::string engine_language_ = "en";
  std::optional<std::uint8_t> font_script_installed_;
  std::optional<bool> applied_dark_;  // the theme installed in the toolkit
  std::optional<bool> system_dark_;
  std::optional<float> fixed_pixel_density_;
  float ui_zoom_factor_ = 1;
  bool reload_changed_files_ = true;
  bool inline_work_ = false;
  FileWatchState file_watch_;

  void handle_open_reply(PendingOpen pending, OpenReply reply);
  std::optional<std::uint64_t> prompt_target_;
  bool script_run_is_current(const PendingScriptRun& run) const;
  std::optional<PendingScriptRun> script_run_;
  std::shared_ptr<ScriptRunner> script_runner_;
  std::function<std::chrono::steady_clock::time_point()> script_clock_;
  std::string version_text_ = "0.21.1";
  std::string default_author_;
  std::string signing_server_override_;
  std::vector<PrivateDocumentEntry> private_documents_;
  std::optional<std::string> last_ui_language_;
  std::uint64_t signature_label_generation_ = 0;
  void renew_tab_from_session(std::size_t tab);
  bool split_view_ = false;
  float split_ratio_ = 0.5f;
  std::uint8_t last_active_pane_ = 0;
  std::uint64_t activation_counter_ = 0;
  std::uint64_t last_tab_identity_ = 0;
  std::map<std::uint64_t, std::uint64_t> seen_revisions_;
  std::vector<SessionFileEntry> last_session_files_;
  std::optional<std::string> last_session_active_;
  bool reopen_last_session_ = false;
  std::vector<std::string> recent_paths_;
  RecentFilesCheck recent_check_;
  PendingWindowFit pending_window_fit_;
  std::optional<CommentClipboard> comment_clipboard_;
  OwnCopyMarker own_copy_marker_;
  PasteCounters paste_counters_;
  std::vector<std::uint64_t> copied_image_fingerprints_;
  struct OpenPicker {
    PickerRequest request;
    std::shared_ptr<toolkit::PickerReply> reply;
  };
  void spawn_picker(PickerRequest request);
  void handle_picker_answer(const PickerRequest& request, toolkit::PickerAnswer answer);
  std::shared_ptr<std::atomic<bool>> picker_busy_ = std::make_shared<std::atomic<bool>>(false);
  std::deque<PickerRequest> picker_queue_;
  std::vector<OpenPicker> open_pickers_;
  toolkit::PickerRunner picker_runner_ = toolkit::native_picker_runner();
  std::optional<UnlockPrompt> unlock_prompt_;
  std::uint64_t attachments_added_ = 0;
  std::optional<LinkConfirmation> link_confirmation_;
  bool pdf_link_confirmation_pending_ = false;
  std::vector<std::string> combine_input_files_;
  DefaultAppPrompt default_app_prompt_{
      [] { (void)make_default_pdf_application(desktop_folders_from_environment()); },
      [](std::string_view answer) {
        (void)record_default_app_answer(desktop_folders_from_environment(), answer);
      }};
};

// The media type of an attachment by its name's extension, when known.
std::optional<std::string> attachment_media_type(std::string_view name);

// FitWindow and CenterWindow of the document's viewer preferences.
std::pair<bool, bool> viewer_window_preferences(const cos::Document& document);

// Called by the two steps right after they caught a fault of their work:
// logs it, snapshots unsaved documents, resets the modal state and tells the
// user. Throws InternalError again on the third faulty frame in a row.
void frame_guard(AppState& app, const std::string& message);

}  // namespace pdfdrell::ui::app
