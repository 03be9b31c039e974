#include "engine/platform/zone_identifier.h"

#include <sys/xattr.h>

#include <gtest/gtest.h>
#include <string>

#include "engine/platform/tests/temp_folder.h"

namespace pdfdrell::platform {
namespace {

using test_support::TempFolder;
using test_support::write_file;

TEST(ZoneIdentifier, WhichContentsNameAZone) {
  struct Case {
    std::string_view content;
    bool zone;
  };
  const Case cases[] = {
      {"[ZoneTransfer]\r\nZoneId=3\r\n", true},
      {"[ZoneTransfer]\r\nZoneId=2\r\nReferrerUrl=https://example.test/\r\n", true},
      {"  [zonetransfer]  \n  zoneid = 1  \n", true},  // case and spaces are accepted
      {"[ZoneTransfer]\nZoneId=1234567890\n", true},
      {"[ZoneTransfer]\nZoneId=12345678901\n", false},  // 11 digits
      {"[ZoneTransfer]\nZoneId=\n", false},
      {"[ZoneTransfer]\nZoneId=3x\n", false},
      {"ZoneId=3\n[ZoneTransfer]\n", false},  // before the section
      {"[ZoneTransfer]\n[Other]\nZoneId=3\n", false},
      {"[Other]\nZoneId=3\n[ZoneTransfer]\nZoneId=4\n", true},
      {"[ZoneTransfer]\nZoneId 3\n", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(detail::names_a_zone(c.content), c.zone);
  }
}

std::string zone_of(const std::filesystem::path& path) {
  char buffer[512];
  const ssize_t n = ::getxattr(path.c_str(), "user.Zone.Identifier", buffer, sizeof buffer);
  return n < 0 ? std::string("<none>") : std::string(buffer, static_cast<std::size_t>(n));
}

TEST(ZoneIdentifier, CopiedWholeFromTheSourceOrTheInternetZone) {
  TempFolder folder;
  const auto source = folder / "source.pdf";
  const auto target = folder / "attachment.docx";
  write_file(source, "%PDF");
  write_file(target, "data");
  if (::setxattr(source.c_str(), "user.probe", "1", 1, 0) != 0) {
    GTEST_SKIP() << "no user extended attributes here";
  }
  struct Case {
    std::string source_zone;  // empty: none
    std::string expected;
  };
  const std::string intranet = "[ZoneTransfer]\r\nZoneId=2\r\nHostUrl=about:internet\r\n";
  const Case cases[] = {
      {intranet, intranet},
      {"", std::string(kDefaultZoneIdentifier)},
      {"[ZoneTransfer]\r\nZoneId=\r\n", std::string(kDefaultZoneIdentifier)},
      {"[Other]\r\nZoneId=1\r\n", std::string(kDefaultZoneIdentifier)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source_zone);
    ::removexattr(source.c_str(), "user.Zone.Identifier");
    if (!c.source_zone.empty()) {
      ASSERT_EQ(::setxattr(source.c_str(), "user.Zone.Identifier", c.source_zone.data(),
                           c.source_zone.size(), 0),
                0);
    }
    ASSERT_TRUE(write_zone_identifier(target, source));
    EXPECT_EQ(zone_of(target), c.expected);
  }
  ASSERT_TRUE(write_zone_identifier(target, std::nullopt));
  EXPECT_EQ(zone_of(target), "[ZoneTransfer]\r\nZoneId=3\r\n");
  EXPECT_EQ(kDefaultZoneIdentifier.size(), 26u);

  const auto missing = write_zone_identifier(folder / "missing", std::nullopt);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, SystemErrorKind::NotFound);
}

}  // namespace
}  // namespace pdfdrell::platform
