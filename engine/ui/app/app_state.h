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
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/engine/engine.h"
#include "engine/ui/canvas/editor_services.h"
#include "engine/ui/app/clipboard.h"
#include "engine/ui/app/clipboard_images.h"
#include "engine/ui/app/control_plugin.h"
#include "engine/ui/app/default_app_prompt.h"
#include "engine/ui/app/exit_prompt.h"
#include "engine/ui/app/dropped_files.h"
#include "engine/ui/app/file_dialogs.h"
#include "engine/ui/app/file_watch.h"
#include "engine/ui/app/frame_document_ops.h"
#include "engine/ui/app/hand_over.h"
#include "engine/ui/app/links.h"
#include "engine/ui/app/new_pdfs.h"
#include "engine/ui/app/notice.h"
#include "engine/ui/app/ocr_review.h"
#include "engine/ui/app/open_worker.h"
#include "engine/ui/app/palette.h"
#include "engine/ui/app/persisted_lists.h"
#include "engine/ui/app/pinned_folders.h"
#include "engine/ui/app/pickers.h"
#include "engine/ui/app/recent_check.h"
#include "engine/ui/app/script_run.h"
#include "engine/ui/app/signature_intake.h"
#include "engine/ui/app/tool_operations.h"
#include "engine/ui/app/preferences.h"
#include "engine/ui/app/wheel_zoom.h"
#include "engine/ui/canvas/cache_pump.h"
#include "engine/ui/commands/command_table.h"
#include "engine/ui/app/window_fit.h"
#include "engine/ui/canvas/document_view.h"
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

// A request to lift the security restrictions of an open document.
struct PermissionsPrompt {
  std::uint64_t document_id = 0;
  std::string name;
  std::string typed;  // wiped when the request goes
  std::optional<std::string> error_line;
  std::optional<std::string> command;  // run once the restrictions are lifted
  PermissionsPrompt() = default;
  PermissionsPrompt(PermissionsPrompt&&) noexcept = default;
  PermissionsPrompt& operator=(PermissionsPrompt&&) noexcept = default;
  ~PermissionsPrompt();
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

// A command held back until the typed value of a form field is committed.
struct DeferredCommand {
  std::string id;
  std::optional<std::uint64_t> document;
  friend bool operator==(const DeferredCommand&, const DeferredCommand&) = default;
};

// Asks for a PDF to open and then runs `command` on it.
struct DocumentPickerRequest {
  std::string title;
  std::string command;
};

// The Combine files tab as the commands see it.
struct CombineTabState {
  bool exists = false;
  bool shown = false;
  std::size_t undo_depth = 0;
  std::size_t redo_depth = 0;
};

// The tools of the page view; 0 is the default tool.
namespace canvas_tools {
inline constexpr std::uint8_t kSelect = 0;
inline constexpr std::uint8_t kHand = 1;
inline constexpr std::uint8_t kForms = 2;
inline constexpr std::uint8_t kContentEditing = 9;
// The object-editing tool: text and images on the page.
inline constexpr std::uint8_t kObjectEditing = 10;
}  // namespace canvas_tools

// "system", "on" and "off" in any ASCII case.
std::optional<AnimationEffects> parse_animation_effects(std::string_view text);
// A typed zoom percentage ("150%", " 80 % ") as a factor; none unless finite and above 0.
std::optional<float> parse_zoom_percent(std::string_view text);

class AppState;
// Carries out one command; true when it ran.
using CommandHandler = std::function<bool(AppState&)>;

// The dialogs the document view's banners ask for.
enum class DocumentDialogRequest : std::uint8_t { SecurityProperties, AdvancedProperties, JavaScriptConsole };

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
  // Applies the saved preferences text, key by key; a value that does not
  // read leaves its setting as it was, and text that is not JSON changes nothing.
  void load_preferences(std::string_view text);
  // The keys of the continuations that later features read; they keep the
  // saved values for writing back meanwhile.
  void load_view_and_tool_preferences(const prefs::Json& saved);
  void load_signing_and_script_preferences(const prefs::Json& saved);
  // The preferences as saved under "pdfdrell": every key the reader reads,
  // over the keys of the loaded text that nothing here reads yet.
  std::string preferences_text() const;
  // Today's date in the pattern, or in the engine's date format without one.
  Expected<std::string, std::string> format_today(std::optional<std::string_view> pattern) const;
  void set_theme(Theme theme);
  SavedSettings& settings() { return settings_; }
  const SavedSettings& settings() const { return settings_; }
  Workspace default_mode() const { return default_mode_; }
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
  // ---- commands ----
  // Whether the command can run now, judged against the active document.
  bool is_command_enabled(const commands::CommandInfo& row) const;
  // Runs the command under a guard: true when it ran or faulted (the fault
  // becomes a notice), false when it was refused.
  bool execute_command(std::string_view id);
  // The entry of menus, the palette, buttons and the hub.
  void invoke_command(std::string_view id);
  // The entry of shortcuts and the menu bar: waits while a form field is typed into.
  void run_or_defer_command(toolkit::Context& context, std::string_view id);
  // Adds or replaces the code that carries out a command.
  void set_command_handler(std::string_view id, CommandHandler handler);
  const CommandHandler* find_command_handler(std::string_view id) const;
  std::vector<DeferredCommand>& deferred_commands() { return deferred_commands_; }
  CombineTabState& combine_tab() { return combine_tab_; }
  bool user_asked_to_open() const { return user_asked_to_open_; }
  const std::deque<DocumentPickerRequest>& waiting_document_pickers() const {
    return waiting_document_pickers_;
  }
  // Called when the document picker closes: the next waiting one starts.
  void document_picker_closed(std::optional<std::string> chosen_path, std::string command);
  void undo_or_redo(bool undo);

  // ---- workspaces, panels and tabs ----
  void set_workspace(Workspace workspace, bool select_category);
  void switch_mode(std::string_view category);
  void open_tools_hub();
  void dock_right_panel(std::optional<SidePanelKind> kind);
  void toggle_right_panel();
  void cycle_tab(bool forward);
  std::vector<std::size_t> tabs_in_pane(std::uint8_t pane) const;
  // The viewer preferences of the active tab's document that hide parts of the window.
  prefs::Json hidden_interface_record() const;
  const std::optional<std::string>& tool_category() const { return tool_category_; }
  bool tools_hub_open() const { return tools_hub_open_; }
  std::optional<std::uint64_t> hub_opened_from() const { return hub_opened_from_; }
  bool hub_opened_from_combine() const { return hub_opened_from_combine_; }
  std::uint8_t& canvas_tool() { return canvas_tool_; }
  // What the canvas's editors build their operations with; none: the
  // editors make no operations.
  void set_editor_services(std::shared_ptr<canvas::EditorServices> services) {
    editor_services_ = std::move(services);
  }
  std::optional<SidePanelKind> last_docked_right() const { return last_docked_right_; }
  std::optional<SidePanelKind> docked_before_read() const { return docked_before_read_; }
  bool comments_panel_closed() const { return comments_panel_closed_; }
  bool right_panel_closed() const { return right_panel_closed_; }

  // ---- full screen ----
  void set_full_screen(toolkit::Context& context, bool on);
  void set_full_screen_layout(bool on);
  bool full_screen() const { return full_screen_; }
  // The full-screen command: the window follows when it is there.
  void toggle_full_screen();
  // Stores the edited line of page text of the active tab, closing its editor.
  void finish_text_line_edit();

  // ---- keyboard ----
  // Routes this pass's keys to prompts, command shortcuts, tools and the
  // active tab's view; keys acted on are consumed.
  void handle_keys(toolkit::Context& context);
  // Set by the frame logic before handle_keys: plain keys must not reach the page.
  void set_plain_keys_blocked(bool blocked) { plain_keys_blocked_ = blocked; }
  bool plain_keys_blocked() const { return plain_keys_blocked_; }
  std::optional<std::uint8_t> space_held_tool() const { return space_held_tool_; }

  // The wheel and zoom input of the frames, read once per frame by the drawing.
  WheelState& wheel() { return wheel_; }

  // ---- pending actions and in-place edits ----
  // Carries out what the drawing left on the tabs: pending edits, form-field
  // events, the pending tab action. False when a typed value was refused.
  bool apply_pending_actions();
  // False only when the pending edit was a typed field value the document refused.
  bool apply_pending_tab_edit(std::size_t tab);
  // Stores the active tab's typed edits; false when the document refused one.
  bool commit_field_edit();
  void dispatch_field_focus_events(std::size_t tab);
  // Whether the tab holds edits that have not reached its document yet.
  bool tab_is_modified(std::size_t tab) const;
  void undo_in_editors();
  void redo_in_editors();
  // Applies one operation to the active document as one undo step; a
  // refusal shows "{label} failed: {e}".
  bool apply_edit(const engine::EditOp& op);
  std::optional<float>& split_view() { return split_view_; }
  bool& menu_open() { return menu_open_; }
  const std::set<std::uint64_t>& comment_edited_documents() const { return comment_edited_documents_; }
  // Whether a dialog, prompt or drag holds the window.
  bool window_busy() const;

  // ---- state ----
  Workspace workspace() const { return workspace_; }
  Theme theme() const { return theme_; }
  // The dark visuals in force: the theme's, or the system's under System.
  bool dark_mode() const { return dark_mode_; }
  engine::Engine& engine() { return engine_; }
  const engine::Engine& engine() const { return engine_; }
  // The tab's display title; none for a bad index or a document that is not open.
  std::optional<std::string> tab_title(std::size_t tab) const;
  const std::vector<DocTab>& tabs() const { return tabs_; }
  std::optional<std::size_t> active_tab() const { return active_tab_; }
  void set_active_tab(std::optional<std::size_t> tab) {
    active_tab_ = tab;
    // Activating the most recently activated tab again keeps the counter.
    if (tab && *tab < tabs_.size() &&
        (tabs_[*tab].activation_stamp == 0 || tabs_[*tab].activation_stamp != activation_counter_)) {
      tabs_[*tab].activation_stamp = ++activation_counter_;
    }
  }
  const std::vector<PendingOpen>& pending_opens() const { return pending_opens_; }
  const std::deque<QueuedOpen>& open_queue() const { return open_queue_; }
  const std::optional<PasswordPrompt>& password_prompt() const { return password_prompt_; }
  std::uint32_t consecutive_panicked_frames() const { return consecutive_panicked_frames_; }
  bool has_ui_context() const { return ui_context_ != nullptr; }
  std::optional<DialogKind>& open_dialog() { return open_dialog_; }
  bool& palette_open() { return palette_open_; }
  // The active tab, or null.
  DocTab* active_doc_tab() { return active_tab_ && *active_tab_ < tabs_.size() ? &tabs_[*active_tab_] : nullptr; }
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
  const FileWatchState& file_watch() const { return file_watch_; }

  // ---- native file pickers, one at a time ----
  // Starts the dialog now, or queues it behind the open one with a notice.
  void request_picker_for_tab(PickerRequest request);
  void request_picker_for_purpose(PickerPurpose purpose, PickerFollowUp follow_up);
  // Tests and the control channel answer dialogs from a preset list.
  void set_picker_runner(PickerRunner runner);
  std::size_t queued_pickers() const { return picker_queue_.size(); }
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
  const std::optional<PermissionsPrompt>& permissions_prompt() const { return permissions_prompt_; }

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
  // Shows the tab in the pane and makes it (or the tab that takes its place)
  // active; false for a bad index or when no tab could be made active.
  bool move_tab_to_pane(std::size_t tab, std::uint8_t pane);
  // Brings tabs and panes back to a consistent state after tabs were
  // opened, closed or moved, and renews tabs whose document another tab changed.
  void normalize_tabs();
  // Removes the tab; the active tab stays the same tab when it survives.
  void remove_tab(std::size_t tab);
  float split_ratio() const { return split_view_.value_or(0.5f); }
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
  // Puts the active tab's selected text on the system clipboard; false when
  // nothing is selected or copying is refused (the refusal is shown).
  bool copy_selected_text();
  // Carries out the form button or link action the tab's page view left
  // (widget_action_host.cpp).
  void run_tab_widget_action(std::size_t tab);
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
  // Copies the tab's selected comments as XFDF; true when it did.
  bool copy_comments(std::size_t tab);
  // Copies the tab's selected text, or starts copying the whole document's
  // text on a worker; false when nothing was selected or copying is refused.
  bool copy_selected_text(std::size_t tab, toolkit::Context* context);
  // Pastes the object clipboard onto the tab's current page and selects what it added.
  void paste_objects(std::size_t tab);
  // Copies picture `image` of the page as a picture; shows its own notices.
  virtual bool copy_image_to_clipboard(std::uint64_t document_id, std::uint64_t page, std::uint64_t image);
  std::optional<ObjectClipboard>& object_clipboard() { return object_clipboard_; }
  // Rich copies and pictures may use the system clipboard directly.
  bool& system_clipboard() { return system_clipboard_; }
  const std::optional<ClipboardJob>& clipboard_job() const { return clipboard_job_; }
  void cancel_clipboard_job();
  // Hands the whole-document text to the window once the worker has it.
  void pump_clipboard_job(toolkit::Context& context);

  // ---- clipboard images (clipboard_images.cpp) ----
  // Copies an encoded image as a bitmap; true when something was told to the user.
  bool copy_image_to_clipboard(ByteSpan image_bytes);
  // Inserts the clipboard's image into the active document as one undo step.
  // A target rectangle is used as given; else one is made around the paste
  // point (points of the page as shown) and handed back.
  void paste_image(std::uint64_t page, std::optional<engine::OpRect>& rect,
                   std::optional<std::array<double, 2>> point, const SystemClipboardContent& system, bool use_system,
                   const std::optional<OwnClipboardEntry>& own);
  bool& use_system_clipboard() { return use_system_clipboard_; }
  // A copy of text prepared in the background; the page-cache pump finishes it.
  void set_copy_job(canvas::CopyJob job) { copy_job_ = std::move(job); }
  const std::optional<canvas::CopyJob>& copy_job() const { return copy_job_; }
  // Puts text on the clipboard (the system's when it is used) and keeps it as the own entry.
  void set_clipboard_text(std::string text);
  const std::optional<OwnClipboardEntry>& own_clipboard_entry() const { return own_clipboard_entry_; }
  std::optional<ClipboardBitmap>& remembered_bitmap() { return remembered_bitmap_; }
  std::optional<ClipboardSourceFile>& remembered_source() { return remembered_source_; }

  // ---- file dialogs of the frame's commands (file_dialogs.cpp) ----
  void show_open_dialog();
  // Only with an active tab; the answer is dropped if the document changes meanwhile.
  void choose_file_to_attach();
  void choose_images();

  // ---- attachments (attachments.cpp) ----
  // Applies one change as an undo step; a refusal shows "{label} failed: {e}".
  bool apply_edit(std::uint64_t document_id, const engine::EditOp& op);
  // Attaches the file to the active document.
  void attach_file(const std::string& path);
  void attach_file_to(std::uint64_t document_id, const std::string& path);
  std::uint64_t attachments_added() const { return attachments_added_; }
  // The images-to-PDF workflow with the files read: one page per image.
  void create_pdf_from_images(std::vector<ImageInput> images);

  // ---- attachments of documents (attachment_open.cpp) ----
  // A PDF attachment opens in a tab of its own (once: again brings that tab
  // forward); anything else, or any attachment without `open_pdfs`, is
  // offered for saving.
  void open_attachment(std::uint64_t document_id, std::size_t index, bool open_pdfs);
  // Opens the attachment only when it is a PDF; nothing else happens.
  void open_attachment_as_pdf(std::uint64_t document_id, std::size_t index);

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
  // The files the last folder handed to the Combine workflow.
  const std::vector<std::string>& combine_input_files() const { return combine_input_files_; }

  // ---- new documents (new_pdfs.cpp) ----
  using NewDocumentResult = Expected<std::shared_ptr<const ByteVector>, std::string>;
  // Opens made PDF bytes as a new, unsaved document in an active tab of its
  // own; an error text when that could not be done.
  std::optional<std::string> add_new_document(std::string name, NewDocumentResult result);
  // The same under the name "{stem}.pdf" of the input.
  std::optional<std::string> open_converted_pdf(std::string_view input_name, NewDocumentResult result);
  // The images named at start-up: "Couldn't read {path}: {e}" for the first unreadable one.
  std::optional<std::string> create_pdf_from_image_files(std::span<const std::string> paths);
  // The command create.clipboard.
  void create_pdf_from_clipboard();
  // What the system clipboard holds for a new PDF: an image or text.
  virtual std::optional<ClipboardContent> read_clipboard_for_pdf();
  // The Combine files list, its undo and redo states and its revision.
  CombineListState& combine_list() { return combine_list_; }
  std::uint64_t combine_revision() const { return combine_revision_; }
  bool& combine_change_in_progress() { return combine_change_in_progress_; }
  // Keeps the list as it is now for undo, before a change.
  void add_combine_undo_entry();

  // ---- page clipboard (frame_document_ops.cpp) ----
  // Copies (or cuts, as one undo step) the active tab's selected pages, or its current page.
  void copy_or_cut_pages(bool cut);
  const std::optional<PageClipboard>& page_clipboard() const { return page_clipboard_; }
  // Straightens the photographed page of the tab's placed corners (mode 1,
  // level 50) and opens the preview.
  void start_camera_enhancement(std::size_t tab);
  // Applies the open preview again with its requested mode and level.
  void reapply_camera_enhancement(std::size_t tab);
  // Replaces every match, or the current one, of the tab's find-and-replace state.
  void replace_text_in_document(std::size_t tab, bool all);
  // Turns the web addresses of the active document's text into links.
  void create_links_from_urls();

  // ---- recognised-text review (ocr_review.cpp) ----
  OcrReview& ocr_review() { return ocr_review_; }
  // The recognition component; a build without one answers that it is not available.
  void set_ocr_recogniser(std::shared_ptr<OcrRecogniser> recogniser);
  OcrOptions& ocr_options() { return ocr_options_; }
  // Starts recognising the pages (none: all) of the document on a worker.
  void start_ocr_run(std::uint64_t document_id, std::vector<std::uint64_t> pages, OcrOptions options,
                     bool record_first_page);
  const std::optional<OcrRunSlot>& ocr_run() const { return ocr_run_; }
  void cancel_batch_recognition();
  std::shared_ptr<OcrProgress>& batch_recognition() { return batch_recognition_; }
  // Takes a finished run's answer into the review; the logic step does this every frame.
  void poll_ocr_run();
  // One frame of the review: its keys and the panels' actions, in their
  // order. False when the review is not shown (no tab, or another workspace).
  bool ocr_review_frame(toolkit::Context& context, OcrReviewActions actions);
  // Writes the bytes staged to the target: "Wrote {name}" or "Couldn't write {name}: {e}".
  void write_output_file(const std::filesystem::path& target, ByteSpan bytes);

  // ---- the unsaved-changes prompt (exit_prompt.cpp) ----
  std::optional<ExitPrompt>& exit_prompt() { return exit_prompt_; }
  // Closes the prompt and carries out the choice: Cancel keeps everything,
  // Don't save closes without saving, Save saves first and closes once saved.
  virtual void resolve_close_prompt(CloseChoice choice);

  // ---- the document view's banners (view_requests.cpp) ----
  // Carries out what the view of the tab asked for in this frame; a request
  // for a tab that is gone does nothing.
  void carry_out_view_result(std::optional<std::size_t> tab, const canvas::DocumentViewResult& result);
  std::optional<DocumentDialogRequest>& dialog_request() { return dialog_request_; }
  // The documents in which the user placed a signature in this run.
  std::set<std::uint64_t>& signature_added_documents() { return signature_added_documents_; }
  // What the canvas learns of documents beyond their sessions (signature
  // validation, XFA, stopped scripts); null while nothing more is known.
  void set_document_status(std::shared_ptr<const canvas::DocumentStatusSource> source) {
    document_status_ = std::move(source);
  }

  // ---- pinned folders of the Home page (pinned_folders.cpp) ----
  // Called on each frame that draws the Home page, with the frame time in seconds.
  void refresh_pinned_folders(double now);
  // Takes a finished scan's listings, keeping those of folders still pinned.
  void poll_pinned_folder_scan();
  void unpin_folder(const std::string& path);
  const std::vector<FolderListing>& folder_listings() const { return folder_listings_; }
  bool folder_scan_running() const { return folder_scan_slot_ != nullptr; }

  // ---- dropped files (dropped_files.cpp) ----
  // The files of a drop, where the pointer was and the frame clock in seconds.
  void handle_dropped_files(std::vector<std::string> paths, std::optional<std::array<float, 2>> point,
                            double now);
  // Inserts a waiting drop once the view has reported its place or its second has passed.
  void apply_pending_drop(double now);
  const std::optional<PendingDrop>& pending_drop() const { return pending_drop_; }
  // Inserts PDF files into the document as one edit and selects the new pages.
  void insert_dropped_files(std::vector<DroppedItem> files, std::uint64_t document_id,
                            std::optional<std::uint64_t> position);
  // Hands files to the Combine list; the ones it does not take are named in a notice.
  void add_files_to_combine(std::vector<std::string> files);

  // ---- signature pictures and photos (signature_intake.cpp) ----
  // The picture becomes the signature dialog's image; a failure is shown and changes nothing.
  void import_signature_image(PictureInput input);
  // The photo starts a photo-signature editor; a failure is shown and changes nothing.
  void use_signature_photo(PictureInput input);
  SignatureDialogState& signature_dialog() { return signature_dialog_; }
  void set_photo_tools(PhotoTools tools) { photo_tools_ = std::move(tools); }

  // ---- PDF/A conversion (tool_operations.cpp) ----
  void set_pdfa_checker(PdfaChecker checker) { pdfa_checker_ = std::move(checker); }
  void set_pdfa_level(bool pdfa_3b) { pdfa_3b_ = pdfa_3b; }
  // Checks the active document again for the chosen level.
  void refresh_pdfa_findings();
  // Converts the active document to the chosen level and tells what remains.
  void convert_to_pdfa();
  const std::optional<std::vector<std::string>>& pdfa_findings() const { return pdfa_findings_; }

 protected:
  // The work of the logic and drawing steps, each run inside its guard.
  virtual void frame_logic(toolkit::Context& context);
  virtual void draw_frame(toolkit::Context& context);
  // Snapshots unsaved documents for recovery after a frame fault.
  virtual void write_recovery_snapshot() {}
  // Shows the system's file dialog for a document to open; the answer comes
  // back through document_picker_closed.
  virtual void spawn_document_picker(const DocumentPickerRequest& request);
  // The set-field-value operation for the editor's value; none when the
  // value is unchanged or the field can't take it.
  virtual std::optional<engine::EditOp> build_field_value_edit(const panes::FormFieldEditor& editor) const;
  // Runs a form field's actions for an event; whether the document changed.
  virtual Expected<bool, std::string> run_widget_event(std::uint64_t document,
                                                       const panes::WidgetEvent& event);
  // The content edit for an edited line of page text; none when it changes nothing.
  virtual std::optional<engine::EditOp> build_content_edit(const DocTab& tab,
                                                           const panes::InPlaceText& line) const;
  // The page view's zoom and paging, which the page canvas carries out.
  virtual void zoom_step(DocTab& tab, bool zoom_in);
  virtual void zoom_at_point(DocTab& tab, float zoom, std::array<float, 2> point);
  virtual void step_page(DocTab& tab, bool forward);
  // The edit that moves the selected objects by a PDF-space offset, and
  // the "Move image" edit that puts a picture at a new rectangle; both are
  // built by the content editing tools, none without them.
  virtual std::optional<engine::EditOp> build_object_move(const engine::Session&, const panes::ObjectSelection&,
                                                          engine::OpPoint) const {
    return std::nullopt;
  }
  virtual std::optional<engine::EditOp> build_image_move(const engine::Session&, std::uint64_t, std::uint64_t,
                                                         engine::OpRect) const {
    return std::nullopt;
  }
  // The text the copied objects show, for the plain-text clipboard.
  virtual std::string copied_objects_text(const engine::ObjectsCopy&) const { return {}; }
  // The bytes of the document's attachment `index`, decoded from the
  // document as it stands; the reason when they can't be read.
  virtual Expected<ByteVector, std::string> read_attachment(const engine::Session& session, std::size_t index) const;
  // Whether a comment's record lets it move (not text markup, not locked);
  // the comment records live with the annotation model.
  virtual bool comment_can_move(std::uint64_t, std::uint64_t, std::uint64_t) const { return true; }
  // Whether the page list of the Pages panel has the keyboard focus.
  virtual bool page_list_focused(const toolkit::Context&, const DocTab&) const { return false; }
  // Whether the system clipboard holds a picture that another program put there.
  virtual bool system_clipboard_has_picture() const { return false; }
  // Pastes the program's own clipboard at the current page.
  virtual void paste_on_page(std::size_t) {}
  // Whether the forms tools have the page: the Forms tool, its modes, not the alternate.
  virtual bool forms_context() const { return canvas_tool_ == canvas_tools::kForms; }
  // Whether the focused widget is one of the tab's in-place text editors.
  virtual bool in_place_editor_focused(const toolkit::Context& context, const DocTab* tab) const;
  // Undoes or redoes the last change of the Combine files list, which the
  // combine workflow keeps.
  virtual void undo_combine_change(bool undo);
  // Carries out a tab action whose work lives in another feature.
  virtual void carry_out_tab_action(const panes::TabAction& action);
  // One undo or redo step in the toolkit's history of an editor's widget:
  // the restored text, or none when the history has no such step.
  virtual std::optional<std::string> text_edit_step(std::string_view widget, std::uint8_t pane,
                                                    const std::string& text, bool undo);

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
  void take_picker_results();
  bool picker_open() const;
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
  // The factor last handed to the toolkit, so that an unchanged one is not handed again.
  std::optional<float> applied_ui_zoom_;
  bool reload_changed_files_ = true;
  bool inline_work_ = false;
  FileWatchState file_watch_;
  void spawn_file_picker(PickerRequest request);
  std::shared_ptr<std::atomic<bool>> picker_busy_ = std::make_shared<std::atomic<bool>>(false);
  std::deque<PickerRequest> picker_queue_;
  std::shared_ptr<PickerResults> picker_results_ = std::make_shared<PickerResults>();
  PickerRunner picker_runner_;

  void handle_open_reply(PendingOpen pending, OpenReply reply);
  // The keyboard's steps on the active tab (keys.cpp, selection_keys.cpp).
  void page_view_keys(toolkit::Context& context, DocTab& tab, bool view_keys_held);
  void select_all_key(toolkit::Context& context, DocTab& tab);
  void selection_move_keys(toolkit::Context& context, DocTab& tab);
  void clipboard_keys(toolkit::Context& context, DocTab& tab);
  void copy_picked_picture(toolkit::Context& context, DocTab& tab);
  std::optional<std::uint64_t> prompt_target_;
  std::optional<PermissionsPrompt> permissions_prompt_;
  bool script_run_is_current(const PendingScriptRun& run) const;
  std::optional<PendingScriptRun> script_run_;
  std::shared_ptr<ScriptRunner> script_runner_;
  std::function<std::chrono::steady_clock::time_point()> script_clock_;
  std::string version_text_ = "0.21.1";
  std::string default_author_;
  std::string signing_server_override_;
  std::vector<PrivateDocumentEntry> private_documents_;
  // Commands.
  std::map<std::string, CommandHandler, std::less<>> command_handlers_;
  std::vector<DeferredCommand> deferred_commands_;
  CombineTabState combine_tab_;
  bool user_asked_to_open_ = false;
  bool document_picker_busy_ = false;
  std::deque<DocumentPickerRequest> waiting_document_pickers_;

  // Workspaces, panels and full screen.
  std::optional<std::string> tool_category_;
  bool tools_hub_open_ = false;
  std::optional<std::uint64_t> hub_opened_from_;
  bool hub_opened_from_combine_ = false;
  std::uint8_t canvas_tool_ = canvas_tools::kSelect;
  std::optional<SidePanelKind> last_docked_right_;
  std::optional<SidePanelKind> docked_before_read_;
  bool comments_panel_closed_ = false;
  bool right_panel_closed_ = false;
  bool full_screen_ = false;
  std::optional<std::uint8_t> tool_before_full_screen_;

  // Keyboard and wheel.
  WheelState wheel_;
  bool plain_keys_blocked_ = false;
  std::shared_ptr<canvas::EditorServices> editor_services_;
  std::optional<std::uint8_t> space_held_tool_;

  // Pending actions and editors.
  std::uint64_t activation_counter_ = 0;
  std::uint64_t last_tab_uid_ = 0;
  std::optional<float> split_view_;
  bool menu_open_ = false;
  std::set<std::uint64_t> comment_edited_documents_;

  // Preferences.
  SavedSettings settings_ = SavedSettings::from_environment();
  Workspace default_mode_ = Workspace::All;
  std::optional<prefs::Json> saved_preferences_;

  PendingWindowFit pending_window_fit_;
  std::optional<CommentClipboard> comment_clipboard_;
  OwnCopyMarker own_copy_marker_;
  PasteCounters paste_counters_;
  std::vector<std::uint64_t> copied_image_fingerprints_;
  std::optional<ObjectClipboard> object_clipboard_;
  std::optional<ClipboardJob> clipboard_job_;
  bool system_clipboard_ = true;
  std::uint64_t attachments_added_ = 0;
  std::optional<LinkConfirmation> link_confirmation_;
  bool pdf_link_confirmation_pending_ = false;
  std::vector<std::string> combine_input_files_;
  CombineListState combine_list_;
  std::vector<CombineListState> combine_undo_;
  std::vector<CombineListState> combine_redo_;
  std::uint64_t combine_revision_ = 0;
  bool combine_change_in_progress_ = false;
  NewDocumentResult pdf_from_images(const std::vector<ImageInput>& images);
  std::optional<PageClipboard> page_clipboard_;
  OcrReview ocr_review_;
  std::shared_ptr<OcrRecogniser> ocr_recogniser_ = unavailable_recogniser();
  OcrOptions ocr_options_;
  std::optional<OcrRunSlot> ocr_run_;
  std::shared_ptr<OcrProgress> batch_recognition_;
  Expected<void, std::string> launch_ocr_job(std::uint64_t document_id, std::vector<std::uint64_t> pages,
                                             const OcrOptions& options);
  void reload_first_tab_of(std::uint64_t document_id);
  void read_ocr_review_keys(toolkit::Context& context, OcrReviewActions& actions);
  void run_ocr_from_review();
  void accept_ocr_review();
  std::optional<ExitPrompt> exit_prompt_;
  DefaultAppPrompt default_app_prompt_{
      [] { (void)make_default_pdf_application(desktop_folders_from_environment()); },
      [](std::string_view answer) {
        (void)record_default_app_answer(desktop_folders_from_environment(), answer);
      }};
  std::optional<std::string> last_ui_language_;
  std::uint64_t signature_label_generation_ = 0;
  void renew_tab_from_session(std::size_t tab);
  std::uint8_t last_active_pane_ = 0;
  std::map<std::uint64_t, std::uint64_t> seen_revisions_;
  std::vector<SessionFileEntry> last_session_files_;
  std::optional<std::string> last_session_active_;
  bool reopen_last_session_ = false;
  std::vector<std::string> recent_paths_;
  RecentFilesCheck recent_check_;
  // Removes the tab, and its document when no other tab shows it.
  void close_tab_at(std::size_t index);
  std::optional<DocumentDialogRequest> dialog_request_;
  std::set<std::uint64_t> signature_added_documents_;
  std::shared_ptr<const canvas::DocumentStatusSource> document_status_;
  std::vector<FolderListing> folder_listings_;
  std::shared_ptr<FolderScanSlot> folder_scan_slot_;
  std::optional<double> last_folder_scan_;
  bool use_system_clipboard_ = false;
  std::optional<ClipboardBitmap> remembered_bitmap_;
  std::optional<ClipboardSourceFile> remembered_source_;
  std::shared_ptr<std::atomic<bool>> clipboard_job_cancel_;
  std::optional<canvas::CopyJob> copy_job_;
  std::optional<OwnClipboardEntry> own_clipboard_entry_;
  std::optional<PendingDrop> pending_drop_;
  bool drop_on_document_allowed(const DocTab& tab) const;
  void take_signature_drop(const std::string& path);
  SignatureDialogState signature_dialog_;
  PhotoTools photo_tools_;
  PdfaChecker pdfa_checker_;
  bool pdfa_3b_ = false;
  std::optional<std::vector<std::string>> pdfa_findings_;
  std::vector<std::string> pdfa_finding_texts_;
};

// The page's objects as the object-editing tool selects them.
Expected<std::vector<panes::ObjectEntry>, std::string> page_object_entries(const engine::Session& session,
                                                                         std::uint64_t page);

// A plain file name for saving an attachment or titling its tab: the last
// component, characters files can't hold replaced; "attachment" when nothing is left.
std::string attachment_file_name(std::string_view name);
// The first attachment of the document with exactly that name.
std::optional<std::size_t> find_attachment_by_name(const engine::Engine& engine, std::uint64_t document_id,
                                                   std::string_view name);

// The media type of an attachment by its name's extension, when known.
std::optional<std::string> attachment_media_type(std::string_view name);

// FitWindow and CenterWindow of the document's viewer preferences.
std::pair<bool, bool> viewer_window_preferences(const cos::Document& document);

// Called by the two steps right after they caught a fault of their work:
// logs it, snapshots unsaved documents, resets the modal state and tells the
// user. Throws InternalError again on the third faulty frame in a row.
void frame_guard(AppState& app, const std::string& message);

}  // namespace pdfdrell::ui::app
