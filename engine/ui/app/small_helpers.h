// Small operations several parts of the window share: the replace summary,
// the same-file test, pinned-folder paths and listings, and colour values
// of the saved tool styles.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine/replace_report.h"

namespace pdfdrell::ui::app {

// The one-line notice after a find-and-replace, or none (the current match
// was replaced with nothing skipped).
std::optional<std::string> replace_summary_text(const engine::ReplaceReport& report, bool replace_all);

// Whether two paths name one file, without opening either: both are made
// absolute (relative to the current folder, "." and ".." resolved) and
// compared component by component, byte for byte. A backslash is an
// ordinary file-name byte here, never a separator.
bool paths_refer_to_same_file(std::string_view a, std::string_view b);

// A tidied absolute folder path for the Home page's pins, or none.
std::optional<std::string> normalize_folder_path(std::string_view text);

struct FolderFile {
  std::string path;
  std::string name;
  std::uint64_t size = 0;
  std::optional<std::int64_t> modified_ns;
};

struct FolderListing {
  std::string folder;
  std::vector<FolderFile> files;  // at most 100, newest first
  std::uint64_t found = 0;        // before the cut
  bool unreadable = false;
};

// The PDF files of one folder, links and hidden files left out.
FolderListing list_pdf_files(const std::string& folder);

// A colour of the preferences: an array of exactly three finite numbers,
// each clamped to 0..1.
struct ColourTriple {
  double red = 0, green = 0, blue = 0;
  friend bool operator==(const ColourTriple&, const ColourTriple&) = default;
};
std::optional<ColourTriple> color_from_json(std::string_view json);

}  // namespace pdfdrell::ui::app
