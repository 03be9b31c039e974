// Page content of real files, decoded by qpdf, read and written back.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/operation.h"
#include "engine/content/tests/content_show.h"
#include "engine/content/tokenizer.h"
#include "tools/testing/peer.h"

namespace pdfdrell::content {
namespace {

using pdfdrell::testing::run_peer;

// The object numbers of every page's content streams, in page order.
std::vector<std::string> content_objects(const std::string& file) {
  const auto pages = run_peer({"qpdf", "--show-pages", file});
  std::vector<std::string> out;
  std::istringstream lines(pages.out);
  std::string line;
  bool in_content = false;
  while (std::getline(lines, line)) {
    if (line.rfind("page ", 0) == 0) {
      in_content = false;
    } else if (line == "  content:") {
      in_content = true;
    } else if (in_content && line.size() > 4 && line.ends_with(" R")) {
      out.push_back(line.substr(4, line.find(' ', 4) - 4));
    }
  }
  return out;
}

struct FileCase {
  std::string_view path;  // below the shared test data
  bool inline_images;     // whether the pages show any
};

TEST(RealContent, ReadsAndWritesBack) {
  if (!pdfdrell::testing::peer_available("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const std::filesystem::path root = PDFDRELL_TESTDATA;
  if (!std::filesystem::exists(root)) GTEST_SKIP() << "no shared test data";
  const FileCase files[] = {
      {"qpdf/qpdf/qtest/qpdf/inline-images.pdf", true},
      {"qpdf/qpdf/qtest/qpdf/large-inline-image.pdf", true},
      {"qpdf/qpdf/qtest/qpdf/inline-image-colorspace-lookup.pdf", true},
      {"qpdf/qpdf/qtest/qpdf/nested-form-xobjects-inline-images.pdf", true},
      {"pdfium/annotation_highlight_long_content.pdf", false},
      {"pdfium/bigtable_mini.pdf", false},
  };
  for (const FileCase& f : files) {
    const std::string file = (root / f.path).string();
    SCOPED_TRACE(file);
    const auto objects = content_objects(file);
    ASSERT_FALSE(objects.empty());
    std::size_t images = 0;
    for (const std::string& number : objects) {
      SCOPED_TRACE("object " + number);
      const auto data = run_peer({"qpdf", "--show-object=" + number, "--filtered-stream-data", file});
      ASSERT_EQ(data.exit_code, 0) << data.err;
      const ParsedContent parsed = parse_content(as_bytes(data.out));
      EXPECT_EQ(parsed.skipped, 0u);
      EXPECT_FALSE(parsed.operations.empty());
      for (const Operation& op : parsed.operations) {
        images += op.inline_image.has_value();
        ASSERT_LE(op.start, op.end);
        ASSERT_LE(op.end, data.out.size());
      }
      const ByteVector written = serialize_operations(parsed.operations);
      const ParsedContent again = parse_content(written);
      EXPECT_EQ(again.skipped, 0u);
      EXPECT_EQ(testing::show_all(again.operations, false),
                testing::show_all(parsed.operations, false));
    }
    EXPECT_EQ(images > 0, f.inline_images);
  }
}

}  // namespace
}  // namespace pdfdrell::content
