#include "engine/platform/staging.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/detail/attempt_random.h"
#include "engine/platform/detail/staging_steps.h"
#include "engine/platform/file_attributes.h"
#include "engine/platform/file_times.h"
#include "engine/platform/tests/temp_folder.h"

namespace pdfdrell::platform {
namespace {

using test_support::read_file;
using test_support::TempFolder;
using test_support::write_file;

bool folder_has_user_xattrs(const TempFolder& folder) {
  const auto probe = folder / "xattr-probe";
  write_file(probe, "");
  const bool ok = ::setxattr(probe.c_str(), "user.pdfdrell.probe", "1", 1, 0) == 0;
  std::filesystem::remove(probe);
  return ok;
}

std::uint32_t mode_of(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

TEST(TempFileNames, FormsOfBothWriters) {
  struct Case {
    std::string_view stem;
    std::uint64_t random;
    TempNameStyle style;
    std::string_view name;
  };
  const Case cases[] = {
      {"report.pdf", 0x1, TempNameStyle::App, ".report.pdf.pdfdrell-0000000000000001.tmp"},
      {"report.pdf", 0x1, TempNameStyle::Tools, ".report.pdf.0000000000000001.pdfdrell-tmp"},
      {"report.pdf", 0xFEDCBA9876543210, TempNameStyle::App,
       ".report.pdf.pdfdrell-fedcba9876543210.tmp"},
      {"save", 0, TempNameStyle::Tools, ".save.0000000000000000.pdfdrell-tmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(temp_file_name(c.stem, c.random, c.style), c.name);
  }
}

TEST(TempFileNames, StemAndFolderOfTargets) {
  const std::string e_acute = "\xC3\xA9";
  struct Case {
    std::string target, stem, folder;
  };
  const Case cases[] = {
      {"/docs/report.pdf", "report.pdf", "/docs"},
      {"report.pdf", "report.pdf", "."},  // a bare name is staged in the current folder
      {"a/b.pdf", "b.pdf", "a"},
      {std::string(200, 'x'), std::string(128, 'x'), "."},
      // the character across byte 128 goes with everything after it
      {std::string(127, 'x') + e_acute + "yy", std::string(127, 'x'), "."},
      {std::string(126, 'x') + e_acute + "yy", std::string(126, 'x') + e_acute, "."},
      {"/docs/\xFF\xFE.pdf", "save", "/docs"},  // not UTF-8
      {"/docs/", "save", "/docs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(temp_file_stem(c.target), c.stem);
    EXPECT_EQ(staging_folder(c.target), std::filesystem::path(c.folder));
  }
}

TEST(StageOutputFile, WritesNewAndReplacedTargetsLeavingNoTemporaryFile) {
  struct Case {
    TempNameStyle style;
    bool existed;
  };
  for (const Case c : {Case{TempNameStyle::App, false}, Case{TempNameStyle::App, true},
                       Case{TempNameStyle::Tools, false}, Case{TempNameStyle::Tools, true}}) {
    SCOPED_TRACE(::testing::Message() << "tools=" << (c.style == TempNameStyle::Tools)
                                    << " existed=" << c.existed);
    TempFolder folder;
    const auto target = folder / "out.pdf";
    if (c.existed) write_file(target, "old content that is longer than the new one");
    ASSERT_TRUE(stage_output_file(target, as_bytes("%PDF-1.7 new"), c.style));
    EXPECT_EQ(read_file(target), "%PDF-1.7 new");
    EXPECT_EQ(folder.entries(), std::set<std::string>{"out.pdf"});
  }
}

TEST(StageOutputFile, BareFileNameIsStagedInTheCurrentFolder) {
  TempFolder folder;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  const auto staged = stage_output_file("bare.pdf", as_bytes("x"), TempNameStyle::Tools);
  std::filesystem::current_path(previous);
  ASSERT_TRUE(staged);
  EXPECT_EQ(read_file(folder / "bare.pdf"), "x");
  EXPECT_EQ(folder.entries(), std::set<std::string>{"bare.pdf"});
}

TEST(StageOutputFile, ExistingTargetIsKeptUnlessReplacingWasAsked) {
  TempFolder folder;
  const auto target = folder / "keep.pdf";
  write_file(target, "precious");
  const auto refused =
      stage_output_file(target, as_bytes("new"), TempNameStyle::App, ExistingTarget::Keep);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, SystemErrorKind::AlreadyExists);
  EXPECT_EQ(read_file(target), "precious");
  EXPECT_EQ(folder.entries(), std::set<std::string>{"keep.pdf"});

  const auto fresh = folder / "fresh.pdf";
  ASSERT_TRUE(stage_output_file(fresh, as_bytes("new"), TempNameStyle::App, ExistingTarget::Keep));
  EXPECT_EQ(read_file(fresh), "new");
}

TEST(StageOutputFile, KeepRefusesATargetThatAppearsWhileWriting) {
  // The early check passes; the file appears before the rename, which must not replace it.
  struct LateArrival : detail::FileOps {
    std::filesystem::path target;
    Expected<void, SystemError> flush(NativeFile file) override {
      write_file(target, "arrived meanwhile");
      return FileOps::flush(file);
    }
  };
  TempFolder folder;
  LateArrival ops;
  ops.target = folder / "race.pdf";
  const auto result = detail::stage_output_file_with(
      ops.target, as_bytes("ours"), TempNameStyle::App, ExistingTarget::Keep, ops,
      [](unsigned attempt) { return attempt; });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, SystemErrorKind::AlreadyExists);
  EXPECT_EQ(read_file(ops.target), "arrived meanwhile");
  EXPECT_EQ(folder.entries(), std::set<std::string>{"race.pdf"});
}

TEST(StageOutputFile, ReadOnlyTargetIsRefusedAndUntouched) {
  TempFolder folder;
  const auto target = folder / "locked.pdf";
  write_file(target, "locked");
  std::filesystem::permissions(target, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read);
  for (auto style : {TempNameStyle::App, TempNameStyle::Tools}) {
    const auto result = stage_output_file(target, as_bytes("new"), style);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, SystemErrorKind::PermissionDenied);
    EXPECT_EQ(result.error().message(), "the file is read-only; save a copy with Save As");
  }
  EXPECT_EQ(read_file(target), "locked");
  EXPECT_EQ(folder.entries(), std::set<std::string>{"locked.pdf"});
}

// Fails one step the way a full disk or a vanished network share would.
enum class FailAt { Write, Flush, Rename };

struct FailingOps : detail::FileOps {
  FailAt at;
  explicit FailingOps(FailAt where) : at(where) {}
  Expected<void, SystemError> write_all(NativeFile file, ByteSpan bytes) override {
    if (at != FailAt::Write) return FileOps::write_all(file, bytes);
    (void)FileOps::write_all(file, bytes.first(bytes.size() / 2));  // part way
    return make_unexpected(os_error(ENOSPC));
  }
  Expected<void, SystemError> flush(NativeFile file) override {
    if (at == FailAt::Flush) return make_unexpected(os_error(EIO));
    return FileOps::flush(file);
  }
  Expected<void, SystemError> move_into_place(const std::filesystem::path& from,
                                              const std::filesystem::path& to,
                                              bool replace) override {
    if (at == FailAt::Rename) return make_unexpected(os_error(EXDEV));
    return FileOps::move_into_place(from, to, replace);
  }
};

TEST(StageOutputFile, FailedStepLeavesTargetAndNoTemporaryFile) {
  struct Case {
    FailAt at;
    int code;
  };
  for (const Case c : {Case{FailAt::Write, ENOSPC}, Case{FailAt::Flush, EIO},
                       Case{FailAt::Rename, EXDEV}}) {
    SCOPED_TRACE(c.code);
    TempFolder folder;
    const auto target = folder / "doc.pdf";
    write_file(target, "old");
    FailingOps ops(c.at);
    const auto result = detail::stage_output_file_with(
        target, as_bytes(std::string(4096, 'n')), TempNameStyle::App, ExistingTarget::Replace, ops,
        [](unsigned attempt) { return attempt; });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().os_code, c.code);
    EXPECT_EQ(result.error().text, os_error(c.code).text);
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(folder.entries(), std::set<std::string>{"doc.pdf"});
  }
}

TEST(StageOutputFile, SystemErrorsArePassedOn) {
  TempFolder folder;
  // Renaming a file over a folder fails in the system itself.
  std::filesystem::create_directory(folder / "dir.pdf");
  write_file(folder / "dir.pdf" / "inside", "x");
  const auto over_folder = stage_output_file(folder / "dir.pdf", as_bytes("x"), TempNameStyle::App);
  ASSERT_FALSE(over_folder);
  EXPECT_NE(over_folder.error().os_code, 0);
  EXPECT_EQ(folder.entries(), std::set<std::string>{"dir.pdf"});

  const auto no_folder =
      stage_output_file(folder / "missing" / "a.pdf", as_bytes("x"), TempNameStyle::App);
  ASSERT_FALSE(no_folder);
  EXPECT_EQ(no_folder.error().kind, SystemErrorKind::NotFound);
  EXPECT_EQ(no_folder.error().text, os_error(ENOENT).text);
}

TEST(StageOutputFile, TakenNamesAreSkippedAndNeverOverwritten) {
  TempFolder folder;
  const auto target = folder / "t.pdf";
  const std::string first = temp_file_name("t.pdf", 0, TempNameStyle::App);
  write_file(folder / first, "someone else's");
  auto& ops = detail::system_file_ops();
  ASSERT_TRUE(detail::stage_output_file_with(target, as_bytes("mine"), TempNameStyle::App,
                                             ExistingTarget::Replace, ops,
                                             [](unsigned attempt) { return attempt; }));
  EXPECT_EQ(read_file(target), "mine");
  EXPECT_EQ(read_file(folder / first), "someone else's");

  // Every attempt draws a taken name.
  write_file(folder / temp_file_name("u.pdf", 7, TempNameStyle::Tools), "taken");
  const auto taken = detail::stage_output_file_with(
      folder / "u.pdf", as_bytes("x"), TempNameStyle::Tools, ExistingTarget::Replace, ops,
      [](unsigned) { return std::uint64_t{7}; });
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().kind, SystemErrorKind::AlreadyExists);
  EXPECT_EQ(taken.error().text, "every temporary file name tried is taken");
  EXPECT_EQ(read_file(folder / temp_file_name("u.pdf", 7, TempNameStyle::Tools)), "taken");
  EXPECT_FALSE(std::filesystem::exists(folder / "u.pdf"));
}

TEST(StageOutputFile, SymbolicLinkIsReplacedAndItsFileLeftAlone) {
  TempFolder folder;
  write_file(folder / "real.pdf", "real");
  std::filesystem::create_symlink("real.pdf", folder / "link.pdf");
  ASSERT_TRUE(stage_output_file(folder / "link.pdf", as_bytes("new"), TempNameStyle::App));
  EXPECT_FALSE(std::filesystem::is_symlink(folder / "link.pdf"));
  EXPECT_EQ(read_file(folder / "link.pdf"), "new");
  EXPECT_EQ(read_file(folder / "real.pdf"), "real");
}

TEST(StageOutputFile, ReplacedFileKeepsItsPermissionBits) {
  for (std::uint32_t mode : {0600u, 0640u, 0755u}) {
    SCOPED_TRACE(mode);
    TempFolder folder;
    const auto target = folder / "p.pdf";
    write_file(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    ASSERT_TRUE(stage_output_file(target, as_bytes("new"), TempNameStyle::App));
    EXPECT_EQ(mode_of(target), mode);
  }
}

// Records the permission bits each temporary file has the moment it exists.
struct CreationModeOps : detail::FileOps {
  std::vector<std::uint32_t> modes;
  Expected<NativeFile, SystemError> create_new(const std::filesystem::path& path,
                                               std::uint32_t attributes,
                                               std::uint32_t permissions) override {
    auto created = FileOps::create_new(path, attributes, permissions);
    if (created) {
      struct stat st {};
      EXPECT_EQ(::fstat(*created, &st), 0);
      modes.push_back(st.st_mode & 0777);
    }
    return created;
  }
};

// Another user who opens the temporary file while it is more open than the
// file it replaces keeps that access after a later chmod: the file starts
// owner-only and only opens up to the replaced file's bits.
TEST(StageOutputFile, TheSuccessorOfAFileStartsOwnerOnly) {
  for (std::uint32_t mode : {0600u, 0644u, 0664u}) {
    SCOPED_TRACE(mode);
    TempFolder folder;
    const auto target = folder / "private.pdf";
    write_file(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    CreationModeOps ops;
    ASSERT_TRUE(detail::stage_output_file_with(target, as_bytes("new"), TempNameStyle::App,
                                               ExistingTarget::Replace, ops,
                                               [](unsigned attempt) { return attempt; }));
    ASSERT_EQ(ops.modes.size(), 1u);
    EXPECT_EQ(ops.modes[0] & 0077, 0u);
    EXPECT_EQ(mode_of(target), mode);
    EXPECT_EQ(read_file(target), "new");
  }
}

// A link planted at a temporary name is neither followed nor replaced.
TEST(StageOutputFile, ALinkAtATemporaryNameIsNeverFollowed) {
  TempFolder folder;
  const auto target = folder / "t.pdf";
  const std::string first = temp_file_name("t.pdf", 0, TempNameStyle::App);
  std::filesystem::create_symlink(folder / "elsewhere", folder / first);
  ASSERT_TRUE(detail::stage_output_file_with(target, as_bytes("mine"), TempNameStyle::App,
                                             ExistingTarget::Replace, detail::system_file_ops(),
                                             [](unsigned attempt) { return attempt; }));
  EXPECT_EQ(read_file(target), "mine");
  EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / first));
}

// A real failure part way through the write: the file size limit stops it
// after the first bytes.
TEST(StageOutputFile, AWriteStoppedPartWayLeavesTheTargetAndNoTemporaryFile) {
  TempFolder folder;
  const auto target = folder / "big.pdf";
  write_file(target, "old");
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto result = stage_output_file(target, as_bytes(std::string(64 * 1024, 'n')),
                                        TempNameStyle::Tools);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().os_code, EFBIG);
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(folder.entries(), std::set<std::string>{"big.pdf"});
}

TEST(StageOutputFile, HiddenAndSystemAttributesSurviveReplacement) {
  TempFolder folder;
  if (!folder_has_user_xattrs(folder)) GTEST_SKIP() << "no user extended attributes here";
  for (std::uint32_t attributes :
       {kHiddenAttribute, kSystemAttribute, kHiddenAttribute | kSystemAttribute}) {
    SCOPED_TRACE(attributes);
    const auto target = folder / "h.pdf";
    write_file(target, "old");
    ASSERT_TRUE(set_file_attributes(target, attributes));
    ASSERT_TRUE(stage_output_file(target, as_bytes("new"), TempNameStyle::App));
    EXPECT_EQ(read_file_attributes(target).value_or(0), attributes);
  }
  // A new target gets none.
  ASSERT_TRUE(stage_output_file(folder / "n.pdf", as_bytes("x"), TempNameStyle::App));
  EXPECT_EQ(read_file_attributes(folder / "n.pdf").value_or(99), 0u);
}

TEST(StageOutputFile, ReplacedFileKeepsItsCreationTime) {
  TempFolder folder;
  if (!folder_has_user_xattrs(folder)) GTEST_SKIP() << "no user extended attributes here";
  const auto target = folder / "c.pdf";
  write_file(target, "old");
  const FileTime created = file_time_from_unix(1'000'000'000, 500);
  {
    const int fd = ::open(target.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    restore_file_times(fd, created);
    ::close(fd);
  }
  ASSERT_EQ(read_creation_time(target), created);
  ASSERT_TRUE(stage_output_file(target, as_bytes("new"), TempNameStyle::Tools));
  EXPECT_EQ(read_creation_time(target), created);
}

TEST(StageOutputFile, NewTargetGetsTheCurrentCreationTime) {
  TempFolder folder;
  const auto target = folder / "new.pdf";
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  ASSERT_TRUE(stage_output_file(target, as_bytes("x"), TempNameStyle::App));
  const auto created = read_creation_time(target);
  if (!created) GTEST_SKIP() << "this file system keeps no creation times";
  EXPECT_GE(*created, file_time_from_unix(seconds - 1, 0));
}

TEST(FileTimes, ZeroAndAllOnesAreNotSet) {
  TempFolder folder;
  if (!folder_has_user_xattrs(folder)) GTEST_SKIP() << "no user extended attributes here";
  const auto target = folder / "t.pdf";
  write_file(target, "x");
  const auto before = read_creation_time(target);
  const int fd = ::open(target.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  restore_file_times(fd, FileTime{0});
  restore_file_times(fd, FileTime{~std::uint64_t{0}});
  restore_file_times(fd, std::nullopt);
  ::close(fd);
  EXPECT_EQ(read_creation_time(target), before);
}

TEST(AttemptRandom, DistinctAttemptsAndKeys) {
  const detail::AttemptRandom a, b;
  std::set<std::uint64_t> seen;
  for (unsigned i = 0; i < kStagingAttempts; ++i) seen.insert(a(i));
  EXPECT_EQ(seen.size(), kStagingAttempts);
  EXPECT_NE(a(0), b(0));  // a new key for every call
}

}  // namespace
}  // namespace pdfdrell::platform
