#include "engine/ui/app/small_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>

namespace pdfdrell::ui::app {
namespace {

namespace fs = std::filesystem;
using engine::ReplaceSkipReason;

TEST(ReplaceSummary, Cases) {
  engine::ReplaceReport all;
  all.replaced = 3;
  all.changed_pages = {0, 4};
  EXPECT_EQ(replace_summary_text(all, true), "Replaced 3 on 2 pages");
  engine::ReplaceReport one;
  one.replaced = 1;
  one.changed_pages = {2};
  EXPECT_EQ(replace_summary_text(one, true), "Replaced 1 on 1 page");
  EXPECT_EQ(replace_summary_text(one, false), std::nullopt);
  engine::ReplaceReport skipped;
  skipped.skip(ReplaceSkipReason::NotEditable, 1);
  skipped.skip(ReplaceSkipReason::ScannedText, 2);
  EXPECT_EQ(replace_summary_text(skipped, true),
            "Nothing replaced. 3 skipped: scanned text (2), not editable text (1)");
  engine::ReplaceReport scanned;
  scanned.skip(ReplaceSkipReason::ScannedText, 1);
  EXPECT_EQ(replace_summary_text(scanned, false), "Not replaced: scanned text (1)");
  EXPECT_EQ(replace_summary_text({}, false), "No matches to replace");
  EXPECT_EQ(replace_summary_text({}, true), "No matches to replace");
}

TEST(SameFile, ComparesResolvedComponentsWithoutOpening) {
  struct Case {
    std::string_view a, b;
    bool same;
  };
  const Case cases[] = {
      {"/docs/a.pdf", "/docs/a.pdf", true},
      {"/docs/./a.pdf", "/docs/a.pdf", true},
      {"/docs/x/../a.pdf", "/docs//a.pdf", true},
      {"/Docs/a.pdf", "/docs/a.pdf", false},
      {"/docs\\a.pdf", "/docs/a.pdf", false},  // a backslash is part of the name
      {"/docs/a\\..\\b.pdf", "/docs/b.pdf", false},
      {"", "/docs/a.pdf", false},
      {"", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + std::string(c.b));
    EXPECT_EQ(paths_refer_to_same_file(c.a, c.b), c.same);
  }
  const std::string here = fs::current_path().string();
  EXPECT_TRUE(paths_refer_to_same_file("a.pdf", here + "/a.pdf"));
}

TEST(NormalizeFolderPath, Cases) {
  EXPECT_EQ(normalize_folder_path("  /home/ann/Work/  "), "/home/ann/Work");
  EXPECT_EQ(normalize_folder_path("/"), "/");
  EXPECT_EQ(normalize_folder_path("///"), "/");
  EXPECT_EQ(normalize_folder_path("/srv/share\\"), "/srv/share\\");
  EXPECT_EQ(normalize_folder_path("Work"), std::nullopt);
  EXPECT_EQ(normalize_folder_path("   "), std::nullopt);
  EXPECT_EQ(normalize_folder_path(std::string_view("/a\0b", 4)), std::nullopt);
  EXPECT_EQ(normalize_folder_path("/" + std::string(4096, 'a')), std::nullopt);
  EXPECT_EQ(normalize_folder_path("/" + std::string(4095, 'a')), "/" + std::string(4095, 'a'));
}

TEST(ListPdfFiles, NewestFirstAndOnlyPlainPdfFiles) {
  const fs::path dir = fs::temp_directory_path() / ("list-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (int i = 0; i < 150; ++i) {
    const fs::path file = dir / ("f" + std::to_string(i) + ".pdf");
    std::ofstream(file) << "x";
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = 1'600'000'000 + i;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  }
  std::ofstream(dir / "scan.PDF") << "x";
  std::ofstream(dir / ".hidden.pdf") << "x";
  std::ofstream(dir / "notes.pdfx") << "x";
  fs::create_directories(dir / "x.pdf");
  fs::create_symlink(dir / "f1.pdf", dir / "link.pdf");
  const FolderListing listing = list_pdf_files(dir.string());
  EXPECT_FALSE(listing.unreadable);
  EXPECT_EQ(listing.found, 151u);
  ASSERT_EQ(listing.files.size(), 100u);
  EXPECT_EQ(listing.files[0].name, "scan.PDF");  // written just now: the newest
  EXPECT_EQ(listing.files[1].name, "f149.pdf");
  EXPECT_EQ(listing.files[99].name, "f51.pdf");
  for (const FolderFile& file : listing.files) EXPECT_NE(file.name, "link.pdf");
  EXPECT_TRUE(list_pdf_files((dir / "missing").string()).unreadable);
  fs::remove_all(dir);
}

TEST(ColorFromJson, Cases) {
  EXPECT_EQ(color_from_json("[0.2, 1.5, -1]"), (ColourTriple{0.2, 1, 0}));
  EXPECT_EQ(color_from_json("[1, 0]"), std::nullopt);
  EXPECT_EQ(color_from_json("[1, 0, \"x\"]"), std::nullopt);
  EXPECT_EQ(color_from_json("[1, 0, 0, 0]"), std::nullopt);
  EXPECT_EQ(color_from_json("{}"), std::nullopt);
  EXPECT_EQ(color_from_json("[1e400, 0, 0]"), std::nullopt);
}

}  // namespace
}  // namespace pdfdrell::ui::app
