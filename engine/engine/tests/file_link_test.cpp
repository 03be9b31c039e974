#include "engine/engine/file_link.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/testing/peer.h"

namespace pdfdrell::engine {
namespace {

using K = FileLinkError::Kind;

std::string outcome(const Expected<std::string, FileLinkError>& r) { return r ? *r : r.error().text(); }

TEST(FileSpecification, ChecksInOrder) {
  const std::optional<std::string_view> source = "C:\\docs\\main.pdf";
  struct Case {
    std::string spec;
    std::optional<std::string_view> source;
    std::string result;
  };
  const Case cases[] = {
      {"   ", source, "the file specification is empty"},
      {"", source, "the file specification is empty"},
      {"a\tb.pdf", source, "the file specification contains hidden or control characters"},
      {"a\xe2\x80\x8b" "b.pdf", source, "the file specification contains hidden or control characters"},
      {"a\xe2\x80\xae" "b.pdf", source, "the file specification contains hidden or control characters"},
      {std::string(4097, '\x01'), source, "the file specification is too long"},
      {"https://example.com/a.pdf", source,
       "only local document paths are supported: the link is not a file path"},
      {"C:\\other\\b.pdf", source, "C:\\other\\b.pdf"},
      {"b.pdf", source, "C:\\docs\\b.pdf"},
      {"b.pdf", std::nullopt, "a relative link needs a source document path"},
      {"\\\\server\\share\\b.pdf", source,
       "only local document paths are supported: the path is on another computer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec.substr(0, 40));
    EXPECT_EQ(outcome(resolve_file_specification(c.spec, c.source)), c.result);
  }
  // Exactly 4096 bytes passes the length check.
  const std::string long_name = "C:\\" + std::string(4089, 'a') + ".pdf";
  ASSERT_EQ(long_name.size(), 4096u);
  EXPECT_NE(resolve_file_specification(long_name, source).error().kind(), K::TooLong);
}

TEST(FileLinkTexts, AllVariants) {
  EXPECT_EQ(FileLinkError::not_local(PathRefusal::DevicePath).text(),
            "only local document paths are supported: the path names a device, not a file");
  EXPECT_EQ(FileLinkError::not_local(PathRefusal::InvalidPath).text(),
            "only local document paths are supported: the path is not valid");
  EXPECT_EQ(FileLinkError::of(K::NotPdf).text(), "the linked file is not a .pdf file");
  EXPECT_EQ(FileLinkError::of(K::NotRegularFile).text(), "the linked path is not a regular file");
  EXPECT_EQ(FileLinkError::of(K::TooLarge).text(), "the linked file is too large to open");
  EXPECT_EQ(FileLinkError::read_failed("gone").text(), "the linked file couldn't be read: gone");
}

TEST(LinkedFile, ExtensionKindAndReading) {
  pdfdrell::testing::TempDir dir;
  pdfdrell::testing::write_file(dir / "upper.PDF", "%PDF-1.7 x");
  pdfdrell::testing::write_file(dir / "a.pdf.exe", "x");
  pdfdrell::testing::write_file(dir / "a.pd", "x");
  pdfdrell::testing::write_file(dir / "noext", "x");
  std::filesystem::create_directory(dir / "folder.pdf");
  std::filesystem::create_symlink(dir / "upper.PDF", dir / "link.pdf");

  auto read = read_linked_pdf(dir / "upper.PDF");
  ASSERT_TRUE(read);
  EXPECT_EQ(as_chars(*read), "%PDF-1.7 x");
  for (const char* name : {"a.pdf.exe", "a.pd", "noext"})
    EXPECT_EQ(read_linked_pdf(dir / name).error().kind(), K::NotPdf) << name;
  EXPECT_EQ(read_linked_pdf(dir / "folder.pdf").error().kind(), K::NotRegularFile);
  EXPECT_EQ(read_linked_pdf(dir / "link.pdf").error().kind(), K::NotRegularFile);
  EXPECT_EQ(read_linked_pdf(dir / "missing.pdf").error().kind(), K::ReadFailed);
}

TEST(LinkedFile, SizeLimit) {
  pdfdrell::testing::TempDir dir;
  const auto big = dir / "big.pdf";
  { std::ofstream(big.string()).put('x'); }
  std::filesystem::resize_file(big, kMaxLinkedFileBytes + 1);  // sparse: no disk used
  EXPECT_EQ(read_linked_pdf(big).error().kind(), K::TooLarge);
}

}  // namespace
}  // namespace pdfdrell::engine
