// Documents that are made rather than opened, and filling the Combine list
// from a folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/bytes.h"

namespace pdfdrell::ui::app {

inline constexpr std::size_t kMaxFolderFiles = 1000;
inline constexpr int kMaxFolderDepth = 16;

// "{stem}.pdf": the name up to its last "." (the whole name without one).
std::string converted_pdf_name(std::string_view input_name);
// The name of a PDF made from images: "{stem}.pdf" of the one image, else "Images.pdf".
std::string images_pdf_name(const std::vector<std::string>& image_names);

// PDFs, images and text files by their extension (ASCII case ignored).
bool combine_accepts_name(std::string_view file_name);

// Letters without regard to case, runs of digits by their value.
bool natural_less(std::string_view a, std::string_view b);

struct FolderFiles {
  std::vector<std::filesystem::path> paths;  // in natural order
  bool cut = false;                          // more than the limit were found
};
// Walks the folder (and, when asked, its subfolders: not hidden, not links,
// at most 16 levels down) for files Combine accepts, at most 1000.
FolderFiles combine_folder_files(const std::filesystem::path& folder, bool subfolders);

// The folder's last component, or the whole path when it has none.
std::string folder_display_name(const std::filesystem::path& folder);

// A chosen image: its file name and bytes.
using ImageInput = std::pair<std::string, ByteVector>;

// The Combine files list as a whole, so that a change can be undone by
// putting the state before it back.
struct CombineListState {
  std::vector<std::string> files;
  // Per file: the pages to take ("" for all).
  std::vector<std::string> page_ranges;
  bool show_pages = false;
  bool show_bookmarks = false;
  friend bool operator==(const CombineListState&, const CombineListState&) = default;
};

inline constexpr std::size_t kMaxCombineUndo = 100;

}  // namespace pdfdrell::ui::app
