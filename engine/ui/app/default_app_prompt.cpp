#include "engine/ui/app/default_app_prompt.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/base/utf8.h"

namespace pdfdrell::ui::app {
namespace fs = std::filesystem;

namespace {

// A mimeapps.list larger than this is not one a desktop wrote; it is left alone.
constexpr std::uintmax_t kMimeappsLimit = 4 * 1024 * 1024;

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::optional<fs::path> absolute_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  fs::path path(value);
  // The XDG rules ignore relative values.
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

std::vector<fs::path> path_list(const char* name, std::vector<fs::path> fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  std::vector<fs::path> out;
  std::string_view rest(value);
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::string_view part = rest.substr(0, colon);
    if (!part.empty() && fs::path(part).is_absolute()) out.emplace_back(part);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return out.empty() ? fallback : out;
}

std::optional<std::string> read_small_file(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  const auto size = fs::file_size(path, ec);
  if (ec || size > kMimeappsLimit) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes the whole file through a temporary file in the same folder.
Expected<void, std::string> replace_file(const fs::path& path, std::string_view text) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) return make_unexpected("couldn't create " + path.parent_path().string() + ": " + ec.message());
  std::string temp = (path.parent_path() / (path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return make_unexpected("couldn't write " + path.string() + ": " + std::strerror(errno));
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string why = std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return make_unexpected("couldn't write " + path.string() + ": " + why);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(temp.c_str());
    return make_unexpected("couldn't write " + path.string() + ": " + std::strerror(errno));
  }
  fs::rename(temp, path, ec);
  if (ec) {
    ::unlink(temp.c_str());
    return make_unexpected("couldn't write " + path.string() + ": " + ec.message());
  }
  return {};
}

}  // namespace

DefaultPromptDecision decide_default_prompt(const DefaultAppFacts& facts) {
  if (facts.ask_variable && is_valid_utf8(*facts.ask_variable)) {
    if (*facts.ask_variable == "1") return {DefaultPromptState::AskRegisteredForUser, false};
    if (*facts.ask_variable == "dry") return {DefaultPromptState::AskRegisteredForUser, true};
  }
  if (facts.marker_exists) return {DefaultPromptState::Hidden, false};
  if (facts.registration == Registration::None) return {DefaultPromptState::Hidden, false};
  // The desktop opens a type with the first handler it lists.
  if (!facts.pdf_handlers.empty() && equal_ignoring_ascii_case(facts.pdf_handlers.front(), kDesktopFileName)) {
    return {DefaultPromptState::Hidden, false};
  }
  return {facts.registration == Registration::User ? DefaultPromptState::AskRegisteredForUser
                                                   : DefaultPromptState::AskRegisteredForMachine,
          false};
}

DesktopFolders desktop_folders_from_environment() {
  DesktopFolders f;
  const std::optional<fs::path> home = absolute_variable("HOME");
  f.data_home = absolute_variable("XDG_DATA_HOME").value_or(home ? *home / ".local/share" : fs::path());
  f.config_home = absolute_variable("XDG_CONFIG_HOME").value_or(home ? *home / ".config" : fs::path());
  f.data_dirs = path_list("XDG_DATA_DIRS", {"/usr/local/share", "/usr/share"});
  f.config_dirs = path_list("XDG_CONFIG_DIRS", {"/etc/xdg"});
  if (auto local = absolute_variable("LOCALAPPDATA")) {
    f.settings_folder = *local / "Quib Rado";
  } else if (!f.config_home.empty()) {
    f.settings_folder = f.config_home / "Quib Rado";
  }
  return f;
}

std::vector<std::string> pdf_handlers_in_mimeapps(std::string_view text) {
  std::vector<std::string> handlers;
  bool in_defaults = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.starts_with('[')) {
      in_defaults = line == "[Default Applications]";
      continue;
    }
    if (!in_defaults || line.starts_with('#')) continue;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos || trim(line.substr(0, eq)) != kPdfMimeType) continue;
    std::string_view value = trim(line.substr(eq + 1));
    while (!value.empty()) {
      const auto semi = value.find(';');
      const std::string_view id = trim(value.substr(0, semi));
      if (!id.empty()) handlers.emplace_back(id);
      if (semi == std::string_view::npos) break;
      value.remove_prefix(semi + 1);
    }
  }
  return handlers;
}

std::string mimeapps_with_pdf_default(std::string_view text) {
  const std::string entry = std::string(kPdfMimeType) + "=" + std::string(kDesktopFileName) + ";\n";
  std::string out;
  bool in_defaults = false, placed = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view raw = text.substr(0, end == std::string_view::npos ? text.size() : end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::string_view line = trim(raw);
    if (line.starts_with('[')) {
      if (in_defaults && !placed) {
        out += entry;
        placed = true;
      }
      in_defaults = line == "[Default Applications]";
    } else if (in_defaults) {
      const auto eq = line.find('=');
      if (!line.starts_with('#') && eq != std::string_view::npos && trim(line.substr(0, eq)) == kPdfMimeType) {
        if (!placed) out += entry;
        placed = true;
        continue;
      }
    }
    out.append(raw);
    out += '\n';
  }
  if (!placed) {
    if (!in_defaults) {
      if (!out.empty() && !out.ends_with("\n\n")) out += '\n';
      out += "[Default Applications]\n";
    }
    out += entry;
  }
  return out;
}

DefaultAppFacts read_default_app_facts(const DesktopFolders& folders) {
  DefaultAppFacts facts;
  if (const char* value = std::getenv(std::string(kDefaultAskVariable).c_str())) facts.ask_variable = value;
  std::error_code ec;
  if (folders.settings_folder) {
    // Any entry at the path counts, whatever its kind.
    facts.marker_exists = fs::exists(fs::symlink_status(*folders.settings_folder / kDefaultMarkerName, ec));
  }
  if (!folders.data_home.empty() &&
      fs::exists(folders.data_home / "applications" / kDesktopFileName, ec)) {
    facts.registration = Registration::User;
  } else {
    for (const fs::path& dir : folders.data_dirs) {
      if (fs::exists(dir / "applications" / kDesktopFileName, ec)) {
        facts.registration = Registration::Machine;
        break;
      }
    }
  }
  std::vector<fs::path> lists;
  if (!folders.config_home.empty()) lists.push_back(folders.config_home / "mimeapps.list");
  for (const fs::path& dir : folders.config_dirs) lists.push_back(dir / "mimeapps.list");
  if (!folders.data_home.empty()) lists.push_back(folders.data_home / "applications/mimeapps.list");
  for (const fs::path& dir : folders.data_dirs) lists.push_back(dir / "applications/mimeapps.list");
  for (const fs::path& list : lists) {
    const auto text = read_small_file(list);
    if (!text) continue;
    auto handlers = pdf_handlers_in_mimeapps(*text);
    if (!handlers.empty()) {
      facts.pdf_handlers = std::move(handlers);
      break;
    }
  }
  return facts;
}

Expected<void, std::string> make_default_pdf_application(const DesktopFolders& folders) {
  if (folders.config_home.empty()) return make_unexpected(std::string("no configuration folder"));
  const fs::path list = folders.config_home / "mimeapps.list";
  std::error_code ec;
  if (fs::exists(fs::symlink_status(list, ec)) && !fs::is_regular_file(fs::symlink_status(list, ec))) {
    return make_unexpected(list.string() + " is not a regular file");
  }
  std::string old;
  if (fs::exists(list, ec)) {
    auto text = read_small_file(list);
    if (!text) return make_unexpected("couldn't read " + list.string());
    old = std::move(*text);
  }
  return replace_file(list, mimeapps_with_pdf_default(old));
}

Expected<void, std::string> record_default_app_answer(const DesktopFolders& folders,
                                                      std::string_view answer) {
  if (!folders.settings_folder) return make_unexpected(std::string("no settings folder"));
  return replace_file(*folders.settings_folder / kDefaultMarkerName, answer);
}

// ---- the prompt ----

bool DefaultAppPrompt::showing() const {
  return state_ == DefaultPromptState::AskRegisteredForUser ||
         state_ == DefaultPromptState::AskRegisteredForMachine || state_ == DefaultPromptState::FollowUp;
}

void DefaultAppPrompt::decide(const DefaultAppFacts& facts) {
  if (state_ != DefaultPromptState::Undecided) return;
  const DefaultPromptDecision d = decide_default_prompt(facts);
  state_ = d.state;
  dry_run_ = d.dry_run;
}

void DefaultAppPrompt::make_it_the_default() {
  if (state_ != DefaultPromptState::AskRegisteredForUser &&
      state_ != DefaultPromptState::AskRegisteredForMachine) {
    return;
  }
  if (!dry_run_ && make_default_) make_default_();
  if (record_) record_(kAnswerOpenedSettings);
  state_ = DefaultPromptState::FollowUp;
}

void DefaultAppPrompt::not_now() {
  if (state_ != DefaultPromptState::AskRegisteredForUser &&
      state_ != DefaultPromptState::AskRegisteredForMachine) {
    return;
  }
  if (record_) record_(kAnswerNotNow);
  state_ = DefaultPromptState::Hidden;
}

void DefaultAppPrompt::done() {
  if (state_ == DefaultPromptState::FollowUp) state_ = DefaultPromptState::Hidden;
}

void DefaultAppPrompt::dismiss() {
  if (state_ == DefaultPromptState::FollowUp) {
    state_ = DefaultPromptState::Hidden;
  } else {
    not_now();
  }
}

std::optional<DefaultAppPrompt::Page> DefaultAppPrompt::page() const {
  if (!showing()) return std::nullopt;
  Page page;
  page.title = "Open PDFs with Quib Rado?";
  if (state_ == DefaultPromptState::FollowUp) {
    page.text =
        "Windows Settings is open. Find .pdf in the list there and choose Quib Rado. Windows asks you "
        "to confirm, because no program may change this by itself.";
    page.buttons = {"Done"};
    return page;
  }
  page.text = "PDFs you double-click will open here, and their icons will show the first page.";
  page.buttons = {"Make it the default", "Not now"};
  page.note = "You can change this any time in Windows Settings.";
  return page;
}

}  // namespace pdfdrell::ui::app

#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {

void AppState::decide_default_app_prompt() {
  if (default_app_prompt_.state() != DefaultPromptState::Undecided) return;
  default_app_prompt_.decide(read_default_app_facts(desktop_folders_from_environment()));
}

}  // namespace pdfdrell::ui::app
