// Permissions, security descriptions, titles, reloading and sources of pages.
#include <gtest/gtest.h>

#include "engine/cos/document/open.h"
#include "engine/engine/document_sources.h"
#include "engine/engine/engine.h"
#include "engine/engine/tests/fake_dispatcher.h"
#include "engine/engine/tests/fixtures.h"
#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace pdfdrell::engine {
namespace {

using testing::pages_pdf;
using testing::shared_bytes;

// qpdf's encryption of `plain` with the given arguments after the key length.
std::string encrypted(const std::string& plain, std::vector<std::string> restrictions,
                      std::string bits = "256") {
  pdfdrell::testing::TempDir dir;
  pdfdrell::testing::write_file(dir / "in.pdf", plain);
  std::vector<std::string> argv{"qpdf", "--allow-weak-crypto", "--encrypt", "user", "owner", bits};
  for (auto& r : restrictions) argv.push_back(std::move(r));
  argv.push_back("--");
  argv.push_back((dir / "in.pdf").string());
  argv.push_back((dir / "out.pdf").string());
  const auto r = pdfdrell::testing::run_peer(argv);
  if (r.exit_code != 0) return {};
  return pdfdrell::testing::read_file(dir / "out.pdf");
}

Engine engine() {
  Engine e;
  e.set_inline_rendering(true);
  return e;
}

TEST(SessionSecurity, RestrictionsAndOwnerUnlock) {
  const std::string file =
      encrypted(pages_pdf(1), {"--print=none", "--modify=none", "--extract=n", "--annotate=n"});
  if (file.empty()) GTEST_SKIP() << "qpdf is not available";
  Engine e = engine();
  const auto id = *e.open_bytes("locked.pdf", std::nullopt, shared_bytes(file), "user");
  const Session& s = *e.find(id);
  EXPECT_TRUE(s.encrypted());
  EXPECT_TRUE(s.has_restrictions());
  EXPECT_FALSE(s.may_modify());
  EXPECT_FALSE(s.may_copy());
  EXPECT_FALSE(s.may_annotate());
  EXPECT_FALSE(s.printing_permitted());
  EXPECT_FALSE(s.all_permitted());
  const auto d = s.encryption_description();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->method, "AES, 256-bit");
  EXPECT_EQ(d->revision, 6u);
  EXPECT_FALSE(d->opened_as_owner);

  EXPECT_EQ(e.unlock_with_owner_password(id, "nope").error().text(), "the password is incorrect");
  EXPECT_TRUE(s.has_restrictions());
  ASSERT_TRUE(e.unlock_with_owner_password(id, "owner"));
  EXPECT_FALSE(s.has_restrictions());
  EXPECT_TRUE(s.may_modify());
  EXPECT_TRUE(s.all_permitted());
  EXPECT_FALSE(e.unlock_with_owner_password(id, "owner"));  // nothing left to lift
  EXPECT_EQ(e.unlock_with_owner_password(77, "owner").error().text(), "no such document");
}

TEST(SessionSecurity, PlainDocumentAllowsEverything) {
  Engine e = engine();
  const auto id = *e.open_bytes("a.pdf", std::nullopt, shared_bytes(pages_pdf(1)), std::nullopt);
  const Session& s = *e.find(id);
  EXPECT_FALSE(s.encrypted());
  EXPECT_TRUE(s.may_modify());
  EXPECT_TRUE(s.may_copy());
  EXPECT_TRUE(s.all_permitted());
  EXPECT_FALSE(s.has_restrictions());
  EXPECT_FALSE(s.encryption_description());
}

TEST(SessionSecurity, Rc4Methods) {
  const std::string rc4 = encrypted(pages_pdf(1), {}, "40");
  if (rc4.empty()) GTEST_SKIP() << "qpdf is not available";
  Engine e = engine();
  const auto id = *e.open_bytes("a.pdf", std::nullopt, shared_bytes(rc4), "owner");
  EXPECT_EQ(e.find(id)->encryption_description()->method, "RC4, 40-bit");
  EXPECT_TRUE(e.find(id)->encryption_description()->opened_as_owner);
}

TEST(SessionSecurity, PendingChangeIsDescribedUntilSaved) {
  Engine e = engine();
  auto dispatcher = std::make_shared<testing::FakeDispatcher>();
  e.set_dispatcher(dispatcher);
  auto change = [&](std::uint64_t id, std::string_view key) {
    return e.apply_batch(id, EditOp(ops::SetDocumentInfo{std::string(key), "1"}));
  };
  const auto id = *e.open_bytes("a.pdf", std::nullopt, shared_bytes(pages_pdf(1)), std::nullopt);
  const Session& s = *e.find(id);
  ASSERT_FALSE(s.encryption_description());

  ASSERT_TRUE(change(id, testing::FakeDispatcher::kProtect));
  auto d = s.encryption_description();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->method, "AES, 128-bit");
  EXPECT_EQ(d->revision, 4u);
  EXPECT_EQ(static_cast<std::uint32_t>(d->permissions) & 0xf3cu, crypt::kPermissionPrint);
  EXPECT_TRUE(d->pending);
  // The new settings carry owner rights of their own; they are not how the
  // document was opened.
  EXPECT_FALSE(d->all_permissions);
  EXPECT_FALSE(d->opened_as_owner);
  // The file itself is still plain until it is saved.
  EXPECT_FALSE(s.encrypted());

  ASSERT_TRUE(e.undo(id));
  EXPECT_FALSE(s.encryption_description());
  ASSERT_TRUE(e.redo(id));
  ASSERT_TRUE(s.encryption_description());
  EXPECT_TRUE(s.encryption_description()->pending);

  // Saving makes the settings the file's own.
  auto bytes = e.document_bytes(id);
  ASSERT_TRUE(bytes) << bytes.error().text();
  ASSERT_TRUE(e.adopt_saved_file(id, *bytes, "/docs/a.pdf"));
  d = s.encryption_description();
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->pending);
  EXPECT_EQ(d->method, "AES, 128-bit");
  EXPECT_FALSE(d->opened_as_owner);
  EXPECT_TRUE(s.encrypted());

  // Taking the security off again: nothing to describe, though the file
  // is still encrypted until the next save.
  ASSERT_TRUE(change(id, testing::FakeDispatcher::kUnprotect));
  EXPECT_FALSE(s.encryption_description());
  EXPECT_TRUE(s.encrypted());
}

TEST(SessionSecurity, PendingChangeOfAFileOpenedAsOwner) {
  const std::string file = encrypted(pages_pdf(1), {"--print=none"});
  if (file.empty()) GTEST_SKIP() << "qpdf is not available";
  Engine e = engine();
  e.set_dispatcher(std::make_shared<testing::FakeDispatcher>());
  const auto id = *e.open_bytes("a.pdf", std::nullopt, shared_bytes(file), "owner");
  const Session& s = *e.find(id);
  auto d = s.encryption_description();
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->pending);
  EXPECT_TRUE(d->opened_as_owner);
  EXPECT_TRUE(d->all_permissions);

  ASSERT_TRUE(e.apply_batch(id, EditOp(ops::SetDocumentInfo{"protect", "1"})));
  d = s.encryption_description();
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->pending);
  EXPECT_EQ(d->method, "AES, 128-bit");
  EXPECT_EQ(d->revision, 4u);
  EXPECT_FALSE(d->opened_as_owner);
  EXPECT_FALSE(d->all_permissions);
}

std::string titled(std::string_view title) {
  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  b.object(4, "<< /Title " + std::string(title) + " >>");
  b.trailer("/Root 1 0 R /Info 4 0 R");
  return b.build();
}

TEST(SessionTitle, InfoTitleOrFileName) {
  struct Case {
    std::string title;
    std::string shown;
  };
  const Case cases[] = {
      {"(  Annual report  )", "Annual report"}, {"(Untitled)", "report.pdf"},
      {"()", "report.pdf"},                     {"(about:blank)", "report.pdf"},
      {"(data:x y)", "data:x y"},               {"(blob:abc)", "report.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Engine e = engine();
    const auto id = *e.open_bytes("report.pdf", "/docs/report.pdf", shared_bytes(titled(c.title)),
                                  std::nullopt);
    EXPECT_EQ(e.find(id)->display_title(), c.shown);
  }
}

TEST(EngineReload, SameIdNewDocument) {
  Engine e = engine();
  const auto id = *e.open_bytes("a.pdf", std::nullopt, shared_bytes(pages_pdf(1)), std::nullopt);
  ASSERT_TRUE(e.reload(id, shared_bytes(pages_pdf(4))));
  EXPECT_EQ(e.find(id)->page_count(), 4u);
  EXPECT_EQ(e.find(id)->id(), id);
  const auto refused = e.reload(id, shared_bytes("garbage"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), OpenError::Kind::Unreadable);
  EXPECT_EQ(e.find(id)->page_count(), 4u);  // unchanged on failure
}

TEST(ReadingParams, ChangeRaisesGeneration) {
  Engine e = engine();
  const auto id = *e.open_bytes("a.pdf", std::nullopt, shared_bytes(pages_pdf(1)), std::nullopt);
  const render::ReadingParams dark{{255, 255, 255}, {0, 0, 0}, false, true};
  EXPECT_FALSE(e.set_reading_params(9, dark));
  EXPECT_TRUE(e.set_reading_params(id, dark));
  EXPECT_EQ(e.find(id)->generation(), 1u);
  EXPECT_FALSE(e.set_reading_params(id, dark));
  EXPECT_EQ(e.find(id)->generation(), 1u);
  EXPECT_EQ(e.find(id)->render_source().options.reading_colors, dark);
}

TEST(SignatureLabels, StoredOnce) {
  Engine e = engine();
  EXPECT_TRUE(e.set_signature_labels("valid", "unknown", "invalid"));
  EXPECT_FALSE(e.set_signature_labels("valid", "unknown", "invalid"));
}

TEST(PageSource, Refusals) {
  const cos::Document receiver = testing::open_text(pages_pdf(1));
  const std::string locked = encrypted(pages_pdf(1), {"--extract=n"});
  const std::string no_assembly = encrypted(pages_pdf(1), {"--assemble=n"});
  if (locked.empty()) GTEST_SKIP() << "qpdf is not available";
  struct Case {
    std::string bytes;
    std::optional<std::string_view> password;
    std::string text;
  };
  const Case cases[] = {
      {locked, std::nullopt, "couldn't use scan.pdf: it is password-protected"},
      {locked, "bad", "couldn't use scan.pdf: the password is wrong"},
      {locked, "user", "couldn't use scan.pdf: its security settings don't allow copying pages"},
      {no_assembly, "user", "couldn't use scan.pdf: its security settings don't allow copying pages"},
      {"junk", std::nullopt, "couldn't use scan.pdf: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = open_page_source(shared_bytes(c.bytes), "scan.pdf", receiver, c.password);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), EngineError::Kind::CouldNotUse);
    EXPECT_TRUE(r.error().text().starts_with(c.text)) << r.error().text();
  }
  EXPECT_TRUE(open_page_source(shared_bytes(locked), "scan.pdf", receiver, "owner"));
  // Only copying missing, with the receiver's own security settings: allowed.
  auto same = cos::open_document(shared_bytes(locked), cos::Credential::password("user"));
  ASSERT_TRUE(same);
  EXPECT_TRUE(open_page_source(shared_bytes(locked), "scan.pdf", *same, "user"));
}

TEST(WriteAndReopen, WholeFileWithItsPages) {
  const cos::Document d = testing::open_text(pages_pdf(3));
  auto bytes = write_and_reopen(d, std::nullopt);
  ASSERT_TRUE(bytes) << bytes.error().text();
  EXPECT_EQ(testing::open_text(as_chars(**bytes)).objects.size(), 0u);
}

}  // namespace
}  // namespace pdfdrell::engine
