#include "apps/pdfdrell/outside_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "apps/pdfdrell/tests/temp_folder.h"

namespace pdfdrell::startup {
namespace {

namespace fs = std::filesystem;

TEST(OutsideFiles, OnlyRegularFilesWithinTheLimitAreRead) {
  testing::TempFolder dir;
  std::ofstream(dir / "a.pdf") << "%PDF-1.7\n";
  std::ofstream(dir / "big.pdf") << std::string(2048, 'x');
  fs::create_symlink(dir / "a.pdf", dir / "link.pdf");
  ASSERT_EQ(::mkfifo((dir / "pipe.pdf").c_str(), 0600), 0);
  fs::create_directories(dir / "folder.pdf");
  struct Case {
    fs::path path;
    bool ok;
    const char* error;  // the start of the error
  };
  const Case cases[] = {
      {dir / "a.pdf", true, ""},
      {dir / "link.pdf", false, "the path is a link"},
      {dir / "pipe.pdf", false, "not a regular file"},  // must not block
      {"/dev/zero", false, "not a regular file"},
      {dir / "folder.pdf", false, "the path is a folder"},
      {dir / "big.pdf", false, "the file is larger than"},
      {dir / "missing.pdf", false, "No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    auto size = check_outside_file(c.path, 1024);
    auto bytes = read_outside_file(c.path, 1024);
    ASSERT_EQ(size.has_value(), c.ok);
    ASSERT_EQ(bytes.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(*size, 9u);
      EXPECT_EQ(bytes->size(), 9u);
    } else {
      EXPECT_TRUE(size.error().starts_with(c.error)) << size.error();
      EXPECT_EQ(bytes.error(), size.error());
    }
  }
}

}  // namespace
}  // namespace pdfdrell::startup
