#include "engine/platform/local_path.h"

#include <filesystem>

#include "engine/base/ascii.h"
#include "engine/base/utf8.h"
#include "engine/platform/detail/ascii_text.h"

namespace pdfdrell::platform {
namespace {

using Result = Expected<ParsedPath, LocalPathError>;

bool is_separator(char c) { return c == '\\' || c == '/'; }
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

using detail::equals_ignoring_ascii_case;

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         equals_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}

bool is_forbidden(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2215 || c == 0x29F5 || c == 0xFF0F ||
         c == 0xFF3C;
}

// False also for text that is not UTF-8: such a link cannot be shown or checked.
bool has_only_allowed_characters(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = decode_utf8_at(text, i);
    if (!c || is_forbidden(c->code_point)) return false;
    i += c->length;
  }
  return true;
}

std::size_t find_separator(std::string_view text, std::size_t from, bool verbatim) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == '\\' || (!verbatim && text[i] == '/')) return i;
  }
  return std::string_view::npos;
}

// The text up to the next separator, and the rest after that separator.
std::pair<std::string_view, std::string_view> split_first(std::string_view text, bool verbatim) {
  const std::size_t at = find_separator(text, 0, verbatim);
  if (at == std::string_view::npos) return {text, {}};
  return {text.substr(0, at), text.substr(at + 1)};
}

std::optional<LocalPathError> check_component(std::string_view part) {
  if (is_reserved_device_name(part)) return LocalPathError::Device;
  if (part != "." && part != ".." &&
      part.find_first_not_of(". ") == std::string_view::npos) {
    return LocalPathError::Invalid;
  }
  if (part.find(':') != std::string_view::npos) return LocalPathError::Invalid;
  return std::nullopt;
}

Result with_components(PathPrefix prefix, std::string_view rest, bool strict, bool verbatim) {
  ParsedPath parsed{std::move(prefix), {}};
  while (!rest.empty()) {
    const std::size_t at = find_separator(rest, 0, verbatim);
    const std::string_view part = rest.substr(0, at);
    const bool last = at == std::string_view::npos;
    rest = last ? std::string_view{} : rest.substr(at + 1);
    if (verbatim) {
      // Verbatim paths go to the system unparsed: nothing may hide in them.
      if (part.empty() && !last) return make_unexpected(LocalPathError::Invalid);
      if (part == "." || part == ".." || part.find('/') != std::string_view::npos) {
        return make_unexpected(LocalPathError::Invalid);
      }
    }
    if (part.empty()) continue;
    if (strict) {
      if (auto problem = check_component(part)) return make_unexpected(*problem);
    }
    parsed.components.emplace_back(part);
  }
  return parsed;
}

Result unc_path(std::string_view text, bool strict, bool verbatim) {
  const auto [server, after_server] = split_first(text, verbatim);
  const auto [share, rest] = split_first(after_server, verbatim);
  if (server.empty() || share.empty()) return make_unexpected(LocalPathError::OtherComputer);
  PathPrefix prefix{PathPrefixKind::Unc, 0, std::string(server), std::string(share), verbatim};
  return with_components(std::move(prefix), rest, strict, verbatim);
}

Result parse_double_separator(std::string_view text, bool strict) {
  const std::string_view after = text.substr(2);
  const auto [first, rest] = split_first(after, false);
  if (first != "?" && first != ".") return unc_path(after, strict, false);

  if (text.starts_with("\\\\?\\")) {
    const std::string_view verbatim = text.substr(4);
    const std::size_t at = verbatim.find('\\');
    if (at == std::string_view::npos) return make_unexpected(LocalPathError::Device);
    const std::string_view head = verbatim.substr(0, at);
    const std::string_view tail = verbatim.substr(at + 1);
    if (head.size() == 2 && is_ascii_letter(head[0]) && head[1] == ':') {
      return with_components({PathPrefixKind::VerbatimDrive, head[0], {}, {}, false}, tail, strict,
                             true);
    }
    if (equals_ignoring_ascii_case(head, "UNC")) return unc_path(tail, strict, true);
    return make_unexpected(LocalPathError::Device);
  }
  const auto [second, after_second] = split_first(rest, false);
  if (equals_ignoring_ascii_case(second, "UNC") &&
      find_separator(rest, 0, false) != std::string_view::npos) {
    return unc_path(after_second, strict, false);
  }
  return make_unexpected(LocalPathError::Device);
}

bool is_url_scheme(std::string_view before_colon) {
  if (before_colon.size() < 2 || !is_ascii_letter(before_colon[0])) return false;
  for (char c : before_colon) {
    if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// Windows-1252 for 0x80 to 0x9F; its five unassigned bytes keep their number.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void append_escaped_run(std::string& out, std::string_view bytes) {
  if (is_valid_utf8(bytes)) {
    out += bytes;
    return;
  }
  for (unsigned char b : bytes) {
    const char32_t cp = b >= 0x80 && b <= 0x9F ? kWindows1252High[b - 0x80] : b;
    append_utf8(out, cp);
  }
}

std::string percent_decode(std::string_view text) {
  std::string out;
  std::string run;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '%' && i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0 &&
        hex_digit_value(text[i + 2]) >= 0) {
      run += static_cast<char>(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2]));
      i += 3;
      continue;
    }
    if (!run.empty()) append_escaped_run(out, run), run.clear();
    out += text[i];
    ++i;
  }
  if (!run.empty()) append_escaped_run(out, run);
  return out;
}

// The local path of a "file:" URL (the text after the scheme).
Expected<std::string, LocalPathError> file_url_path(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  const std::string decoded = percent_decode(url);
  if (!has_only_allowed_characters(decoded)) return make_unexpected(LocalPathError::Invalid);
  std::string path = decoded;
  if (decoded.size() >= 2 && is_separator(decoded[0]) && is_separator(decoded[1])) {
    const std::string_view after = std::string_view(decoded).substr(2);
    const std::size_t end = find_separator(after, 0, false);
    const std::string_view authority = after.substr(0, end);
    const std::string_view rest = end == std::string_view::npos ? std::string_view{} : after.substr(end);
    if (authority.empty() || equals_ignoring_ascii_case(authority, "localhost")) {
      path = std::string(rest);
    } else if (authority.size() == 2 && is_ascii_letter(authority[0]) &&
               (authority[1] == ':' || authority[1] == '|')) {
      path = std::string(1, authority[0]) + ":" + std::string(rest);
    } else {
      return make_unexpected(LocalPathError::OtherComputer);
    }
  }
  if (path.empty()) return make_unexpected(LocalPathError::Invalid);
  if (path.size() >= 3 && is_separator(path[0]) && is_ascii_letter(path[1]) &&
      (path[2] == ':' || path[2] == '|') && (path.size() == 3 || is_separator(path[3]))) {
    path = std::string(1, path[1]) + ":" + path.substr(3);
  }
  return path;
}

std::string prefix_text(const PathPrefix& prefix) {
  switch (prefix.kind) {
    case PathPrefixKind::Relative: return {};
    case PathPrefixKind::RootRelative: return "\\";
    case PathPrefixKind::DriveRelative: return std::string(1, prefix.drive) + ":";
    case PathPrefixKind::DriveAbsolute: return std::string(1, prefix.drive) + ":\\";
    case PathPrefixKind::VerbatimDrive: return "\\\\?\\" + std::string(1, prefix.drive) + ":\\";
    case PathPrefixKind::Unc:
      return (prefix.verbatim ? "\\\\?\\UNC\\" : "\\\\") + prefix.server + "\\" + prefix.share +
             "\\";
  }
  return {};
}

std::string write_path(const ParsedPath& path) {
  if (path.prefix.kind == PathPrefixKind::Relative && path.components.empty()) return ".";
  std::string out = prefix_text(path.prefix);
  for (std::size_t i = 0; i < path.components.size(); ++i) {
    if (i > 0) out += '\\';
    out += path.components[i];
  }
  return out;
}

bool is_absolute(const PathPrefix& prefix) {
  return prefix.kind == PathPrefixKind::DriveAbsolute ||
         prefix.kind == PathPrefixKind::VerbatimDrive || prefix.kind == PathPrefixKind::Unc;
}

// A relative link in a document whose path is not Unicode (possible in native
// paths only): joined to the document's folder as the system writes paths.
Expected<std::string, LocalPathError> join_native(const std::vector<std::string>& components,
                                                   std::string_view document_path) {
  const std::filesystem::path document{std::string(document_path)};
  std::filesystem::path folder = document.parent_path();
  for (const auto& c : components) {
    if (c == ".") continue;
    if (c == "..") {
      if (folder.relative_path().empty()) return make_unexpected(LocalPathError::Invalid);
      folder = folder.parent_path();
      continue;
    }
    folder /= c;
  }
  return folder.string();
}

struct Resolved {
  std::string text;
  bool absolute = false;
};

Expected<Resolved, LocalPathError> resolve(std::string_view link,
                                           std::optional<std::string_view> document_path) {
  if (link.empty() || !has_only_allowed_characters(link)) {
    return make_unexpected(LocalPathError::Invalid);
  }
  std::string path(link);
  if (starts_with_ignoring_ascii_case(link, "file:")) {
    auto from_url = file_url_path(link.substr(5));
    if (!from_url) return make_unexpected(from_url.error());
    path = std::move(*from_url);
  }
  if (const std::size_t colon = path.find(':'); colon != std::string::npos) {
    const std::string_view scheme = std::string_view(path).substr(0, colon);
    if (is_url_scheme(scheme)) {
      return make_unexpected(is_reserved_device_name(scheme) ? LocalPathError::Device
                                                             : LocalPathError::NotFilePath);
    }
  }
  auto parsed = parse_windows_path(path, true);
  if (!parsed) return make_unexpected(parsed.error());
  ParsedPath result = std::move(*parsed);

  std::optional<ParsedPath> folder;
  if (document_path) {
    const bool relative_link = result.prefix.kind == PathPrefixKind::Relative;
    if (!is_valid_utf8(*document_path)) {
      if (relative_link) {
        auto joined = join_native(result.components, *document_path);
        if (!joined) return make_unexpected(joined.error());
        const bool absolute = std::filesystem::path(*joined).is_absolute();
        return Resolved{std::move(*joined), absolute};
      }
    } else if (auto document = parse_windows_path(*document_path, false)) {
      if (!document->components.empty()) document->components.pop_back();
      folder = std::move(*document);
    } else if (relative_link) {
      return make_unexpected(document.error());
    }
  }

  if (folder) {
    const PathPrefix& base = folder->prefix;
    const auto anchored = [&] {
      ParsedPath joined = *folder;
      joined.components.insert(joined.components.end(), result.components.begin(),
                               result.components.end());
      return joined;
    };
    switch (result.prefix.kind) {
      case PathPrefixKind::Relative: result = anchored(); break;
      case PathPrefixKind::DriveRelative:
        if ((base.kind == PathPrefixKind::DriveAbsolute ||
             base.kind == PathPrefixKind::VerbatimDrive) &&
            ascii_lower(base.drive) == ascii_lower(result.prefix.drive)) {
          result = anchored();
        }
        break;
      case PathPrefixKind::RootRelative:
        if (base.rooted()) result.prefix = base;
        break;
      default: break;
    }
  }

  std::vector<std::string> normal;
  for (auto& c : result.components) {
    if (c == ".") continue;
    if (c == ".." && (normal.empty() || normal.back() == "..")) {
      if (result.prefix.rooted()) return make_unexpected(LocalPathError::Invalid);
      normal.push_back(std::move(c));
    } else if (c == "..") {
      normal.pop_back();
    } else {
      normal.push_back(std::move(c));
    }
  }
  result.components = std::move(normal);

  if (result.prefix.kind == PathPrefixKind::Unc) {
    const bool same_share = folder && folder->prefix.kind == PathPrefixKind::Unc &&
                            equals_ignoring_ascii_case(folder->prefix.server, result.prefix.server) &&
                            equals_ignoring_ascii_case(folder->prefix.share, result.prefix.share);
    if (!same_share) return make_unexpected(LocalPathError::OtherComputer);
  }
  return Resolved{write_path(result), is_absolute(result.prefix)};
}

}  // namespace

std::string_view message(LocalPathError error) {
  switch (error) {
    case LocalPathError::OtherComputer: return "the path is on another computer";
    case LocalPathError::Device: return "the path names a device, not a file";
    case LocalPathError::NotFilePath: return "the link is not a file path";
    case LocalPathError::Invalid: return "the path is not valid";
  }
  return "the path is not valid";
}

bool PathPrefix::rooted() const {
  return kind != PathPrefixKind::Relative && kind != PathPrefixKind::DriveRelative;
}

bool is_reserved_device_name(std::string_view component) {
  std::string_view name = component.substr(0, component.find_first_of(".:"));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  for (std::string_view reserved : {"AUX", "CON", "NUL", "PRN", "CONIN$", "CONOUT$"}) {
    if (equals_ignoring_ascii_case(name, reserved)) return true;
  }
  if (name.size() < 4) return false;
  const std::string_view head = name.substr(0, 3);
  if (!equals_ignoring_ascii_case(head, "COM") && !equals_ignoring_ascii_case(head, "LPT")) {
    return false;
  }
  const std::string_view number = name.substr(3);
  if (number.size() == 1) return is_ascii_digit(number[0]);
  // Superscript one, two and three count as digits to the system.
  return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

Expected<ParsedPath, LocalPathError> parse_windows_path(std::string_view text, bool strict) {
  if (text.empty()) return ParsedPath{};
  if (text.size() >= 2 && is_separator(text[0]) && is_separator(text[1])) {
    return parse_double_separator(text, strict);
  }
  if (is_separator(text[0])) {
    const std::string_view after = text.substr(1);
    if (after == "??" || (after.size() > 2 && after.starts_with("??") && is_separator(after[2]))) {
      return make_unexpected(LocalPathError::Device);
    }
    return with_components({PathPrefixKind::RootRelative, 0, {}, {}, false}, after, strict, false);
  }
  if (text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == ':') {
    if (text.size() > 2 && is_separator(text[2])) {
      return with_components({PathPrefixKind::DriveAbsolute, text[0], {}, {}, false}, text.substr(3),
                             strict, false);
    }
    return with_components({PathPrefixKind::DriveRelative, text[0], {}, {}, false}, text.substr(2),
                           strict, false);
  }
  return with_components({}, text, strict, false);
}

Expected<std::string, LocalPathError> resolve_link_path(
    std::string_view link, std::optional<std::string_view> document_path) {
  auto resolved = resolve(link, document_path);
  if (!resolved) return make_unexpected(resolved.error());
  return std::move(resolved->text);
}

Expected<std::string, LocalPathError> resolve_absolute_link_path(
    std::string_view link, std::optional<std::string_view> document_path) {
  auto resolved = resolve(link, document_path);
  if (!resolved) return make_unexpected(resolved.error());
  if (!resolved->absolute) return make_unexpected(LocalPathError::Invalid);
  return std::move(resolved->text);
}

}  // namespace pdfdrell::platform
