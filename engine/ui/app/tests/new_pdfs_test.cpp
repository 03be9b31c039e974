#include "engine/ui/app/new_pdfs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/app/app_state.h"
#include "tools/testing/peer.h"

namespace pdfdrell::ui::app {
namespace {

namespace fs = std::filesystem;

TEST(NewPdfs, Names) {
  EXPECT_EQ(images_pdf_name({"scan.PNG"}), "scan.pdf");
  EXPECT_EQ(images_pdf_name({"a.png", "b.png"}), "Images.pdf");
  EXPECT_EQ(converted_pdf_name("archive"), "archive.pdf");
  EXPECT_EQ(converted_pdf_name("report.v2.docx"), "report.v2.pdf");
}

TEST(NewPdfs, AcceptedNamesAndNaturalOrder) {
  for (const char* name : {"Report.PDF", "photo.Jpeg", "notes.TEXT", "a.pcx", "x.j2k"}) {
    EXPECT_TRUE(combine_accepts_name(name)) << name;
  }
  for (const char* name : {".pdf", "report.pdf.bak", "noext", "trailing.", "a.docx"}) {
    EXPECT_FALSE(combine_accepts_name(name)) << name;
  }
  EXPECT_TRUE(natural_less("file2.pdf", "file10.pdf"));
  EXPECT_FALSE(natural_less("file10.pdf", "file2.pdf"));
  EXPECT_TRUE(natural_less("File1.pdf", "file2.pdf"));
  EXPECT_TRUE(natural_less("a007", "a8"));
  EXPECT_TRUE(natural_less("a99999999999999999999999", "a100000000000000000000000"));
  EXPECT_FALSE(natural_less("same", "same"));
}

TEST(NewPdfs, FolderWalkSkipsHiddenFoldersAndLinkedFolders) {
  pdfdrell::testing::TempDir dir;
  const fs::path root = dir / "scans";
  fs::create_directories(root / "sub/deeper");
  fs::create_directories(root / ".git");
  for (const char* name : {"file10.pdf", "file2.pdf", "notes.txt", "skip.docx", ".pdf", "sub/inner.png",
                           "sub/deeper/deep.PDF", ".git/hidden.pdf"}) {
    pdfdrell::testing::write_file(root / name, "x");
  }
  fs::create_directory(root / "folder.pdf");  // a folder is never a file to combine
  fs::create_directory_symlink(root / "sub", root / "linked");
  fs::create_symlink(root / "file2.pdf", root / "alias.pdf");  // a link to a file counts

  auto names = [&](const FolderFiles& f) {
    std::vector<std::string> out;
    for (const auto& p : f.paths) out.push_back(p.lexically_relative(root).string());
    return out;
  };
  const FolderFiles flat = combine_folder_files(root, false);
  EXPECT_EQ(names(flat), (std::vector<std::string>{"alias.pdf", "file2.pdf", "file10.pdf", "notes.txt"}));
  EXPECT_FALSE(flat.cut);
  const FolderFiles deep = combine_folder_files(root, true);
  EXPECT_EQ(names(deep), (std::vector<std::string>{"alias.pdf", "file2.pdf", "file10.pdf", "notes.txt",
                                                   "sub/deeper/deep.PDF", "sub/inner.png"}));
  EXPECT_EQ(folder_display_name(root), "scans");
  EXPECT_EQ(folder_display_name(root.string() + "/"), "scans");
}

TEST(NewPdfs, AFolderOfMoreThanAThousandFilesIsCut) {
  pdfdrell::testing::TempDir dir;
  for (int i = 0; i < 1000; ++i) pdfdrell::testing::write_file(dir / ("f" + std::to_string(i) + ".pdf"), "x");
  AppState app;
  app.add_folder_to_combine(dir.path(), false);
  EXPECT_EQ(app.combine_input_files().size(), 1000u);
  EXPECT_FALSE(app.notice());  // exactly the limit: nothing to say
  pdfdrell::testing::write_file(dir / "one-more.pdf", "x");
  app.add_folder_to_combine(dir.path(), false);
  EXPECT_EQ(app.combine_input_files().size(), 1000u);
  ASSERT_TRUE(app.notice());
  EXPECT_EQ(app.notice()->text, "Added the first 1000 files in " + dir.path().filename().string());

  pdfdrell::testing::TempDir empty;
  app.add_folder_to_combine(empty.path(), true);
  EXPECT_EQ(app.notice()->text, "No PDFs, images or text files found in " + empty.path().filename().string());
  EXPECT_FALSE(app.active_tab());
}

}  // namespace
}  // namespace pdfdrell::ui::app
