// Page content parsed and written back draws exactly as before: every page
// of a sample of the shared files, rendered by MuPDF before and after.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/operation.h"
#include "engine/content/tokenizer.h"
#include "engine/cos/decode_budget.h"
#include "engine/cos/document.h"
#include "engine/cos/document/credential.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/document/open.h"
#include "engine/cos/names.h"
#include "engine/cos/writer/write_document.h"
#include "tools/testing/peer.h"

namespace pdfdrell::content {
namespace {

namespace fs = std::filesystem;
using pdfdrell::testing::run_peer;

constexpr std::size_t kMaxPages = 8;

std::shared_ptr<const ByteVector> read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::make_shared<const ByteVector>(std::istreambuf_iterator<char>(in),
                                            std::istreambuf_iterator<char>());
}

// Replaces every page's content by its operations written back; nothing when
// the file is not one to compare (it does not open, is protected, has many
// pages, or content that does not read cleanly, which renderers may take
// apart differently).
std::optional<ByteVector> rewrite_page_contents(const fs::path& file) {
  auto opened = cos::open_document(read_bytes(file), cos::Credential::none(), cos::kFullDecodeLimit);
  if (!opened || opened->read_security) return std::nullopt;
  cos::Document& document = *opened;
  cos::DecodeBudget budget = cos::DecodeBudget::default_budget();
  std::size_t pages = 0;
  for (std::uint32_t number : document.object_numbers()) {
    const std::uint16_t generation = document.generation_of(number);
    const cos::SharedObject object = cos::load_object_or_null(document, number, generation);
    const cos::Dictionary* page = object->as_dictionary();
    if (!page || page->find_name(cos::names::Type) != "Page") continue;
    if (++pages > kMaxPages) return std::nullopt;
    const cos::Object* contents = page->find(cos::names::Contents);
    if (!contents) continue;
    ByteVector joined;
    for (auto& decoded : budget.decode_content_streams(document, *contents)) {
      if (!decoded || decoded->damaged) return std::nullopt;
      joined.insert(joined.end(), decoded->bytes.begin(), decoded->bytes.end());
      joined.push_back(' ');
    }
    const ParsedContent parsed = parse_content(joined);
    if (parsed.skipped != 0 || parsed.fallback_inline_images != 0) return std::nullopt;
    const std::uint32_t stream = document.next_object_number();
    document.set_object(stream, 0, cos::Object(cos::Stream::make(
                                       cos::Dictionary(), serialize_operations(parsed.operations))));
    cos::Dictionary changed = *page;
    changed.set(cos::names::Contents, cos::Object(cos::ObjectId{stream, 0}));
    document.set_object(number, generation, cos::Object(std::move(changed)));
  }
  if (pages == 0) return std::nullopt;
  auto written = cos::write_document(document, cos::SaveOptions{});
  if (!written) return std::nullopt;
  return std::move(*written);
}

// Every page drawn at 36 dpi, one PPM image each; nothing when MuPDF fails.
std::optional<std::vector<std::string>> draw_pages(const fs::path& pdf, const fs::path& folder) {
  fs::create_directories(folder);
  const auto drawn = run_peer({"mutool", "draw", "-q", "-r", "36", "-o",
                               (folder / "page%d.ppm").string(), pdf.string()});
  if (drawn.exit_code != 0) return std::nullopt;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> images;
  for (const fs::path& f : files) images.push_back(pdfdrell::testing::read_file(f));
  return images;
}

TEST(ContentRender, WrittenBackContentDrawsPixelIdentical) {
  if (!pdfdrell::testing::peer_available("mutool")) GTEST_SKIP() << "mutool is not installed";
  const fs::path root = pdfdrell::testing::testdata_dir();
  if (root.empty() || !fs::exists(root)) GTEST_SKIP() << "no shared test data";
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());

  pdfdrell::testing::TempDir dir;
  std::size_t compared = 0;
  // Every seventh file: a spread over both collections that runs in seconds.
  for (std::size_t i = 0; i < files.size(); i += 7) {
    const fs::path& file = files[i];
    const std::optional<ByteVector> rewritten = rewrite_page_contents(file);
    if (!rewritten) continue;
    const fs::path case_dir = dir / std::to_string(i);
    const fs::path copy = case_dir / "rewritten.pdf";
    fs::create_directories(case_dir);
    pdfdrell::testing::write_file(copy, as_chars(*rewritten));
    const auto before = draw_pages(file, case_dir / "before");
    if (!before) continue;  // MuPDF cannot draw the original either
    SCOPED_TRACE(fs::relative(file, root).string());
    const auto after = draw_pages(copy, case_dir / "after");
    ASSERT_TRUE(after);
    ASSERT_EQ(after->size(), before->size());
    for (std::size_t page = 0; page < before->size(); ++page) {
      EXPECT_TRUE((*after)[page] == (*before)[page]) << "page " << page + 1 << " draws differently";
    }
    ++compared;
  }
  EXPECT_GE(compared, 60u) << "too few files compared";
}

}  // namespace
}  // namespace pdfdrell::content
