#include "engine/ui/app/small_helpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/base/utf8.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::app {
namespace {

std::string_view reason_text(engine::ReplaceSkipReason reason) {
  switch (reason) {
    case engine::ReplaceSkipReason::SpansParagraphs: return "spans two paragraphs";
    case engine::ReplaceSkipReason::ScannedText: return "scanned text";
    case engine::ReplaceSkipReason::MissingGlyphs: return "the font can't draw it";
    case engine::ReplaceSkipReason::Refused: return "the paragraph can't be rewritten";
    case engine::ReplaceSkipReason::NotEditable: return "not editable text";
  }
  return "not editable text";
}

// The components of an absolute path with "." and ".." resolved; none for
// an empty path.
std::optional<std::vector<std::string>> absolute_components(std::string_view path) {
  if (path.empty()) return std::nullopt;
  std::string full;
  if (path.front() != '/') {
    std::error_code ec;
    const auto here = std::filesystem::current_path(ec);
    if (ec) return std::nullopt;
    full = here.string() + "/";
  }
  full.append(path);
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= full.size()) {
    const auto end = full.find('/', at);
    const std::string part = full.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return parts;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::optional<std::string> replace_summary_text(const engine::ReplaceReport& report, bool replace_all) {
  const std::uint64_t k = report.skipped_total();
  const std::uint64_t n = report.replaced;
  if (k == 0 && n == 0) return i18n::tr_owned("No matches to replace");
  std::string why;
  for (const auto& [reason, count] : report.skipped_by) {
    if (!why.empty()) why += ", ";
    why += i18n::fill_placeholders(i18n::tr("{why} ({n})"),
                                   {{"why", i18n::tr(reason_text(reason))}, {"n", std::to_string(count)}});
  }
  if (replace_all) {
    std::string text;
    if (n > 0) {
      const std::string pages = i18n::tr_plural(report.changed_pages.size(), "{n} page", "{n} pages");
      text = i18n::fill_placeholders(i18n::tr("Replaced {n} on {pages}"),
                                     {{"n", std::to_string(n)}, {"pages", pages}});
    } else {
      text = i18n::tr_owned("Nothing replaced");
    }
    if (k > 0) {
      text += ". ";
      text += i18n::fill_placeholders(i18n::tr("{k} skipped: {why}"), {{"k", std::to_string(k)}, {"why", why}});
    }
    return text;
  }
  if (k > 0) return i18n::fill_placeholders(i18n::tr("Not replaced: {why}"), {{"why", why}});
  return std::nullopt;
}

bool paths_refer_to_same_file(std::string_view a, std::string_view b) {
  if (a == b) return true;
  const auto left = absolute_components(a);
  const auto right = absolute_components(b);
  return left && right && *left == *right;
}

std::optional<std::string> normalize_folder_path(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
  if (!is_valid_utf8(text)) return std::nullopt;
  std::size_t scalars = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++scalars;
  }
  if (scalars > 4096) return std::nullopt;
  // Only "/" separates folders here; a name may end in a backslash.
  std::string_view trimmed = text;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.remove_suffix(1);
  if (trimmed.front() != '/') return std::nullopt;
  return std::string(trimmed);
}

FolderListing list_pdf_files(const std::string& folder) {
  FolderListing listing;
  listing.folder = folder;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    listing.unreadable = true;
    return listing;
  }
  constexpr std::size_t kMaxEntries = 20000;
  constexpr std::size_t kMaxFiles = 100;
  std::size_t looked_at = 0;
  while (looked_at < kMaxEntries) {
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    ++looked_at;
    if (name.front() == '.') continue;
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) continue;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != "pdf") continue;
    struct stat info {};
    // A link is left out: the Home page lists the folder's own files.
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode)) continue;
    FolderFile file;
    file.path = (std::filesystem::path(folder) / name).string();
    file.name = lossy_utf8(name);
    file.size = static_cast<std::uint64_t>(info.st_size);
    file.modified_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    listing.files.push_back(std::move(file));
  }
  ::closedir(dir);
  std::stable_sort(listing.files.begin(), listing.files.end(), [](const FolderFile& x, const FolderFile& y) {
    if (x.modified_ns.has_value() != y.modified_ns.has_value()) return x.modified_ns.has_value();
    if (x.modified_ns && *x.modified_ns != *y.modified_ns) return *x.modified_ns > *y.modified_ns;
    return x.path < y.path;
  });
  listing.found = listing.files.size();
  if (listing.files.size() > kMaxFiles) listing.files.resize(kMaxFiles);
  return listing;
}

std::optional<ColourTriple> color_from_json(std::string_view json) {
  const auto value = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
  if (value.is_discarded() || !value.is_array() || value.size() != 3) return std::nullopt;
  double channels[3];
  for (std::size_t i = 0; i < 3; ++i) {
    if (!value[i].is_number()) return std::nullopt;
    const double v = value[i].get<double>();
    if (!std::isfinite(v)) return std::nullopt;
    channels[i] = std::clamp(v, 0.0, 1.0);
  }
  return ColourTriple{channels[0], channels[1], channels[2]};
}

}  // namespace pdfdrell::ui::app
