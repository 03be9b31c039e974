// Where per-user state lives: the data folder (log files, the window's
// storage file), the local folder (single-instance files), and portable mode,
// which keeps that state beside the program instead.
//
// Here the roaming application-data folder is $XDG_DATA_HOME (else
// ~/.local/share). The local folder is $LOCALAPPDATA/QuibRado when that is
// set, else $XDG_RUNTIME_DIR/QuibRado, else $XDG_STATE_HOME (~/.local/state)
// /QuibRado. Every folder this program creates is the user's alone (0700).
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pdfdrell::startup {

struct PortableRefusal {
  std::filesystem::path marker;
  std::filesystem::path folder;
  std::string error;
};

struct PortableState {
  std::optional<std::filesystem::path> portable_folder;
  std::optional<PortableRefusal> refusal;
};

// The folder that holds the running program file (/proc/self/exe).
std::optional<std::filesystem::path> program_folder();
// The detection for one program folder, logging its line; no caching.
PortableState detect_portable_mode_in(const std::optional<std::filesystem::path>& folder);
// Decided once per process on first use; every thread gets the same answer.
const PortableState& detect_portable_mode();

std::optional<std::filesystem::path> roaming_folder();
// roaming/{app_id}/data
std::optional<std::filesystem::path> storage_folder(std::string_view app_id);
// The portable folder, else the storage folder of "QuibRado".
std::optional<std::filesystem::path> data_folder();
// Where the single-instance files live; absent without any usable base.
std::optional<std::filesystem::path> local_folder();

struct FolderMove {
  std::filesystem::path from;
  std::filesystem::path to;
};
// The legacy folders of the earlier program name, in the order they move.
std::vector<FolderMove> legacy_folder_moves();
void move_legacy_folders(std::span<const FolderMove> moves);
// Only when portable mode is off.
void migrate_legacy_folders();

}  // namespace pdfdrell::startup
