#include "engine/cos/document/open.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "engine/cos/document/cache.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/document/xref.h"
#include "engine/cos/names.h"
#include "engine/cos/tests/document_fixtures.h"
#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace pdfdrell::cos {
namespace {

using pdfdrell::testing::append_update;
using pdfdrell::testing::PdfBuilder;
using pdfdrell::testing::replace_once;
using testing::parse_text;
using testing::shared_bytes;

Expected<Document, CosError> open_text(std::string_view text,
                                       std::uint64_t limit = kFullDecodeLimit) {
  return open_document(shared_bytes(text), Credential::none(), limit);
}

// A small sound file: catalog 1, page tree 2, one page 3.
PdfBuilder simple_file(std::string_view version = "1.7") {
  PdfBuilder b(version);
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>")
      .object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
      .object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>")
      .trailer("/Root 1 0 R");
  return b;
}

// The page count the catalog's page tree root states.
std::optional<std::int64_t> stated_page_count(const Document& d) {
  auto root = d.root_id();
  if (!root) return std::nullopt;
  SharedObject catalog = load_object_or_null(d, root->number, root->generation);
  if (!catalog->is_dictionary()) return std::nullopt;
  const Object* pages = catalog->dictionary().find(names::Pages);
  if (!pages) return std::nullopt;
  SharedObject tree = resolve_reference(d, *pages);
  if (!tree->is_dictionary()) return std::nullopt;
  const Object* count = tree->dictionary().find(names::Count);
  return count ? resolve_reference(d, *count)->as_integer() : std::nullopt;
}

TEST(OpenDocument, SoundFile) {
  const std::string file = simple_file().build();
  auto d = open_text(file);
  ASSERT_TRUE(d) << d.error().message();
  EXPECT_EQ(d->version, "1.7");
  EXPECT_EQ(d->header_shift, 0u);
  EXPECT_TRUE(d->warnings->empty());
  EXPECT_EQ(d->trailer, parse_text("<< /Size 4 /Root 1 0 R >>").dictionary());
  EXPECT_EQ(d->revisions->size(), 1u);
  EXPECT_TRUE(d->objects.empty());
  EXPECT_EQ(d->next_number_hint, 4u);
  EXPECT_EQ(stated_page_count(*d), 1);
  EXPECT_EQ(d->object_numbers(), (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(d->revision_end_offsets(), std::vector<std::uint64_t>{file.size()});
}

TEST(OpenDocument, HeaderAndVersion) {
  struct Case {
    const char* name;
    std::string file;
    std::string version;
    std::uint64_t shift;
    bool missing_warning;
  };
  const std::string body = simple_file().build().substr(std::string("%PDF-1.7").size());
  const Case cases[] = {
      {"junk before the header", "abc%PDF-1.7" + body, "1.7", 3, false},
      {"version 2.0", "%PDF-2.0" + body, "2.0", 0, false},
      {"three bytes only", "%PDF-1.10" + body, "1.1", 0, false},
      {"white space trimmed", "%PDF- 1.5" + body, "1.", 0, false},
      {"header beyond 1024 bytes", std::string(1020, ' ') + "%PDF-1.7" + body, "1.4", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = open_text(c.file);
    ASSERT_TRUE(d) << d.error().message();
    EXPECT_EQ(d->version, c.version);
    EXPECT_EQ(d->header_shift, c.shift);
    const bool warned =
        !d->warnings->empty() &&
        d->warnings->front() == "the %PDF- header is missing; reading the file as PDF 1.4";
    EXPECT_EQ(warned, c.missing_warning);
    EXPECT_EQ(stated_page_count(*d), 1);
  }
  auto tiny = open_text("%PDF-1");
  ASSERT_TRUE(!tiny);  // no objects at all
  EXPECT_EQ(tiny.error().kind(), CosError::Kind::Syntax);

  auto not_pdf = open_text("just some plain text");
  ASSERT_FALSE(not_pdf);
  EXPECT_EQ(not_pdf.error().kind(), CosError::Kind::NotPdf);
  EXPECT_EQ(open_text("").error().kind(), CosError::Kind::NotPdf);
}

TEST(OpenDocument, DecodeLimit) {
  const std::string file = simple_file().build();
  auto big = open_text(file, 2ull << 30);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->decode_limit, 1073741824u);
  EXPECT_FALSE(big->read_only());
  auto small = open_text(file, 268435456);
  ASSERT_TRUE(small);
  EXPECT_TRUE(small->read_only());
  EXPECT_TRUE(open_text(file, 0)->read_only());
}

TEST(OpenDocument, NextNumberFromSize) {
  struct Case {
    std::string size;
    std::uint32_t hint;
    bool warned;
  };
  const Case cases[] = {
      {"4294967294", 4294967294u, false}, {"4294967295", 4294967295u, true},
      {"99999999999", 4294967295u, true}, {"-5", 4, false},
      {"12.5", 4, false},                 {"12.0", 12, false},
      {"1 0 R", 4, false},                {"40", 40, false},
  };
  const std::string file = simple_file().build();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    auto d = open_text(replace_once(file, "/Size 4", "/Size " + c.size));
    ASSERT_TRUE(d) << d.error().message();
    EXPECT_EQ(d->next_number_hint, c.hint);
    const bool warned =
        !d->warnings->empty() &&
        d->warnings->back() == "exhausted trailer /Size; new objects use unused object numbers";
    EXPECT_EQ(warned, c.warned);
  }
}

TEST(OpenDocument, CatalogChecks) {
  struct Case {
    const char* name;
    std::string catalog;
    bool rebuilt;
  };
  const Case cases[] = {
      {"pages without type", "<< /Pages 2 0 R >>", false},
      {"type without pages", "<< /Type /Catalog >>", false},
      {"neither", "<< /Foo 1 >>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfBuilder b = simple_file();
    b.object(1, c.catalog);
    auto d = open_text(b.build());
    ASSERT_TRUE(d) << d.error().message();
    const bool rebuilt = !d->warnings->empty() &&
                         d->warnings->front() ==
                             "cross-reference data does not lead to a valid catalog; rebuilding "
                             "from object headers";
    EXPECT_EQ(rebuilt, c.rebuilt);
  }
}

TEST(OpenDocument, TrailerWithoutRootIsRebuilt) {
  const std::string file = replace_once(simple_file().build(), "/Root 1 0 R", "");
  auto d = open_text(file);
  ASSERT_TRUE(d) << d.error().message();
  EXPECT_EQ(*d->warnings,
            (std::vector<std::string>{
                "cross-reference data does not lead to a valid catalog; rebuilding from object "
                "headers",
                "rebuilt cross-reference index from 3 object headers"}));
  EXPECT_EQ(d->root_id(), (ObjectId{1, 0}));
  EXPECT_TRUE(d->revisions->empty());
  EXPECT_EQ(stated_page_count(*d), 1);
}

TEST(OpenDocument, UnreadableChainIsRebuilt) {
  const std::string file = replace_once(simple_file().build(), "startxref", "startxerf");
  auto d = open_text(file);
  ASSERT_TRUE(d) << d.error().message();
  EXPECT_EQ(*d->warnings,
            (std::vector<std::string>{
                "cross-reference data unreadable (syntax error at byte " +
                    std::to_string(file.size()) + ": no startxref); rebuilding from object headers",
                "rebuilt cross-reference index from 3 object headers"}));
  EXPECT_EQ(stated_page_count(*d), 1);
  EXPECT_EQ(d->next_number_hint, 4u);
}

TEST(OpenDocument, UpdateWithoutPrev) {
  // The last update replaces the catalog with one lacking /Pages and has no
  // /Prev: the page tree of the first revision is lost without a rebuild.
  const std::string first = simple_file().build();
  std::string update = append_update(first, {{1, "<< /Type /Catalog /Version /1.7 >>"}}, "/Root 1 0 R");
  const std::string prev = update.substr(update.rfind("/Prev "));
  update = replace_once(update, prev.substr(0, prev.find(' ', 6)), "");
  auto d = open_text(update);
  ASSERT_TRUE(d) << d.error().message();
  ASSERT_FALSE(d->warnings->empty());
  EXPECT_EQ(d->warnings->front(),
            "the file's last update has no /Prev link to its earlier revisions, so their objects "
            "(the page tree among them) are unreachable through the cross-reference chain; "
            "rebuilding from object headers");

  // A single startxref: opened as it is.
  PdfBuilder b = simple_file();
  b.object(1, "<< /Type /Catalog >>");
  auto single = open_text(b.build());
  ASSERT_TRUE(single);
  EXPECT_TRUE(single->warnings->empty());
}

TEST(OpenDocument, DamagedFilesOpenWithWarnings) {
  const std::string sound = simple_file().build();
  const std::string shifted = "abc" + sound;
  const std::uint64_t xref_at = sound.find("xref");
  PdfBuilder last = simple_file();
  last.object(4294967295u, "(last)");
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"junk before the header",
       shifted,
       {"xref at " + std::to_string(xref_at) +
        " unreadable (syntax error at byte " + std::to_string(xref_at) +
        ": expected object header); retrying relative to the header"}},
      {"object number 4294967295 listed",
       last.build(),
       {"skipped exhausted xref object number 4294967295"}},
      {"no cross-reference data at all",
       sound.substr(0, xref_at),
       {"cross-reference data unreadable (syntax error at byte " + std::to_string(xref_at) +
            ": no startxref); rebuilding from object headers",
        "rebuilt cross-reference index from 3 object headers"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = open_text(c.file);
    ASSERT_TRUE(d) << d.error().message();
    EXPECT_EQ(*d->warnings, c.warnings);
    EXPECT_EQ(stated_page_count(*d), 1);
    EXPECT_EQ(d->next_number_hint, 4u);
  }
}

TEST(OpenDocument, IncrementalUpdate) {
  const std::string first = simple_file().build();
  const std::string file =
      append_update(first, {{3, "<< /Type /Page /Parent 2 0 R /Rotate 90 >>"}, {4, "(new)"}},
                    "/Root 1 0 R");
  auto d = open_text(file);
  ASSERT_TRUE(d) << d.error().message();
  EXPECT_TRUE(d->warnings->empty());
  EXPECT_EQ(d->revisions->size(), 2u);
  EXPECT_EQ(d->revision_end_offsets(), (std::vector<std::uint64_t>{first.size(), file.size()}));
  EXPECT_EQ(load_object_or_null(*d, 3, 0)->dictionary().find_integer("Rotate"), 90);
  EXPECT_EQ(*load_object_or_null(*d, 4, 0), Object::new_string("new"));
  EXPECT_EQ(d->next_number_hint, 5u);
}

TEST(OpenDocument, EncryptedFilesAreRefusedForNow) {
  PdfBuilder b = simple_file();
  b.object(4, "<< /Filter /Standard /V 1 /R 2 /O <00> /U <00> /P -4 >>").trailer("/Root 1 0 R /Encrypt 4 0 R");
  auto d = open_text(b.build());
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().kind(), CosError::Kind::UnsupportedSecurity);
}

// --- peers as oracles --------------------------------------------------------

class WithQpdf : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pdfdrell::testing::peer_available("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  }
  // Rewrites `input` with qpdf and the given options.
  std::string rewrite(const std::string& input, std::vector<std::string> options) {
    const auto in = dir_ / "in.pdf";
    const auto out = dir_ / "out.pdf";
    pdfdrell::testing::write_file(in, input);
    std::vector<std::string> argv{"qpdf"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(in.string());
    argv.push_back(out.string());
    auto r = pdfdrell::testing::run_peer(argv);
    EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 3) << r.err;
    return pdfdrell::testing::read_file(out);
  }
  pdfdrell::testing::TempDir dir_;
};

// Many pages, so that object streams hold many members.
std::string many_pages(int pages) {
  PdfBuilder b;
  std::string kids;
  for (int i = 0; i < pages; ++i) {
    const std::uint32_t page = 3 + 2 * static_cast<std::uint32_t>(i);
    kids += std::to_string(page) + " 0 R ";
    b.object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                       std::to_string(page + 1) + " 0 R >>");
    b.stream(page + 1, "", "BT /F1 12 Tf (page " + std::to_string(i) + ") Tj ET");
  }
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>")
      .object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>")
      .trailer("/Root 1 0 R");
  return b.build();
}

TEST_F(WithQpdf, ObjectStreamsXrefStreamsAndLinearized) {
  const std::string source = many_pages(150);
  struct Case {
    const char* name;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"object and xref streams", {"--object-streams=generate"}},
      {"linearized", {"--linearize"}},
      {"linearized with object streams", {"--linearize", "--object-streams=generate"}},
      {"uncompressed streams", {"--object-streams=generate", "--compress-streams=n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = rewrite(source, c.options);
    auto d = open_text(file);
    ASSERT_TRUE(d) << d.error().message();
    EXPECT_TRUE(d->warnings->empty()) << d->warnings->front();
    EXPECT_EQ(stated_page_count(*d), 150);
    std::size_t loaded = 0;
    for (std::uint32_t n : d->object_numbers()) {
      auto o = load_object(*d, n, d->generation_of(n));
      ASSERT_TRUE(o) << "object " << n << ": " << o.error().message();
      ++loaded;
    }
    EXPECT_GE(loaded, 301u);
    EXPECT_TRUE(unreadable_objects_report(*d).empty());
  }
}

TEST_F(WithQpdf, ObjectsAgreeWithQpdf) {
  const std::string file = rewrite(many_pages(3), {"--object-streams=generate", "--qdf"});
  auto d = open_text(file);
  ASSERT_TRUE(d) << d.error().message();
  // qpdf prints a dictionary in its own layout; compare what both agree on:
  // the page tree root's /Count read through an object stream.
  const auto in = dir_ / "q.pdf";
  pdfdrell::testing::write_file(in, file);
  auto npages = pdfdrell::testing::run_peer({"qpdf", "--show-npages", in.string()});
  ASSERT_EQ(npages.exit_code, 0);
  EXPECT_EQ(stated_page_count(*d), std::stoll(npages.out));
}

// Every shared real-world file: nothing may crash or hang, and files that
// qpdf reads without complaint must open and load every object.
TEST(OpenDocument, SharedTestFiles) {
  const std::filesystem::path root = PDFDRELL_TESTDATA;
  if (root.empty() || !std::filesystem::exists(root)) GTEST_SKIP() << "no shared test files";
  const bool oracle = pdfdrell::testing::peer_available("qpdf");
  std::size_t opened = 0, files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".pdf") continue;
    ++files;
    const std::string bytes = pdfdrell::testing::read_file(entry.path());
    auto d = open_text(bytes);
    if (d) {
      ++opened;
      for (std::uint32_t n : d->object_numbers()) load_object_or_null(*d, n, d->generation_of(n));
      unreadable_objects_report(*d);
      continue;
    }
    const auto kind = d.error().kind();
    if (kind == CosError::Kind::UnsupportedSecurity || kind == CosError::Kind::PasswordRequired)
      continue;
    if (!oracle) continue;
    auto check = pdfdrell::testing::run_peer({"qpdf", "--check", entry.path().string()});
    EXPECT_NE(check.exit_code, 0) << entry.path() << " opens in qpdf but not here: "
                                  << d.error().message();
  }
  EXPECT_GT(opened, files / 2);
  std::printf("opened %zu of %zu shared files\n", opened, files);
}

}  // namespace
}  // namespace pdfdrell::cos
