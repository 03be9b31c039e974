#include "engine/ui/app/app_state.h"

#include <cstdint>
#include <system_error>

#include "engine/base/log.h"
#include "engine/base/panic.h"
#include "engine/ui/app/small_helpers.h"
#include "engine/ui/canvas/document_view.h"
#include "engine/ui/toolkit/frame.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::app {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kOpenTarget = "pdfdrell_ui::app::open";

std::string display_name(const fs::path& path) {
  if (path.has_filename()) return path.filename().string();
  return path.string();
}

bool names_file(const fs::path& path) {
  std::error_code ec;
  const auto status = fs::status(path, ec);
  return !ec && fs::exists(status) && !fs::is_directory(status);
}

bool same_file(const std::string& a, const std::string& b) { return paths_refer_to_same_file(a, b); }

}  // namespace

std::optional<PageLayoutChoice> parse_page_layout(std::string_view text) {
  if (text == "single") return PageLayoutChoice{0, false};
  if (text == "continuous") return PageLayoutChoice{0, true};
  if (text == "two-up") return PageLayoutChoice{1, true};
  if (text == "two-page" || text == "two-up-single") return PageLayoutChoice{1, false};
  return std::nullopt;
}


AppState::AppState() = default;

AppState::~AppState() {
  if (open_worker_) open_worker_->stop();
}

void AppState::set_ui_scale(std::optional<float> scale) {
  if (scale && !(*scale >= 0.5f && *scale <= 3.0f)) scale.reset();
  ui_scale_ = scale;
}

void AppState::show_notice(std::string_view english) {
  status_notice_.replace(i18n::tr_owned(english));
  log::info("pdfdrell_ui::app::notice", status_notice_.current()->text);
}

void AppState::show_notice_fmt(std::string_view english,
                               std::span<const std::pair<std::string_view, std::string>> values) {
  // The template is translated before it is filled, so that the catalogue
  // finds it and a translator may move the placeholders.
  std::vector<i18n::Placeholder> pairs;
  pairs.reserve(values.size());
  for (const auto& [key, value] : values) pairs.emplace_back(key, value);
  status_notice_.replace(i18n::fill_placeholders(i18n::tr(english), pairs));
  log::info("pdfdrell_ui::app::notice", status_notice_.current()->text);
}

void AppState::set_window_title(std::string title) {
  window_title_ = std::move(title);
  if (ui_context_ != nullptr && window_title_ != window_title_sent_) {
    window_title_sent_ = window_title_;
    ui_context_->send({toolkit::ViewportCommand::Kind::Title, window_title_, 0, 0, false, {}});
  }
}

// ---- the two steps and their guard ----

void AppState::logic(toolkit::Context& context) {
  if (logic_step_pending_ && !panicked_this_frame_) consecutive_panicked_frames_ = 0;
  panicked_this_frame_ = false;
  logic_step_pending_ = true;
  try {
    frame_logic(context);
  } catch (...) {
    frame_guard(*this, panic_message(std::current_exception()));
  }
}

void AppState::ui(toolkit::Context& context) {
  logic_step_pending_ = false;
  try {
    draw_frame(context);
  } catch (...) {
    // Whatever the drawing left open is closed so that the frame can end.
    toolkit::recover_frame_after_fault();
    frame_guard(*this, panic_message(std::current_exception()));
  }
  if (!panicked_this_frame_) consecutive_panicked_frames_ = 0;
}

void frame_guard(AppState& app, const std::string& message) {
  constexpr std::string_view target = "pdfdrell_ui::app_guard";
  log::error(target, "a frame panicked and was caught: " + message);
  if (!app.panicked_this_frame_) {
    app.panicked_this_frame_ = true;
    if (app.consecutive_panicked_frames_ != UINT32_MAX) ++app.consecutive_panicked_frames_;
  }
  try {
    app.write_recovery_snapshot();
  } catch (...) {
    log::error(target, "snapshotting unsaved documents after a frame panic failed: " +
                           panic_message(std::current_exception()));
  }
  if (app.consecutive_panicked_frames_ > 2) throw InternalError(message);
  app.open_dialog_.reset();
  app.palette_open_ = false;
  if (app.active_tab_ && *app.active_tab_ >= app.tabs_.size()) {
    app.active_tab_ = app.tabs_.empty() ? std::nullopt : std::optional<std::size_t>(app.tabs_.size() - 1);
  }
  const std::pair<std::string_view, std::string> values[] = {{"m", message}};
  app.show_notice_fmt("That didn't work: an internal error stopped it ({m}).", values);
  if (app.ui_context_ != nullptr) app.ui_context_->request_repaint();
}

void AppState::draw_frame(toolkit::Context& context) {
  ui_context_ = &context;
  const double now =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - clock_start_).count() + 1;
  // The page-image cache pump, then the active tab's pages over the window.
  const toolkit::WindowInfo& window = context.window();
  canvas::DocumentViewSettings canvas_settings;
  const Palette palette = current_palette(context);
  const auto colour = [](Colour c) { return toolkit::Color32{c.r, c.g, c.b, c.a}; };
  canvas_settings.palette = {colour(palette.shadow), colour(palette.border), colour(palette.text_faint),
                             palette.dark};
  canvas_settings.blocked = modal_showing();
  canvas_settings.tool = canvas_tool_;
  canvas_settings.panel = colour(palette.panel);
  canvas_settings.accent = colour(palette.accent);
  canvas_settings.grid_zoom_preference = &settings_.organize_zoom;
  canvas_settings.banner_colours.fill = colour(palette.accent_soft);
  canvas_settings.banner_colours.icon = colour(palette.accent_strong);
  canvas_settings.banner_colours.text = colour(palette.text);
  canvas_settings.banner_colours.button = colour(palette.input);
  canvas_settings.banner_colours.button_hover = colour(palette.hover);
  canvas_settings.banner_colours.button_border = colour(palette.border);
  canvas_settings.banner_colours.accent = colour(palette.accent);
  canvas_settings.document_status = document_status_.get();
  canvas_settings.show_secured_notice = settings_.show_secured_notice;
  canvas_settings.flatten_fill_rado = settings_.flatten_fill_rado;
  const std::vector<std::uint64_t> signed_here(signature_added_documents_.begin(),
                                               signature_added_documents_.end());
  canvas_settings.signature_added_documents = signed_here;
  // The overlays and in-place editors of the active tab.
  canvas::EditorFrame editors;
  const engine::Session* shown = active_tab_ && *active_tab_ < tabs_.size()
                                     ? engine_.find(tabs_[*active_tab_].document_id)
                                     : nullptr;
  if (shown != nullptr) {
    canvas::PageInputContext& input = editors.page_input;
    input.pages = shown->pages();
    if (shown->report()) input.comments = shown->report()->annotations;
    input.author = default_author_;
    input.canvas = {0, 0, window.width, window.height};
    input.keyboard_taken = plain_keys_blocked_;
    input.comments_hidden = shown->comments_hidden();
    input.may_annotate = shown->may_annotate();
    input.services = editor_services_.get();
    input.session = shown;
    input.palette = {colour(palette.popup), colour(palette.border), colour(palette.text), colour(palette.popup),
                     colour(palette.border), colour(palette.shadow), palette.dark};
    canvas_settings.editors = &editors;
  }
  canvas::DocumentViewResult view = canvas::draw_document_canvas(
      context, engine_, tabs_, active_tab_, {0, 0, window.width, window.height}, canvas_settings, &copy_job_, false);
  carry_out_view_result(active_tab_, view);
  if (view.copied_text) set_clipboard_text(std::move(*view.copied_text));
  if (active_tab_ && *active_tab_ < tabs_.size()) run_tab_widget_action(*active_tab_);
  const bool pages_shown = active_tab_ && *active_tab_ < tabs_.size() &&
                           engine_.find(tabs_[*active_tab_].document_id) != nullptr;
  std::vector<std::string> lines = {"Quib Rado"};
  if (pages_shown) lines.clear();
  for (std::size_t i = 0; i < tabs_.size() && !pages_shown; ++i) {
    const DocTab& tab = tabs_[i];
    std::string line = tab.name + " (" + std::to_string(tab.page_count) +
                       (tab.page_count == 1 ? " page)" : " pages)");
    if (active_tab_ == i) line = "> " + line + " <";
    lines.push_back(std::move(line));
  }
  for (const PendingOpen& pending : pending_opens_) lines.push_back(pending.name + " (opening)");
  toolkit::draw_centered_lines(lines);
  show_prompts(context);
  draw_status_notice(context, now);
  window_fit_step(context);
  decide_default_app_prompt();
}

void AppState::save(toolkit::Storage& storage) {
  // A minimised window's geometry is of no use: the last normal one is kept
  // in its place, and taken afresh whenever the window is not minimised.
  if (ui_context_ != nullptr && ui_context_->window().minimized) {
    if (window_state_) {
      storage.set("window", *window_state_);
    } else {
      storage.remove("window");
    }
  } else {
    window_state_ = storage.get("window");
  }
  storage.set("pdfdrell", preferences_text());
}

// ---- opening ----

engine::SessionOpenContext AppState::open_settings() const { return engine_.open_context(); }

bool AppState::modal_showing() const { return open_dialog_.has_value() || password_prompt_.has_value(); }

std::size_t AppState::open_limit() const { return password_prompt_ ? 15 : 16; }

Expected<std::uint64_t, std::string> AppState::start_open_worker(OpenRequest request, bool first) {
  if (!open_worker_) {
    auto started = OpenWorker::start();
    if (!started) return make_unexpected("couldn't start the document-open worker: " + started.error());
    open_worker_ = std::move(*started);
  }
  if (ui_context_ != nullptr) open_worker_->set_wake_handle(ui_context_->repaint_signal());
  const std::uint64_t job_id = last_job_id_ + 1;
  auto [job, receiver] = OpenJob::make(open_settings(), job_id, request.name, request.path,
                                       request.source, std::move(request.password));
  if (auto sent = open_worker_->send(std::move(job), first); !sent) return make_unexpected(sent.error());
  last_job_id_ = job_id;
  pending_opens_.push_back(PendingOpen{std::move(receiver), std::move(request.name),
                                       std::move(request.path), request.stamp,
                                       std::move(request.destination), std::move(request.command),
                                       request.activate, job_id, PageLayoutChoice{}, std::nullopt,
                                       nullptr, false});
  return job_id;
}

Expected<void, std::string> AppState::open_bytes_now(std::string name,
                                                     std::shared_ptr<const ByteVector> bytes,
                                                     std::optional<std::string> path, bool activate) {
  // Images, office documents and text files are converted by a later tool;
  // until then every input is opened as a PDF.
  return open_pdf_bytes_now(std::move(name), std::move(path), std::move(bytes), std::nullopt, activate);
}

Expected<void, std::string> AppState::open_pdf_bytes_now(std::string name,
                                                         std::optional<std::string> path,
                                                         std::shared_ptr<const ByteVector> bytes,
                                                         std::optional<std::string_view> password,
                                                         bool activate) {
  std::optional<FileStamp> stamp;
  if (path) stamp = file_stamp(*path);
  auto opened = open_session_guarded(open_settings(), name, path, bytes, password);
  if (opened) {
    add_opened_document(std::move(*opened), stamp, activate);
    return {};
  }
  const auto kind = opened.error().kind();
  if (kind == engine::OpenError::Kind::PasswordRequired || kind == engine::OpenError::Kind::WrongPassword) {
    PasswordPrompt prompt;
    prompt.name = std::move(name);
    prompt.path = std::move(path);
    if (kind == engine::OpenError::Kind::WrongPassword) prompt.message = "Incorrect password. Try again.";
    prompt.stamp = stamp;
    prompt.bytes = std::move(bytes);
    prompt.activate = activate;
    password_prompt_.emplace(std::move(prompt));
    return {};
  }
  return make_unexpected(opened.error().text());
}

void AppState::add_opened_document(engine::Session session, const std::optional<FileStamp>& stamp,
                                   bool activate) {
  password_prompt_.reset();
  DocTab tab;
  tab.name = session.display_name();
  tab.page_count = session.page_count();
  tab.document_id = engine_.add_session(std::move(session));
  tab.uid = ++last_tab_uid_;
  tabs_.push_back(std::move(tab));
  if (activate || !active_tab_) set_active_tab(tabs_.size() - 1);
  // The file watch compares later changes with the file as it was read.
  if (stamp) record_stamp(tabs_.back().document_id, stamp);
  note_viewer_window_preferences(tabs_.back().document_id);
  const engine::Session* added = engine_.find(tabs_.back().document_id);
  const std::string shown = added != nullptr && added->path() ? *added->path() : tabs_.back().name;
  log::info(kOpenTarget, "opened " + shown + " (" + std::to_string(tabs_.back().page_count) +
                             (tabs_.back().page_count == 1 ? " page)" : " pages)"));
}

void AppState::finish_new_tab(PageLayoutChoice layout, const Destination& destination,
                              const std::optional<std::string>& command) {
  if (tabs_.empty()) return;
  if (!layout.keeps()) {
    tabs_.back().set_page_layout(layout);
    layout_target_ = tabs_.back().document_id;
  }
  go_to_destination_in_last_tab(destination);
  if (command) execute_command(*command);
}

void AppState::drain_open_queue() {
  while (pending_opens_.size() < open_limit() && !open_queue_.empty()) {
    QueuedOpen next = std::move(open_queue_.front());
    open_queue_.pop_front();
    // The entry taken is first in line: the files behind it must not send it
    // to the back again, or draining would never end.
    const bool was_draining = std::exchange(draining_queue_, true);
    open_paths(next.path, std::move(next.destination), std::move(next.command), next.layout);
    draining_queue_ = was_draining;
  }
  apply_deferred_layout();
}

void AppState::apply_deferred_layout() {
  for (const PendingOpen& p : pending_opens_) {
    if (!p.layout.keeps()) return;
  }
  for (const QueuedOpen& q : open_queue_) {
    if (!q.layout.keeps()) return;
  }
  if (password_prompt_ && !password_prompt_->layout.keeps()) return;
  const PageLayoutChoice choice = std::exchange(deferred_layout_, PageLayoutChoice{});
  if (choice.keeps() || !layout_target_) return;
  for (DocTab& tab : tabs_) {
    if (tab.document_id == *layout_target_) {
      tab.set_page_layout(choice);
      return;
    }
  }
}

Destination parse_open_parameters(std::string_view fragment) {
  if (fragment.empty()) return std::monostate{};
  if (fragment.find('=') == std::string_view::npos) return NamedDestination{std::string(fragment)};
  Destination result;
  std::size_t at = 0;
  while (at <= fragment.size()) {
    const auto end = fragment.find_first_of("&#", at);
    const std::string_view part =
        fragment.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    const auto eq = part.find('=');
    if (eq != std::string_view::npos) {
      std::string key(part.substr(0, eq));
      for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      }
      std::string_view value = part.substr(eq + 1);
      if (key == "page") {
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        if (value.starts_with('+')) value.remove_prefix(1);
        std::uint64_t number = 0;
        bool valid = !value.empty();
        for (const char c : value) {
          if (c < '0' || c > '9' || number > (UINT64_MAX - 9) / 10) {
            valid = false;
            break;
          }
          number = number * 10 + static_cast<std::uint64_t>(c - '0');
        }
        if (valid && number >= 1) result = ExplicitDestination{number - 1};
      } else if (key == "nameddest" && !value.empty()) {
        result = NamedDestination{std::string(value)};
      }
    }
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return result;
}

OpenOutcome AppState::open_file_with_fragment(std::string_view file, std::optional<std::string> command,
                                              PageLayoutChoice layout) {
  if (names_file(fs::path(file))) return open_paths(std::string(file), {}, std::move(command), layout);
  std::size_t from = 0;
  for (int count = 0; count < 32; ++count) {
    const auto hash = file.find('#', from);
    if (hash == std::string_view::npos) break;
    if (names_file(fs::path(file.substr(0, hash)))) {
      return open_paths(std::string(file.substr(0, hash)), parse_open_parameters(file.substr(hash + 1)),
                        std::move(command), layout);
    }
    from = hash + 1;
  }
  return open_paths(std::string(file), {}, std::move(command), layout);
}

OpenOutcome AppState::open_paths(const std::string& path, Destination destination,
                                 std::optional<std::string> command, PageLayoutChoice layout) {
  const bool has_destination = !std::holds_alternative<std::monostate>(destination);
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    const engine::Session* session = engine_.find(tabs_[i].document_id);
    if (session == nullptr || !session->path() || !same_file(*session->path(), path)) continue;
    if (ui_context_ != nullptr) ui_context_->request_repaint();
    active_tab_ = i;
    if (!layout.keeps()) {
      tabs_[i].set_page_layout(layout);
      layout_target_ = tabs_[i].document_id;
    }
    if (has_destination) go_to_destination_in_tab(i, destination);
    if (command) execute_command(*command);
    return OpenOutcome::AlreadyOpen;
  }
  for (PendingOpen& pending : pending_opens_) {
    if (!pending.path || !same_file(*pending.path, path)) continue;
    if (!layout.keeps()) pending.layout = layout;
    if (has_destination) pending.destination = std::move(destination);
    return OpenOutcome::OnItsWay;
  }
  if (password_prompt_ && password_prompt_->path && same_file(*password_prompt_->path, path)) {
    if (!layout.keeps()) password_prompt_->layout = layout;
    if (has_destination) password_prompt_->destination = std::move(destination);
    if (command) password_prompt_->command = std::move(command);
    return OpenOutcome::OnItsWay;
  }
  for (QueuedOpen& queued : open_queue_) {
    if (queued.path != path && !same_file(queued.path, path)) continue;
    if (!layout.keeps()) queued.layout = layout;
    if (has_destination) queued.destination = std::move(destination);
    if (command) queued.command = std::move(command);
    return OpenOutcome::OnItsWay;
  }

  const std::string name = display_name(fs::path(path));
  const std::optional<FileStamp> stamp = file_stamp(path);
  const bool at_once = !password_prompt_ && ui_context_ == nullptr &&
                       (layout.keeps() || !modal_showing());
  if (at_once) {
    auto read = read_regular_file(path);
    if (!read) {
      const std::pair<std::string_view, std::string> values[] = {{"name", name}, {"e", read.error()}};
      show_notice_fmt("Couldn't read {name}: {e}", values);
      return OpenOutcome::Failed;
    }
    const std::size_t tabs_before = tabs_.size();
    auto opened = open_bytes_now(name, std::make_shared<const ByteVector>(std::move(*read)), path, true);
    if (!opened) {
      const std::pair<std::string_view, std::string> values[] = {{"name", name}, {"e", opened.error()}};
      show_notice_fmt("Couldn't open {name}: {e}", values);
      return OpenOutcome::Failed;
    }
    if (password_prompt_ && password_prompt_->path == path) {
      password_prompt_->command = std::move(command);
      password_prompt_->layout = layout;
      password_prompt_->destination = std::move(destination);
      return OpenOutcome::OpenedNow;
    }
    if (tabs_.size() == tabs_before) return OpenOutcome::Failed;
    finish_new_tab(layout, destination, command);
    return OpenOutcome::OpenedNow;
  }

  if (ui_context_ != nullptr) ui_context_->request_repaint();
  if (pending_opens_.size() >= open_limit() || (!open_queue_.empty() && !draining_queue_)) {
    open_queue_.push_back(QueuedOpen{path, std::move(destination), std::move(command), layout});
    return OpenOutcome::OnItsWay;
  }
  OpenRequest request{name, path, std::nullopt, OpenSource{OpenSource::File{path}}, stamp,
                      std::move(destination), std::move(command), true};
  auto started = start_open_worker(std::move(request), false);
  if (!started) {
    const std::pair<std::string_view, std::string> values[] = {{"name", name}, {"e", started.error()}};
    show_notice_fmt("Couldn't open {name}: {e}", values);
    return OpenOutcome::Failed;
  }
  for (PendingOpen& pending : pending_opens_) {
    if (pending.job_id == *started) pending.layout = layout;
  }
  return OpenOutcome::OnItsWay;
}

void AppState::go_to_destination_in_tab(std::size_t tab, const Destination& destination) {
  // Named destinations are resolved by the document's name tree, which the
  // page canvas brings; until then they are applied unresolved.
  apply_link_destination(tab, destination);
}

void AppState::go_to_destination_in_last_tab(const Destination& destination) {
  if (tabs_.empty()) return;
  go_to_destination_in_tab(tabs_.size() - 1, destination);
}

void AppState::apply_link_destination(std::size_t tab, const Destination& destination) {
  if (tab >= tabs_.size()) return;
  const engine::Session* session = engine_.find(tabs_[tab].document_id);
  if (session == nullptr) return;
  if (const auto* page = std::get_if<ExplicitDestination>(&destination)) {
    if (page->page_index < session->page_count()) {
      tabs_[tab].current_page = page->page_index;
    } else {
      show_notice("The linked PDF opened, but its page destination was out of range.");
    }
  } else if (std::holds_alternative<NamedDestination>(destination)) {
    show_notice("The linked PDF opened, but its named destination was not applied.");
  }
}


}  // namespace pdfdrell::ui::app
