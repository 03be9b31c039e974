#include "apps/pdfdrell/placeholder_app.h"

#include <system_error>

#include "apps/pdfdrell/outside_file.h"
#include "engine/base/log.h"
#include "engine/ui/toolkit/frame.h"

namespace pdfdrell::startup {
namespace fs = std::filesystem;
namespace {


bool names_file(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec) && !fs::is_directory(path, ec);
}

// The path before the first "#" that leaves an existing file, else the whole.
fs::path path_without_fragment(std::string_view file) {
  if (names_file(fs::path(file))) return fs::path(file);
  std::size_t from = 0;
  for (int count = 0; count < 32; ++count) {
    const auto hash = file.find('#', from);
    if (hash == std::string_view::npos) break;
    if (names_file(fs::path(file.substr(0, hash)))) return fs::path(file.substr(0, hash));
    from = hash + 1;
  }
  return fs::path(file);
}

std::string fill(std::string_view text, NoticeValues values) {
  std::string out(text);
  for (const auto& [key, value] : values) {
    const std::string marker = "{" + std::string(key) + "}";
    for (auto at = out.find(marker); at != std::string::npos;
         at = out.find(marker, at + value.size())) {
      out.replace(at, marker.size(), value);
    }
  }
  return out;
}

}  // namespace

PlaceholderApp::~PlaceholderApp() = default;

Expected<ControlEndpoint, std::string> PlaceholderApp::start_control_channel(ui::toolkit::Context&) {
  return make_unexpected(std::string("the UI control channel is not available in this build"));
}

void PlaceholderApp::show_notice(std::string_view english) {
  notice_ = std::string(english);
  log::info("pdfdrell_ui::app::notice", notice_);
}

void PlaceholderApp::show_notice_fmt(std::string_view english, NoticeValues values) {
  show_notice(fill(english, values));
}

void PlaceholderApp::create_pdf_from_image_files(std::span<const std::string> files) {
  show_notice("Creating a PDF from " + std::to_string(files.size()) +
              " images is not available in this build.");
}

void PlaceholderApp::add_files_to_combine(std::span<const std::string> files) {
  for (const std::string& file : files) log::info("pdfdrell_ui::app::open", "to combine: " + file);
  show_notice("Combining files is not available in this build.");
}

void PlaceholderApp::open_file_with_fragment(std::string_view file, PageLayoutChoice) {
  const fs::path path = path_without_fragment(file);
  const std::string name =
      path.has_filename() ? path.filename().string() : path.string();
  auto checked = check_outside_file(path);
  if (!checked) {
    show_notice("Couldn't open " + name + ": " + checked.error());
    return;
  }
  documents_.push_back(name);
  log::info("pdfdrell_ui::app::open", "opened " + path.string() + " (" + std::to_string(*checked) + " bytes)");
}

Expected<void, std::string> PlaceholderApp::apply_control_setting(std::string_view name,
                                                                  std::string_view) {
  return make_unexpected("the view setting " + std::string(name) +
                         " is not available in this build");
}

void PlaceholderApp::logic(ui::toolkit::Context& context) {
  if (hand_over_) {
    for (HandOffRequest& request : hand_over_()) {
      if (request.kind == HandOffKind::Combine) {
        add_files_to_combine(request.paths);
      } else {
        for (const std::string& path : request.paths) open_file_with_fragment(path, {});
      }
    }
  }
  const auto now = std::chrono::steady_clock::now();
  if (motion_ && (!last_motion_probe_ || now - *last_motion_probe_ >= std::chrono::seconds(2))) {
    last_motion_probe_ = now;
    (void)motion_->probe_system_motion();
  }
  context.request_repaint_after(std::chrono::seconds(2));
}

void PlaceholderApp::ui(ui::toolkit::Context&) {
  std::vector<std::string> lines = {"Quib Rado"};
  for (const std::string& name : documents_) lines.push_back(name);
  if (!notice_.empty()) {
    lines.emplace_back();
    lines.push_back(notice_);
  }
  ui::toolkit::draw_centered_lines(lines);
}

void PlaceholderApp::save(ui::toolkit::Storage& storage) {
  // What this stand-in cannot read is kept as it was, for the real frame.
  if (preferences_) storage.set("pdfdrell", *preferences_);
  if (window_state_) storage.set("window", *window_state_);
}

}  // namespace pdfdrell::startup
