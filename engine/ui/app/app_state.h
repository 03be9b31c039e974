// The application object of the window: the one object the window shell
// drives. It holds the engine with every open document, the document tabs,
// the status notice, the frame guard's counters and the document-open
// worker. Everything here runs on the main thread; workers reach it only
// through shared channels and repaint requests.
#pragma once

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
#include "engine/ui/app/open_worker.h"
#include "engine/ui/app/preferences.h"
#include "engine/ui/app/wheel_zoom.h"
#include "engine/ui/commands/command_table.h"
#include "engine/ui/panes/doc_tab.h"
#include "engine/ui/toolkit/app.h"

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

struct Notice {
  std::string text;
  double first_drawn = 0;  // seconds of the frame clock; 0 until drawn
};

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
  const std::optional<Notice>& notice() const { return notice_; }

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
  std::optional<std::string>& comment_clipboard() { return comment_clipboard_; }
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
  const std::vector<DocTab>& tabs() const { return tabs_; }
  std::optional<std::size_t> active_tab() const { return active_tab_; }
  void set_active_tab(std::optional<std::size_t> tab) {
    active_tab_ = tab;
    if (tab && *tab < tabs_.size()) tabs_[*tab].activation_stamp = ++activation_counter_;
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
  // Whether the focused widget is one of the tab's in-place text editors.
  virtual bool in_place_editor_focused(const toolkit::Context& context, const DocTab* tab) const;
  // Undoes or redoes the last change of the Combine files list, which the
  // combine workflow keeps.
  virtual void undo_combine_change(bool) {}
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
  std::optional<Notice> notice_;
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

  // Commands.
  std::map<std::string, CommandHandler, std::less<>> command_handlers_;
  std::vector<DeferredCommand> deferred_commands_;
  CombineTabState combine_tab_;
  std::optional<std::string> comment_clipboard_;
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
};

// Called by the two steps right after they caught a fault of their work:
// logs it, snapshots unsaved documents, resets the modal state and tells the
// user. Throws InternalError again on the third faulty frame in a row.
void frame_guard(AppState& app, const std::string& message);

}  // namespace pdfdrell::ui::app
