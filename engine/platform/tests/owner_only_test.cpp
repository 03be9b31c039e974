#include "engine/platform/owner_only.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <string>

#include "engine/platform/detail/windows_tool_output.h"
#include "engine/platform/tests/temp_folder.h"

namespace pdfdrell::platform {
namespace {

using test_support::TempFolder;
using test_support::write_file;

constexpr std::string_view kUser = "S-1-5-21-111-222-333-1001";
const std::string kPrefix = "the file could not be restricted to its owner: ";

TEST(VerifyOwnerOnly, Descriptors) {
  struct Case {
    std::string_view descriptor;
    std::string_view reason;  // empty: passes
  };
  const Case cases[] = {
      {"O:S-1-5-21-111-222-333-1001D:(A;;2032127;;;S-1-5-21-111-222-333-1001)"
       "(A;;2032127;;;S-1-5-18)",
       ""},
      {"O:s-1-5-21-111-222-333-1001D:(A;;FA;;;S-1-5-21-111-222-333-1001)(A;;FA;;;SY)", ""},
      {"O:S-1-5-21-111-222-333-1001D:P(A;;FA;;;S-1-5-21-111-222-333-1001)(A;;FA;;;OW)"
       "(A;;FA;;;S-1-3-4)",
       ""},
      {"O:S-1-5-21-111-222-333-1001D:", ""},  // an empty access list passes
      {"O:S-1-5-21-111-222-333-1001D:(A;;FA;;;S-1-5-21-111-222-333-1001)(A;;FA;;;S-1-5-18)"
       "(A;;1179785;;;S-1-5-32-545)",
       "another account, Users (S-1-5-32-545), has access to it"},
      {"O:S-1-5-21-111-222-333-1001D:(A;;FA;;;S-1-5-21-111-222-333-1001)"
       "(D;;FA;;;S-1-5-32-545)",
       ""},  // a denial grants nothing
      {"O:S-1-5-21-111-222-333-1001D:(A;;FA;;;S-1-5-21-111-222-333-1001)"
       "(A;IO;FA;;;S-1-1-0)",
       ""},  // inherit-only: applies to children, not to this file
      {"O:S-1-5-21-111-222-333-1001D:(A;OICI;FA;;;S-1-1-0)",
       "another account, Everyone (S-1-1-0), has access to it"},
      {"O:S-1-5-21-111-222-333-1001D:(OA;;FA;;;S-1-5-21-9)",
       "another account (S-1-5-21-9) has access to it"},
      {"O:S-1-5-21-111-222-333-1001", "it has no access list, so every user may read it"},
      {"O:S-1-5-21-111-222-333-1001D:NO_ACCESS_CONTROL",
       "it has no access control, so every user may read it"},
      {"D:(A;;FA;;;SY)", "its owner can't be read"},
      {"O:S-1-5-18D:(A;;FA;;;SY)", "it is owned by another account, SYSTEM (S-1-5-18)"},
      {"O:S-1-5-21-9D:", "it is owned by another account (S-1-5-21-9)"},
      {"O:S-1-5-21-111-222-333-1001D:(A;;FA)",
       "its access list has an entry that can't be read (A;;FA)"},
      {"O:S-1-5-21-111-222-333-1001D:(A;;FA;;;)",
       "its access list has an entry that can't be read (A;;FA;;;)"},
      {"O:S-1-5-21-111-222-333-1001D:(no fields)(A;;FA;;;S-1-5-18)", ""},
      // standard SDDL with a group section after the owner
      {"O:S-1-5-21-111-222-333-1001G:S-1-5-21-111-222-333-513D:P(A;;FA;;;SY)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.descriptor);
    const auto verified = verify_owner_only(c.descriptor, "  " + std::string(kUser) + "\n");
    if (c.reason.empty()) {
      EXPECT_TRUE(verified) << verified.error().text;
    } else {
      ASSERT_FALSE(verified);
      EXPECT_EQ(verified.error().kind, SystemErrorKind::Other);
      EXPECT_EQ(verified.error().text, kPrefix + std::string(c.reason));
    }
  }
}

TEST(SddlSection, Sections) {
  struct Case {
    std::string_view text, marker;
    std::optional<std::string_view> section;
  };
  const Case cases[] = {
      {"O:S-1-2G:S-1-3D:(A;;FA;;;SY)", "O:", "S-1-2"},
      {"O:S-1-2G:S-1-3D:(A;;FA;;;SY)", "G:", "S-1-3"},
      {"O:S-1-2G:S-1-3D:(A;;FA;;;SY)", "D:", "(A;;FA;;;SY)"},
      {"D:(A;;FA;;;X:Y)S:(AU;;FA;;;WD)", "D:", "(A;;FA;;;X:Y)"},  // colons inside entries
      {"O: S-1-2 D:", "O:", "S-1-2"},
      {"O:D:", "O:", ""},
      {"D:", "D:", ""},
      {"O:S-1-2", "D:", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(sddl_section(c.text, c.marker), c.section);
  }
}

TEST(DescribeAccount, WellKnownAndOther) {
  EXPECT_EQ(describe_account("s-1-5-32-544", std::nullopt),
            "another account, Administrators (s-1-5-32-544)");
  EXPECT_EQ(describe_account("S-1-5-11", "has access to it"),
            "another account, Authenticated Users (S-1-5-11), has access to it");
  EXPECT_EQ(describe_account("S-1-5-21-7", "has access to it"),
            "another account (S-1-5-21-7) has access to it");
}

TEST(WindowsToolOutput, WhoamiSid) {
  struct Case {
    std::string_view output;
    std::string_view sid;  // empty: refused
  };
  const Case cases[] = {
      {"\"host\\alice\",\"S-1-5-21-111-222-333-1001\"\r\n", "S-1-5-21-111-222-333-1001"},
      {"S-1-5-18", "S-1-5-18"},
      {"\"a,b\",  \"\"S-1-5-18\"\"  ", "S-1-5-18"},
      {"\"host\\alice\",\"S-1-\"", ""},
      {"\"host\\alice\",\"S-1-5-2x\"", ""},
      {"\"host\\alice\",\"S-1-5--21\"", ""},
      {"\"host\\alice\",\"S-1-5-\"", ""},
      {"\"host\\alice\",\"s-1-5-18\"", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const auto sid = detail::parse_whoami_sid(c.output);
    if (c.sid.empty()) {
      ASSERT_FALSE(sid);
      EXPECT_EQ(sid.error().text, "whoami /user printed no SID");
    } else {
      ASSERT_TRUE(sid);
      EXPECT_EQ(*sid, c.sid);
    }
  }
}

TEST(WindowsToolOutput, AclReadBack) {
  struct Case {
    std::string_view output;
    std::string_view descriptor;  // empty: refused
  };
  const Case cases[] = {
      {"O:S-1-5-18D:(A;;FA;;;SY)\n", "O:S-1-5-18D:(A;;FA;;;SY)"},
      {"  O:S-1-5-18D:  \r\n   \t \n", "O:S-1-5-18D:"},
      {"O:S-1-5-18D:\n01-00-14-+c-FF\n", "O:S-1-5-18D:"},
      {"O:S-1-5-18D:\nsome ordinary words\n", ""},
      {"O:S-1-5-18D:\n01-0\n", ""},
      {"O:S-1-5-18D:", ""},  // no line feed
      {"D:(A;;FA;;;SY)\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const auto descriptor = detail::parse_acl_readback(c.output);
    if (c.descriptor.empty()) {
      ASSERT_FALSE(descriptor);
      EXPECT_EQ(descriptor.error().text,
                "PowerShell could not read the file's owner and access list");
    } else {
      ASSERT_TRUE(descriptor);
      EXPECT_EQ(*descriptor, c.descriptor);
    }
  }
}

std::uint32_t mode_of(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

TEST(RestrictToOwner, FileIsOwnerOnlyAndReadsBackSo) {
  TempFolder folder;
  const auto sid = current_user_sid();
  ASSERT_TRUE(sid);
  EXPECT_EQ(*sid, "S-1-22-1-" + std::to_string(::geteuid()));
  const auto file = folder / "control.json";
  write_file(file, "{}");
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);

  // Before: the group and everyone else may read and write it.
  const auto before = read_owner_and_acl(file);
  ASSERT_TRUE(before);
  const std::string group = "S-1-22-2-" + std::to_string(::getegid());
  EXPECT_EQ(*before, "O:" + *sid + "D:(A;;1180063;;;" + *sid + ")(A;;1180063;;;" + group +
                         ")(A;;1180063;;;S-1-1-0)");
  const auto open = verify_owner_only(*before, *sid);
  ASSERT_FALSE(open);
  EXPECT_EQ(open.error().text, kPrefix + "another account (" + group + ") has access to it");

  ASSERT_TRUE(restrict_file_to_owner(file, *sid));
  EXPECT_EQ(mode_of(file), 0600u);
  EXPECT_EQ(read_owner_and_acl(file).value_or(""), "O:" + *sid + "D:(A;;1180063;;;" + *sid + ")");

  // Others only: the Everyone entry is what the check names.
  ASSERT_EQ(::chmod(file.c_str(), 0604), 0);
  const auto others = verify_owner_only(read_owner_and_acl(file).value_or(""), *sid);
  ASSERT_FALSE(others);
  EXPECT_EQ(others.error().text,
            kPrefix + "another account, Everyone (S-1-1-0), has access to it");
}

TEST(RestrictToOwner, RefusesLinksAndMissingFiles) {
  TempFolder folder;
  const auto sid = current_user_sid().value_or("");
  write_file(folder / "real", "x");
  ASSERT_EQ(::chmod((folder / "real").c_str(), 0644), 0);
  std::filesystem::create_symlink("real", folder / "link");
  const auto linked = restrict_file_to_owner(folder / "link", sid);
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error().os_code, ELOOP);
  EXPECT_EQ(mode_of(folder / "real"), 0644u);  // the link's file is not changed

  const auto missing = restrict_file_to_owner(folder / "missing", sid);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, SystemErrorKind::NotFound);
}

TEST(RestrictToOwner, NewFolder) {
  TempFolder folder;
  const auto sid = current_user_sid().value_or("");
  const auto made = folder / "private";
  ASSERT_TRUE(restrict_directory_to_owner(made, sid));
  EXPECT_EQ(mode_of(made), 0700u);
  EXPECT_EQ(read_owner_and_acl(made).value_or(""), "O:" + sid + "D:(A;;2032127;;;" + sid + ")");

  const auto again = restrict_directory_to_owner(made, sid);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind, SystemErrorKind::AlreadyExists);

  const auto orphan = restrict_directory_to_owner(folder / "no" / "parent", sid);
  ASSERT_FALSE(orphan);
  EXPECT_EQ(orphan.error().kind, SystemErrorKind::NotFound);

  // A later step fails: the new folder goes away again.
  const auto foreign = restrict_directory_to_owner(folder / "foreign", "S-1-5-21-1-2-3");
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error().text, "not a user of this system: S-1-5-21-1-2-3");
  EXPECT_FALSE(std::filesystem::exists(folder / "foreign"));
}

}  // namespace
}  // namespace pdfdrell::platform
