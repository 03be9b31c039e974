#include "engine/platform/staging.h"

#include <cerrno>
#include <cstdio>
#include <optional>

#include "engine/base/utf8.h"
#include "engine/platform/detail/attempt_random.h"
#include "engine/platform/detail/staging_steps.h"
#include "engine/platform/file_attributes.h"
#include "engine/platform/file_times.h"
#include "engine/platform/warnings.h"

namespace pdfdrell::platform {
namespace {

constexpr std::size_t kMaxStemBytes = 128;
constexpr std::uint32_t kHiddenAndSystem = kHiddenAttribute | kSystemAttribute;

struct CreatedTemp {
  NativeFile file;
  std::filesystem::path path;
};

Expected<CreatedTemp, SystemError> create_temp_file(const std::filesystem::path& folder,
                                                    const std::string& stem, TempNameStyle style,
                                                    std::optional<std::uint32_t> attributes,
                                                    std::uint32_t permissions,
                                                    detail::FileOps& ops,
                                                    const detail::DrawRandom& draw) {
  const std::uint32_t wanted = attributes ? (*attributes & kHiddenAndSystem) : 0;
  for (unsigned attempt = 0; attempt < kStagingAttempts; ++attempt) {
    std::filesystem::path candidate = folder / temp_file_name(stem, draw(attempt), style);
    auto created = ops.create_new(candidate, wanted, permissions);
    if (created) return CreatedTemp{*created, std::move(candidate)};
    const SystemError& error = created.error();
    if (error.kind == SystemErrorKind::AlreadyExists) continue;
    // A name whose file is still being deleted refuses access but has an entry.
    if (error.kind == SystemErrorKind::PermissionDenied && ops.entry_exists(candidate)) continue;
    return make_unexpected(error);
  }
  return make_unexpected(own_error(SystemErrorKind::AlreadyExists, std::string(kNamesTakenText)));
}

void restore_attributes(const std::filesystem::path& target, std::uint32_t replaced) {
  const auto now = read_file_attributes(target);
  if (!now || (*now & kHiddenAndSystem) == (replaced & kHiddenAndSystem)) return;
  if (auto set = set_file_attributes(target, replaced); !set) {
    std::string message = "could not restore replaced file attributes on ";
    message += target.string();
    message += ": ";
    message += set.error().text;
    log_warning(kStagingLogTarget, message);
  }
}

}  // namespace

std::string temp_file_stem(const std::filesystem::path& target) {
  const std::string name = target.filename().string();
  if (name.empty() || !is_valid_utf8(name)) return "save";
  return std::string(utf8_prefix(name, kMaxStemBytes));
}

std::string temp_file_name(std::string_view stem, std::uint64_t random, TempNameStyle style) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random));
  std::string name = ".";
  name += stem;
  name += style == TempNameStyle::App ? ".pdfdrell-" : ".";
  name += hex;
  name += style == TempNameStyle::App ? ".tmp" : ".pdfdrell-tmp";
  return name;
}

std::filesystem::path staging_folder(const std::filesystem::path& target) {
  std::filesystem::path parent = target.parent_path();
  if (parent.empty()) return ".";
  return parent;
}

namespace detail {

Expected<void, SystemError> stage_output_file_with(const std::filesystem::path& target,
                                                   ByteSpan bytes, TempNameStyle style,
                                                   ExistingTarget existing, FileOps& ops,
                                                   const DrawRandom& draw) {
  const std::optional<FollowedFacts> facts = read_followed_facts(target);
  if (facts && facts->read_only) {
    return make_unexpected(
        own_error(SystemErrorKind::PermissionDenied, std::string(kReadOnlyTargetText)));
  }
  // Checked again atomically by the rename; this only saves writing in vain.
  if (existing == ExistingTarget::Keep && ops.entry_exists(target)) {
    return make_unexpected(os_error(EEXIST));
  }

  const std::filesystem::path folder = staging_folder(target);
  const std::string stem = temp_file_stem(target);
  std::optional<std::uint32_t> attributes;
  if (auto read = read_file_attributes(target)) attributes = *read;
  const std::optional<FileTime> creation_time =
      facts && facts->is_regular ? facts->creation_time : std::nullopt;

  auto temp = create_temp_file(folder, stem, style, attributes,
                               detail::initial_permissions(facts), ops, draw);
  if (!temp) return make_unexpected(temp.error());
  const auto discard = [&] {
    ops.close(temp->file);
    ops.remove(temp->path);
  };

  // Before any content arrives; the file only ever opens up from owner-only.
  if (facts) keep_permissions(temp->file, *facts);
  if (auto written = ops.write_all(temp->file, bytes); !written) {
    discard();
    return make_unexpected(written.error());
  }
  restore_file_times(temp->file, creation_time);
  if (auto flushed = ops.flush(temp->file); !flushed) {
    discard();
    return make_unexpected(flushed.error());
  }
  ops.close(temp->file);

  if (auto moved = ops.move_into_place(temp->path, target, existing == ExistingTarget::Replace);
      !moved) {
    ops.remove(temp->path);
    return make_unexpected(moved.error());
  }
  sync_folder(folder);
  if (attributes) restore_attributes(target, *attributes);
  return {};
}

}  // namespace detail

Expected<void, SystemError> stage_output_file(const std::filesystem::path& target, ByteSpan bytes,
                                              TempNameStyle style, ExistingTarget existing) {
  const detail::AttemptRandom random;
  return detail::stage_output_file_with(
      target, bytes, style, existing, detail::system_file_ops(),
      [&random](unsigned attempt) { return random(attempt); });
}

}  // namespace pdfdrell::platform
