#include "apps/pdfdrell/folders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>

#include "apps/pdfdrell/logging.h"
#include "apps/pdfdrell/text.h"
#include "engine/base/log.h"

namespace pdfdrell::startup {
namespace fs = std::filesystem;
namespace {

std::optional<fs::path> absolute_variable(const char* name) {
  const auto value = environment_text(name);
  if (!value || value->empty()) return std::nullopt;
  fs::path path(*value);
  // The XDG rules ignore relative values.
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

std::optional<fs::path> home_subfolder(const char* variable, const char* fallback) {
  if (auto set = absolute_variable(variable)) return set;
  if (auto home = absolute_variable("HOME")) return *home / fallback;
  return std::nullopt;
}

std::string error_text(const std::error_code& error) {
  return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

bool is_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

std::optional<fs::path> program_folder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.has_parent_path()) return std::nullopt;
  return exe.parent_path();
}

PortableState detect_portable_mode_in(const std::optional<fs::path>& folder) {
  PortableState state;
  if (!folder) return state;
  fs::path marker = *folder / "portable.txt";
  if (!is_file(marker)) {
    marker = *folder / "PdfDrell.portable";
    if (!is_file(marker)) return state;
  }
  const fs::path data = *folder / "PdfDrellData";
  std::string error;
  if (auto made = create_private_folders(data); !made) {
    error = made.error();
  } else {
    const fs::path probe = data / ".write-test";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                          0600);
    if (fd < 0) {
      const int code = errno;
      error = std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
    } else {
      ::close(fd);
      ::unlink(probe.c_str());
    }
  }
  if (error.empty()) {
    log::info("pdfdrell_ui::platform::portable",
              "portable mode: settings are kept in " + data.string());
    state.portable_folder = data;
  } else {
    log::warn("pdfdrell_ui::platform::portable",
              "portable mode is off: " + marker.string() + " was found, but " + data.string() +
                  " can't be written (" + error +
                  "); settings are kept in the user folder instead");
    state.refusal = PortableRefusal{marker, data, error};
  }
  return state;
}

const PortableState& detect_portable_mode() {
  static const PortableState state = detect_portable_mode_in(program_folder());
  return state;
}

std::optional<fs::path> roaming_folder() { return home_subfolder("XDG_DATA_HOME", ".local/share"); }

std::optional<fs::path> storage_folder(std::string_view app_id) {
  auto roaming = roaming_folder();
  if (!roaming) return std::nullopt;
  return *roaming / app_id / "data";
}

std::optional<fs::path> data_folder() {
  if (const auto& portable = detect_portable_mode().portable_folder) return portable;
  return storage_folder("QuibRado");
}

std::optional<fs::path> local_folder() {
  if (auto local = absolute_variable("LOCALAPPDATA")) return *local / "QuibRado";
  if (auto runtime = absolute_variable("XDG_RUNTIME_DIR")) return *runtime / "QuibRado";
  if (auto state = home_subfolder("XDG_STATE_HOME", ".local/state")) return *state / "QuibRado";
  return std::nullopt;
}

std::vector<FolderMove> legacy_folder_moves() {
  std::vector<FolderMove> moves;
  if (auto old_storage = storage_folder("PrintDrell")) {
    if (auto new_storage = storage_folder("QuibRado")) moves.push_back({*old_storage, *new_storage});
  }
  if (auto local = absolute_variable("LOCALAPPDATA")) {
    moves.push_back({*local / "PrintDrell", *local / "PdfDrell"});
  }
  return moves;
}

void move_legacy_folders(std::span<const FolderMove> moves) {
  for (const FolderMove& move : moves) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(move.from, ec))) continue;
    if (fs::exists(fs::symlink_status(move.to, ec))) continue;
    if (move.to.has_parent_path()) (void)create_private_folders(move.to.parent_path());
    fs::rename(move.from, move.to, ec);
    if (!ec) {
      log::info("QuibRado", "moved " + move.from.string() + " to " + move.to.string());
    } else {
      log::warn("QuibRado", "moving " + move.from.string() + " to " + move.to.string() + ": " +
                                error_text(ec));
    }
  }
}

void migrate_legacy_folders() {
  if (detect_portable_mode().portable_folder) return;
  const auto moves = legacy_folder_moves();
  move_legacy_folders(moves);
}

}  // namespace pdfdrell::startup
