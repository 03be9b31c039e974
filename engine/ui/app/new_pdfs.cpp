#include "engine/ui/app/new_pdfs.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "engine/base/utf8.h"

namespace pdfdrell::ui::app {
namespace fs = std::filesystem;

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string converted_pdf_name(std::string_view input_name) {
  const auto dot = input_name.rfind('.');
  return std::string(dot == std::string_view::npos ? input_name : input_name.substr(0, dot)) + ".pdf";
}

std::string images_pdf_name(const std::vector<std::string>& image_names) {
  if (image_names.size() == 1) return converted_pdf_name(image_names.front());
  return "Images.pdf";
}

bool combine_accepts_name(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view ext = name.substr(dot + 1);
  if (ext.empty() || ext.size() > 15) return false;
  std::string e(ext);
  for (char& c : e) c = lower(c);
  static constexpr std::string_view kAccepted[] = {"pdf", "png", "jpg", "jpeg", "tif", "tiff", "gif",
                                                   "bmp", "jp2", "j2k", "jpx",  "pcx", "txt", "text"};
  return std::find(std::begin(kAccepted), std::end(kAccepted), e) != std::end(kAccepted);
}

bool natural_less(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      // Compare the runs by value: skip leading zeros, then longer is larger.
      std::size_t ai = i, bj = j;
      while (ai < a.size() && a[ai] == '0') ++ai;
      while (bj < b.size() && b[bj] == '0') ++bj;
      std::size_t ae = ai, be = bj;
      while (ae < a.size() && digit(a[ae])) ++ae;
      while (be < b.size() && digit(b[be])) ++be;
      if (ae - ai != be - bj) return ae - ai < be - bj;
      const int c = a.substr(ai, ae - ai).compare(b.substr(bj, be - bj));
      if (c != 0) return c < 0;
      i = ae;
      j = be;
      continue;
    }
    const char x = lower(a[i]), y = lower(b[j]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    ++i;
    ++j;
  }
  if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
  return a < b;  // equal without case: a fixed order all the same
}

FolderFiles combine_folder_files(const fs::path& folder, bool subfolders) {
  FolderFiles found;
  std::vector<std::pair<fs::path, int>> stack = {{folder, 0}};
  while (!stack.empty() && !found.cut) {
    auto [dir, depth] = std::move(stack.back());
    stack.pop_back();
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) continue;  // a folder that cannot be read is skipped
    for (const fs::directory_entry& entry : it) {
      const std::string name = entry.path().filename().string();
      if (name == "." || name == "..") continue;
      std::error_code kind_ec;
      if (entry.is_directory(kind_ec) && !entry.is_symlink(kind_ec)) {
        if (subfolders && !name.starts_with('.') && depth < kMaxFolderDepth) stack.emplace_back(entry.path(), depth + 1);
        continue;
      }
      if (!combine_accepts_name(name)) continue;
      std::error_code file_ec;
      const auto status = fs::status(entry.path(), file_ec);  // links followed
      if (file_ec || !fs::exists(status) || fs::is_directory(status)) continue;
      if (found.paths.size() >= kMaxFolderFiles) {
        found.cut = true;
        break;
      }
      found.paths.push_back(entry.path());
    }
  }
  std::sort(found.paths.begin(), found.paths.end(), [](const fs::path& x, const fs::path& y) {
    return natural_less(x.string(), y.string());
  });
  return found;
}

std::string folder_display_name(const fs::path& folder) {
  fs::path p = folder;
  if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  if (p.has_filename()) return lossy_utf8(p.filename().native());
  return lossy_utf8(folder.native());
}

}  // namespace pdfdrell::ui::app

// ---- the application object's side ----

#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {

void AppState::add_folder_to_combine(const fs::path& folder, bool subfolders) {
  FolderFiles files = combine_folder_files(folder, subfolders);
  const std::string name = folder_display_name(folder);
  if (files.paths.empty()) {
    const std::pair<std::string_view, std::string> values[] = {{"folder", name}};
    show_notice_fmt("No PDFs, images or text files found in {folder}", values);
    active_tab_.reset();
    return;
  }
  std::vector<std::string> paths;
  for (const fs::path& p : files.paths) paths.push_back(p.string());
  combine_input_files_ = std::move(paths);
  if (files.cut) {
    const std::pair<std::string_view, std::string> values[] = {{"n", std::to_string(kMaxFolderFiles)},
                                                               {"folder", name}};
    show_notice_fmt("Added the first {n} files in {folder}", values);
  }
}

}  // namespace pdfdrell::ui::app
