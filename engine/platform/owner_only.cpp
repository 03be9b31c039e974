#include "engine/platform/owner_only.h"

#include <charconv>
#include <vector>

#include "engine/platform/detail/ascii_text.h"
#include "engine/platform/detail/posix_access.h"

namespace pdfdrell::platform {
namespace {

using detail::equals_ignoring_ascii_case;
using detail::trim_ascii_space;

constexpr std::string_view kUserSidPrefix = "S-1-22-1-";
constexpr std::string_view kGroupSidPrefix = "S-1-22-2-";
constexpr std::string_view kEveryoneSid = "S-1-1-0";

// Windows access masks that the permission bits stand for.
constexpr std::uint32_t kFileAllAccess = 0x1F01FF;
constexpr std::uint32_t kGenericRead = 0x120089;
constexpr std::uint32_t kGenericWrite = 0x120116;
constexpr std::uint32_t kGenericExecute = 0x1200A0;

struct WellKnownAccount {
  std::string_view sid, name;
};
constexpr WellKnownAccount kWellKnown[] = {
    {"S-1-1-0", "Everyone"},          {"S-1-5-3", "BATCH"},
    {"S-1-5-4", "INTERACTIVE"},       {"S-1-5-6", "SERVICE"},
    {"S-1-5-11", "Authenticated Users"}, {"S-1-5-18", "SYSTEM"},
    {"S-1-5-32-544", "Administrators"}, {"S-1-5-32-545", "Users"},
};

std::string user_sid(std::uint32_t uid) { return std::string(kUserSidPrefix) + std::to_string(uid); }

std::optional<std::uint32_t> uid_of_sid(std::string_view sid) {
  if (!sid.starts_with(kUserSidPrefix)) return std::nullopt;
  const std::string_view number = sid.substr(kUserSidPrefix.size());
  std::uint32_t uid = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), uid);
  if (ec != std::errc{} || end != number.data() + number.size() || number.empty()) {
    return std::nullopt;
  }
  return uid;
}

std::uint32_t access_mask(std::uint32_t rwx) {
  if (rwx == 7) return kFileAllAccess;
  std::uint32_t mask = 0;
  if (rwx & 4) mask |= kGenericRead;
  if (rwx & 2) mask |= kGenericWrite;
  if (rwx & 1) mask |= kGenericExecute;
  return mask;
}

void append_entry(std::string& out, std::uint32_t rwx, std::string_view sid) {
  if (rwx == 0) return;
  out += "(A;;";
  out += std::to_string(access_mask(rwx));
  out += ";;;";
  out += sid;
  out += ')';
}

bool is_allow_type(std::string_view type) {
  return type == "A" || type == "OA" || type == "XA" || type == "ZA";
}

std::vector<std::string_view> split(std::string_view text, char at) {
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t i = text.find(at);
    parts.push_back(text.substr(0, i));
    if (i == std::string_view::npos) return parts;
    text = text.substr(i + 1);
  }
}

}  // namespace

Expected<std::string, SystemError> current_user_sid() { return user_sid(detail::effective_user()); }

std::optional<std::string_view> sddl_section(std::string_view text, std::string_view marker) {
  const std::size_t found = text.find(marker);
  if (found == std::string_view::npos) return std::nullopt;
  const std::size_t start = found + marker.size();
  std::size_t end = text.size();
  int depth = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (c == ':' && depth == 0 && i > start) {
      end = i - 1;  // the letter before the colon names the next section
      break;
    }
  }
  return trim_ascii_space(text.substr(start, end - start));
}

std::string describe_account(std::string_view sid, std::optional<std::string_view> suffix) {
  std::string out = "another account";
  for (const auto& account : kWellKnown) {
    if (equals_ignoring_ascii_case(account.sid, sid)) {
      out += ", ";
      out += account.name;
      out += " (";
      out += sid;
      out += ')';
      if (suffix) (out += ", ") += *suffix;
      return out;
    }
  }
  out += " (";
  out += sid;
  out += ')';
  if (suffix) (out += ' ') += *suffix;
  return out;
}

std::optional<std::string> owner_only_problem(std::string_view descriptor,
                                              std::string_view user) {
  const auto owner = sddl_section(descriptor, "O:");
  if (!owner) return "its owner can't be read";
  if (!equals_ignoring_ascii_case(*owner, user)) {
    return "it is owned by " + describe_account(*owner, std::nullopt);
  }
  const auto acl = sddl_section(descriptor, "D:");
  if (!acl) return "it has no access list, so every user may read it";
  if (acl->starts_with("NO_ACCESS_CONTROL")) {
    return "it has no access control, so every user may read it";
  }
  std::vector<std::string_view> pieces = split(*acl, '(');
  pieces.erase(pieces.begin());  // the text before the first entry
  for (std::string_view piece : pieces) {
    const std::string_view entry = piece.substr(0, piece.find(')'));
    if (entry.find(';') == std::string_view::npos) continue;
    const std::vector<std::string_view> fields = split(entry, ';');
    // Denials, audits and entries only inherited by children grant nothing here.
    if (!is_allow_type(fields[0]) || fields[1].find("IO") != std::string_view::npos) continue;
    if (fields.size() < 6 || fields[5].empty()) {
      return "its access list has an entry that can't be read (" + std::string(entry) + ")";
    }
    const std::string_view grantee = fields[5];
    if (equals_ignoring_ascii_case(grantee, user) || grantee == "SY" || grantee == "OW" ||
        grantee == "S-1-5-18" || grantee == "S-1-3-4") {
      continue;
    }
    return describe_account(grantee, "has access to it");
  }
  return std::nullopt;
}

Expected<void, SystemError> verify_owner_only(std::string_view descriptor,
                                              std::string_view user_sid) {
  if (auto problem = owner_only_problem(descriptor, trim_ascii_space(user_sid))) {
    return make_unexpected(own_error(
        SystemErrorKind::Other, "the file could not be restricted to its owner: " + *problem));
  }
  return {};
}

Expected<void, SystemError> set_owner_only_acl(const std::filesystem::path& path,
                                               std::string_view, bool folder) {
  // Read and write for the owner; a folder also needs search. Root, the local
  // system account's counterpart, has access without an entry.
  return detail::set_permissions_no_follow(path, folder ? 0700 : 0600, folder);
}

Expected<void, SystemError> set_file_owner(const std::filesystem::path& path,
                                           std::string_view user_sid) {
  const auto uid = uid_of_sid(trim_ascii_space(user_sid));
  if (!uid) {
    return make_unexpected(own_error(SystemErrorKind::Other,
                                     "not a user of this system: " + std::string(user_sid)));
  }
  return detail::set_owner_no_follow(path, *uid, std::filesystem::is_directory(path));
}

Expected<std::string, SystemError> read_owner_and_acl(const std::filesystem::path& path) {
  const auto access = detail::read_entry_access(path);
  if (!access) return make_unexpected(access.error());
  std::string descriptor = "O:" + user_sid(access->owner) + "D:";
  const std::uint32_t bits = access->permissions;
  append_entry(descriptor, (bits >> 6) & 7, user_sid(access->owner));
  append_entry(descriptor, (bits >> 3) & 7,
               std::string(kGroupSidPrefix) + std::to_string(access->group));
  append_entry(descriptor, bits & 7, kEveryoneSid);
  return descriptor;
}

namespace {

Expected<void, SystemError> restrict_to_owner(const std::filesystem::path& path,
                                              std::string_view user_sid, bool folder) {
  if (auto set = set_owner_only_acl(path, user_sid, folder); !set) return set;
  if (auto owned = set_file_owner(path, user_sid); !owned) return owned;
  const auto descriptor = read_owner_and_acl(path);
  if (!descriptor) return make_unexpected(descriptor.error());
  return verify_owner_only(*descriptor, user_sid);
}

}  // namespace

Expected<void, SystemError> restrict_file_to_owner(const std::filesystem::path& path,
                                                   std::string_view user_sid) {
  return restrict_to_owner(path, user_sid, false);
}

Expected<void, SystemError> restrict_directory_to_owner(const std::filesystem::path& path,
                                                        std::string_view user_sid) {
  if (auto created = detail::create_private_folder(path); !created) return created;
  auto restricted = restrict_to_owner(path, user_sid, true);
  if (!restricted) detail::remove_empty_folder(path);
  return restricted;
}

}  // namespace pdfdrell::platform
