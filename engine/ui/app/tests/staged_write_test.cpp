#include "engine/ui/app/staged_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace pdfdrell::ui::app {
namespace {

namespace fs = std::filesystem;

class StageFolder {
 public:
  StageFolder() : path_(fs::temp_directory_path() / ("stage-test-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~StageFolder() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(path_), fs::directory_iterator()));
  }

 private:
  fs::path path_;
};

std::string content(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(StageOutputFileUi, CreatesAndReplacesWithNothingLeftBeside) {
  StageFolder dir;
  const std::string first = "first", second = "second version";
  ASSERT_TRUE(stage_output_file_ui(dir / "out.pdf", as_bytes(first)));
  EXPECT_EQ(content(dir / "out.pdf"), first);
  ASSERT_TRUE(stage_output_file_ui(dir / "out.pdf", as_bytes(second)));
  EXPECT_EQ(content(dir / "out.pdf"), second);
  EXPECT_EQ(dir.entries(), 1u);
}

TEST(StageOutputFileUi, AReadOnlyTargetIsRefusedBeforeAnythingIsCreated) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  StageFolder dir;
  { std::ofstream(dir / "locked.pdf") << "old"; }
  fs::permissions(dir / "locked.pdf", fs::perms::owner_read);
  const std::string bytes = "new";
  auto written = stage_output_file_ui(dir / "locked.pdf", as_bytes(bytes));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().text, "the file is read-only; save a copy with Save As");
  EXPECT_EQ(content(dir / "locked.pdf"), "old");
  EXPECT_EQ(dir.entries(), 1u);
}

TEST(OcrDictionaryPath, Languages) {
  struct Case {
    std::string_view language;
    bool ok;
  };
  const Case cases[] = {{"pt-BR", true}, {"en", true}, {std::string_view("abcdefghijklmnopqrstuvwxyzabcdef"), true},
                        {"abcdefghijklmnopqrstuvwxyzabcdefg", false}, {"", false}, {"pt_BR", false},
                        {"en1", false}, {"../x", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language));
    auto path = ocr_dictionary_path("/dicts", c.language);
    ASSERT_EQ(path.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(*path, fs::path("/dicts") / ("ocr-dictionary-" + std::string(c.language) + ".txt"));
    } else {
      EXPECT_EQ(path.error(), "invalid OCR dictionary language");
    }
  }
}

TEST(ReadTextFileCapped, MissingLargeAndBroken) {
  StageFolder dir;
  auto missing = read_text_file_capped(dir / "none.txt");
  ASSERT_TRUE(missing);
  EXPECT_EQ(*missing, "");
  { std::ofstream(dir / "big.txt", std::ios::binary) << std::string(5 << 20, 'a'); }
  auto big = read_text_file_capped(dir / "big.txt");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->size(), kDictionaryReadCap);
  { std::ofstream(dir / "bad.txt", std::ios::binary) << "caf\xC3"; }
  auto bad = read_text_file_capped(dir / "bad.txt");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "stream did not contain valid UTF-8");
}

}  // namespace
}  // namespace pdfdrell::ui::app
