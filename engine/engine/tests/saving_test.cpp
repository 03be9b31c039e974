// The bytes a save writes, adopting the written file, and recovery snapshots.
#include <gtest/gtest.h>

#include "engine/engine/engine.h"
#include "engine/engine/tests/fake_dispatcher.h"
#include "engine/engine/tests/fixtures.h"
#include "tools/testing/peer.h"

namespace pdfdrell::engine {
namespace {

using testing::catalog_value;

class SavingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.set_inline_rendering(true);
    engine_.set_clock([] { return std::uint64_t{1767603907}; });
    engine_.set_dispatcher(std::make_shared<testing::FakeDispatcher>());
    bytes_ = testing::shared_bytes(testing::pages_pdf(2));
    id_ = *engine_.open_bytes("a.pdf", std::nullopt, bytes_, std::nullopt);
  }
  Engine engine_;
  std::shared_ptr<const ByteVector> bytes_;
  std::uint64_t id_ = 0;
};

TEST_F(SavingTest, UnchangedDocumentGivesItsOwnBytes) {
  auto bytes = engine_.document_bytes(id_);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, bytes_);  // the same buffer
  EXPECT_EQ(engine_.document_bytes(9).error().text(), "no such document");
}

TEST_F(SavingTest, ChangedDocumentIsAnIncrementalUpdateQpdfAccepts) {
  ASSERT_TRUE(engine_.apply_batch(id_, EditOp(ops::SetDocumentInfo{"Producer", "x"})));
  auto bytes = engine_.document_bytes(id_);
  ASSERT_TRUE(bytes);
  ASSERT_GT((*bytes)->size(), bytes_->size());
  EXPECT_TRUE(std::equal(bytes_->begin(), bytes_->end(), (*bytes)->begin()));  // appended
  const std::string written(as_chars(**bytes));
  EXPECT_NE(written.find("/ModDate (D:20260105090507Z)"), std::string::npos);
  if (pdfdrell::testing::peer_available("qpdf")) {
    pdfdrell::testing::TempDir dir;
    pdfdrell::testing::write_file(dir / "out.pdf", written);
    const auto r = pdfdrell::testing::run_peer({"qpdf", "--check", (dir / "out.pdf").string()});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  }

  ASSERT_TRUE(engine_.adopt_saved_file(id_, *bytes, "/docs/saved.pdf"));
  const Session& s = *engine_.find(id_);
  EXPECT_FALSE(s.dirty());
  EXPECT_EQ(s.display_name(), "saved.pdf");
  EXPECT_EQ(s.path(), "/docs/saved.pdf");
  EXPECT_EQ(s.bytes(), *bytes);
  EXPECT_EQ(catalog_value(*s.document(), "Producer"), "x");
  EXPECT_EQ(s.undo_stack().size(), 1u);  // the history stays
  ASSERT_TRUE(engine_.adopt_saved_file(id_, *bytes, "/docs/signed.pdf", true));
  EXPECT_TRUE(engine_.find(id_)->undo_stack().empty());
}

TEST_F(SavingTest, SnapshotsOncePerChange) {
  EXPECT_TRUE(engine_.collect_unsaved_snapshots().empty());
  ASSERT_TRUE(engine_.apply_batch(id_, EditOp(ops::SetDocumentInfo{"Producer", "x"})));
  auto first = engine_.collect_unsaved_snapshots();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].id, id_);
  EXPECT_EQ(first[0].display_name, "a.pdf");
  EXPECT_FALSE(first[0].encrypted);
  EXPECT_TRUE(engine_.collect_unsaved_snapshots().empty());
  ASSERT_TRUE(engine_.undo(id_));
  EXPECT_EQ(engine_.collect_unsaved_snapshots().size(), 1u);
}

}  // namespace
}  // namespace pdfdrell::engine

namespace pdfdrell::engine {
namespace {

TEST_F(SavingTest, RewriteRefusals) {
  auto whole = engine_.rewritten_bytes(id_);
  ASSERT_TRUE(whole);
  EXPECT_TRUE(testing::open_text(as_chars(**whole)).warnings->empty());
  engine_.find(id_)->set_signed(true);
  EXPECT_EQ(engine_.rewritten_bytes(id_).error().text(),
            "this document is signed: rewriting it would invalidate its signatures (save it "
            "incrementally instead)");
  engine_.find(id_)->set_signed(false);
  engine_.find(id_)->set_rewrite_refusal("the form's layout would be lost");
  EXPECT_EQ(engine_.rewritten_bytes(id_).error().text(), "the form's layout would be lost");
}

TEST_F(SavingTest, OpenRevision) {
  ASSERT_TRUE(engine_.apply_batch(id_, EditOp(ops::SetDocumentInfo{"Producer", "x"})));
  auto saved = *engine_.document_bytes(id_);
  ASSERT_TRUE(engine_.adopt_saved_file(id_, saved, "/docs/report.pdf"));
  auto first = engine_.open_revision(id_, 1);
  ASSERT_TRUE(first) << first.error().text();
  const Session& old = *engine_.find(*first);
  EXPECT_EQ(old.display_name(), "report (revision 1).pdf");
  EXPECT_EQ(catalog_value(*old.document(), "Producer"), "");
  auto second = engine_.open_revision(id_, 2);
  ASSERT_TRUE(second);
  EXPECT_EQ(catalog_value(*engine_.find(*second)->document(), "Producer"), "x");
  EXPECT_EQ(engine_.open_revision(id_, 3).error().text(), "the document has 2 revision(s)");
  EXPECT_EQ(engine_.open_revision(id_, 0).error().text(), "the document has 2 revision(s)");
}

}  // namespace
}  // namespace pdfdrell::engine
