// Where this system keeps installed fonts, without fontconfig: the shared
// fonts folder and the user's own, searched with their subfolders, and the
// bounded reading of a font file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/bytes.h"

namespace pdfdrell::render {

// A font file larger than this is not read.
inline constexpr std::uint64_t kMaxSystemFontBytes = 100663296;

// "/usr/share/fonts", then "fonts" under XDG_DATA_HOME, else
// "~/.local/share/fonts".
std::vector<std::filesystem::path> system_font_folders();

// The files under the folders by lower-cased file name; the first found (in
// folder order, then path order) wins. The walk is bounded in depth and count.
std::map<std::string, std::filesystem::path> index_font_files(
    const std::vector<std::filesystem::path>& folders);

// The whole file when it is a regular file of at most 96 MiB that reads
// completely; nothing otherwise.
std::shared_ptr<const ByteVector> read_font_file_bounded(const std::filesystem::path& path);

}  // namespace pdfdrell::render
