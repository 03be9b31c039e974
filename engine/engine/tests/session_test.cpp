// Opening documents into an engine, ids, and batches with undo and redo, the
// way the UI calls them.
#include <gtest/gtest.h>

#include <limits>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/engine/engine.h"
#include "engine/engine/tests/fake_dispatcher.h"
#include "engine/engine/tests/fixtures.h"
#include "engine/render/render_document.h"
#include "tools/testing/pdf_builder.h"
#include "tools/testing/peer.h"

namespace pdfdrell::engine {
namespace {

using testing::catalog_value;
using testing::FakeDispatcher;
using testing::pages_pdf;
using testing::shared_bytes;

Engine test_engine() {
  Engine e;
  e.set_inline_rendering(true);
  e.set_clock([] { return std::uint64_t{1767225600}; });
  return e;
}

std::string encrypted_pdf() {
  pdfdrell::testing::TempDir dir;
  pdfdrell::testing::write_file(dir / "in.pdf", pages_pdf(2));
  const auto r = pdfdrell::testing::run_peer({"qpdf", "--encrypt", "user", "owner", "256", "--",
                                              (dir / "in.pdf").string(), (dir / "out.pdf").string()});
  if (r.exit_code != 0) return {};
  return pdfdrell::testing::read_file(dir / "out.pdf");
}

TEST(EngineOpen, ReadableFileGetsIdOneAndItsPages) {
  Engine e = test_engine();
  auto id = e.open_bytes("three.pdf", "/docs/three.pdf", shared_bytes(pages_pdf(3)), std::nullopt);
  ASSERT_TRUE(id) << id.error().text();
  EXPECT_EQ(*id, 1u);
  const Session* s = e.find(1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->display_name(), "three.pdf");
  EXPECT_EQ(s->path(), "/docs/three.pdf");
  EXPECT_EQ(s->page_count(), 3u);
  EXPECT_NE(s->document(), nullptr);
  EXPECT_TRUE(s->warnings().empty());
  EXPECT_FALSE(s->dirty());
  EXPECT_EQ(s->pages()[0].width, 612.0f);
}

TEST(EngineOpen, RepairedFileKeepsItsWarnings) {
  std::string text = pages_pdf(1);
  // A cross-reference offset that points nowhere makes the reader rebuild.
  text = pdfdrell::testing::replace_once(text, "startxref\n", "startxref\n9");
  Engine e = test_engine();
  auto id = e.open_bytes("broken.pdf", std::nullopt, shared_bytes(text), std::nullopt);
  ASSERT_TRUE(id) << id.error().text();
  EXPECT_FALSE(e.find(*id)->warnings().empty());
  EXPECT_EQ(e.find(*id)->page_count(), 1u);
}

TEST(EngineOpen, PasswordsAndUnreadableFiles) {
  const std::string encrypted = encrypted_pdf();
  if (encrypted.empty()) GTEST_SKIP() << "qpdf is not available";
  struct Case {
    std::string bytes;
    std::optional<std::string_view> password;
    OpenError::Kind kind;
    std::string text;
  };
  const Case cases[] = {
      {encrypted, std::nullopt, OpenError::Kind::PasswordRequired,
       "the document is protected by a password"},
      {encrypted, "wrong", OpenError::Kind::WrongPassword, "the password is incorrect"},
      {"this is no PDF at all", std::nullopt, OpenError::Kind::Unreadable,
       "the file is not a readable PDF: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Engine e = test_engine();
    auto id = e.open_bytes("x.pdf", std::nullopt, shared_bytes(c.bytes), c.password);
    ASSERT_FALSE(id);
    EXPECT_EQ(id.error().kind(), c.kind);
    EXPECT_TRUE(id.error().text().starts_with(c.text)) << id.error().text();
    EXPECT_TRUE(e.sessions().empty());
  }
  // The right password opens it, and no id was used up by the failures.
  Engine e = test_engine();
  ASSERT_FALSE(e.open_bytes("x.pdf", std::nullopt, shared_bytes(encrypted), std::nullopt));
  auto id = e.open_bytes("x.pdf", std::nullopt, shared_bytes(encrypted), "user");
  ASSERT_TRUE(id) << id.error().text();
  EXPECT_EQ(*id, 1u);
  EXPECT_EQ(e.find(*id)->page_count(), 2u);
}

TEST(EngineOpen, FailureInsideTheOpeningReadsAsUnreadable) {
  struct Case {
    std::function<void()> fail;
    std::string text;
  };
  const Case cases[] = {
      {[] { throw std::runtime_error("index out of bounds"); },
       "the file is not a readable PDF: reading it failed unexpectedly (index out of bounds)"},
      {[] { throw 42; }, "the file is not a readable PDF: reading it failed unexpectedly (unknown error)"},
  };
  for (const Case& c : cases) {
    Engine e = test_engine();
    OpenSteps steps;
    steps.lay_out_xfa = [&](Session&, const SessionOpenContext&) -> Expected<void, OpenError> {
      c.fail();
      return {};
    };
    e.set_open_steps(std::move(steps));
    auto id = e.open_bytes("x.pdf", std::nullopt, shared_bytes(pages_pdf(1)), std::nullopt);
    ASSERT_FALSE(id);
    EXPECT_EQ(id.error().kind(), OpenError::Kind::Unreadable);
    EXPECT_EQ(id.error().text(), c.text);
    EXPECT_TRUE(e.sessions().empty());
  }
}

// Over 4 KB of junk before the header: the object model doesn't take the
// file for a PDF at all, while the renderer's repair finds its objects.
std::string behind_junk(const std::string& pdf) {
  std::string junk;
  for (int i = 0; i < 500; ++i) junk += "junk line\n";
  return junk + pdf;
}

TEST(EngineOpen, FileOnlyTheRendererReadsOpensToBeViewed) {
  Engine e = test_engine();
  e.set_dispatcher(std::make_shared<FakeDispatcher>());
  const auto bytes = shared_bytes(behind_junk(pages_pdf(2)));
  auto id = e.open_bytes("damaged.pdf", std::nullopt, bytes, std::nullopt);
  ASSERT_TRUE(id) << id.error().text();
  const Session& s = *e.find(*id);
  EXPECT_EQ(s.document(), nullptr);
  EXPECT_EQ(s.load_error(), "not a PDF file (no %PDF- header)");
  EXPECT_EQ(s.page_count(), 2u);
  EXPECT_EQ(s.display_title(), "damaged.pdf");
  EXPECT_TRUE(s.warnings().empty());
  EXPECT_FALSE(s.encryption_description());
  // A plain file may be copied from and printed, never changed.
  EXPECT_FALSE(s.copy_forbidden());
  EXPECT_TRUE(s.may_copy());
  EXPECT_TRUE(s.printing_permitted());
  EXPECT_FALSE(s.may_modify());
  EXPECT_FALSE(s.may_annotate());
  EXPECT_FALSE(s.all_permitted());

  // Its pages draw.
  auto doc = render::RenderDocument::open(s.render_source().bytes, s.render_source().options);
  render::RenderRequest request;
  request.scale = 0.25f;
  EXPECT_FALSE(doc.render_page(request).error);

  // Changes are refused and leave it as it was; saving gives the file back.
  auto changed = e.apply_batch(*id, EditOp(ops::SetDocumentInfo{"Title", "x"}));
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error().text(), "the document can't be read");
  EXPECT_EQ(e.undo(*id).error().text(), "nothing to undo");
  EXPECT_FALSE(s.dirty());
  EXPECT_EQ(*e.document_bytes(*id), bytes);

  // Junk alone is read by neither: the object model's reason is the answer.
  auto none = e.open_bytes("junk.pdf", std::nullopt, shared_bytes(behind_junk("")), std::nullopt);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().text(), "the file is not a readable PDF: not a PDF file (no %PDF- header)");
}

TEST(EngineOpen, EncryptedFileOnlyTheRendererReadsForbidsCopying) {
  pdfdrell::testing::TempDir dir;
  pdfdrell::testing::write_file(dir / "in.pdf", pages_pdf(1));
  // No open password, so the renderer opens it; its permissions can't be
  // read without the object model, so copying and printing are refused.
  const auto q = pdfdrell::testing::run_peer({"qpdf", "--encrypt", "", "owner", "256", "--",
                                              (dir / "in.pdf").string(), (dir / "out.pdf").string()});
  if (q.exit_code != 0) GTEST_SKIP() << "qpdf is not available";
  Engine e = test_engine();
  const std::string file = behind_junk(pdfdrell::testing::read_file(dir / "out.pdf"));
  auto id = e.open_bytes("locked.pdf", std::nullopt, shared_bytes(file), std::nullopt);
  ASSERT_TRUE(id) << id.error().text();
  const Session& s = *e.find(*id);
  EXPECT_EQ(s.document(), nullptr);
  EXPECT_EQ(s.page_count(), 1u);
  EXPECT_TRUE(s.copy_forbidden());
  EXPECT_FALSE(s.may_copy());
  EXPECT_FALSE(s.printing_permitted());
}

TEST(EngineOpen, ContextCarriesClockAndScriptSettings) {
  Engine e;
  e.set_clock([] { return std::uint64_t{0}; });
  SessionOpenContext c = e.open_context();
  EXPECT_TRUE(c.after_epoch);
  EXPECT_EQ(c.seconds, 0u);
  EXPECT_EQ(c.script_time_factor, 1u);
  EXPECT_EQ(c.trust_list, e.trust_list());
  e.set_script_time_factor(4);
  e.set_javascript_off(true);
  c = e.open_context();
  EXPECT_EQ(c.script_time_factor, 4u);
  EXPECT_TRUE(c.scripts_off);
}

TEST(EngineIds, StartAtOneAndAreNeverReused) {
  Engine e = test_engine();
  auto open = [&] {
    return *e.open_bytes("a.pdf", std::nullopt, shared_bytes(pages_pdf(1)), std::nullopt);
  };
  EXPECT_EQ(open(), 1u);
  EXPECT_EQ(open(), 2u);
  EXPECT_TRUE(e.close(2));
  EXPECT_FALSE(e.close(2));
  EXPECT_EQ(open(), 3u);
  ASSERT_EQ(e.sessions().size(), 2u);
  EXPECT_EQ(e.sessions()[0]->id(), 1u);
  EXPECT_EQ(e.sessions()[1]->id(), 3u);
}

TEST(RenderWorkers, CountRule) {
  EXPECT_EQ(render_worker_count(0), 3u);
  EXPECT_EQ(render_worker_count(1), 1u);
  EXPECT_EQ(render_worker_count(2), 1u);
  EXPECT_EQ(render_worker_count(4), 3u);
  EXPECT_EQ(render_worker_count(64), 7u);
}

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.set_dispatcher(dispatcher_);
    id_ = *engine_.open_bytes("doc.pdf", std::nullopt, shared_bytes(pages_pdf(2)), std::nullopt);
  }
  Session& session() { return *engine_.find(id_); }
  Expected<BatchOutcome, EngineError> change(std::string key, std::string value = "v") {
    return engine_.apply_batch(id_, EditOp(ops::SetDocumentInfo{std::move(key), std::move(value)}));
  }

  Engine engine_ = test_engine();
  std::shared_ptr<FakeDispatcher> dispatcher_ = std::make_shared<FakeDispatcher>();
  std::uint64_t id_ = 0;
};

TEST_F(BatchTest, CommitIsOneUndoStepWithItsLabel) {
  const auto bytes_before = session().display_bytes();
  ASSERT_TRUE(change("Producer", "one"));
  EXPECT_EQ(catalog_value(*session().document(), "Producer"), "one");
  ASSERT_EQ(session().undo_stack().size(), 1u);
  EXPECT_EQ(session().undo_stack().back().label.text, "Change Producer");
  EXPECT_TRUE(session().dirty());
  EXPECT_EQ(session().revision(), 1u);
  EXPECT_EQ(session().generation(), 1u);
  EXPECT_NE(session().display_bytes(), bytes_before);  // the display copy shows the change
  EXPECT_EQ(session().page_count(), 2u);
}

TEST_F(BatchTest, ReportGoesStaleAfterAChangeUntilRefreshed) {
  ASSERT_NE(session().report(), nullptr);
  EXPECT_EQ(session().report()->pages.size(), 2u);
  EXPECT_FALSE(session().report_stale());
  ASSERT_TRUE(change("Producer", "one"));
  EXPECT_TRUE(session().report_stale());
  const auto before = session().report();
  session().refresh_report();
  EXPECT_FALSE(session().report_stale());
  EXPECT_NE(session().report(), before);
  ASSERT_NE(session().report(), nullptr);
  EXPECT_EQ(session().report()->pages.size(), 2u);
}

TEST_F(BatchTest, RefusedBatchChangesNothing) {
  ASSERT_TRUE(change("Producer", "one"));
  ASSERT_TRUE(change("Producer", "two"));
  ASSERT_TRUE(engine_.undo(id_));
  const cos::Document* before = session().document();
  const auto display = session().display_bytes();

  struct Case {
    std::string key;
    EngineError::Kind kind;
    std::string text;
  };
  const Case cases[] = {
      {"refuse", EngineError::Kind::Message, "refused as asked"},
      {"halfway", EngineError::Kind::Message, "refused halfway"},
      {"throw", EngineError::Kind::Message,
       "Change throw failed unexpectedly (the dispatcher fell over); the document was not changed"},
      {"forbidden", EngineError::Kind::NotPermitted,
       "the document's security settings don't allow changes to the document; open it with the "
       "owner password to make this change"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto r = change(c.key);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), c.kind);
    EXPECT_EQ(r.error().text(), c.text);
    EXPECT_EQ(session().document(), before);
    EXPECT_EQ(catalog_value(*session().document(), "Producer"), "one");
    EXPECT_EQ(catalog_value(*session().document(), "halfway"), "");
    EXPECT_EQ(session().undo_stack().size(), 1u);
    EXPECT_EQ(session().redo_stack().size(), 1u);
    EXPECT_EQ(session().display_bytes(), display);
    EXPECT_EQ(session().revision(), 3u);
  }
}

TEST_F(BatchTest, RedactionRefusalsChangeNothing) {
  ASSERT_TRUE(change("Producer", "one"));
  // Empty pages hold no text: a mark over one is verified.
  ASSERT_TRUE(change("redact"));
  EXPECT_EQ(session().undo_stack().size(), 2u);
  ASSERT_TRUE(engine_.undo(id_));
  const cos::Document* before = session().document();
  auto r = change("redact-and-insert");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(),
            "a batch that deletes a page with a redaction mark and adds pages can't be verified; "
            "the document was not changed");
  EXPECT_EQ(session().document(), before);
  EXPECT_EQ(session().undo_stack().size(), 1u);
  EXPECT_EQ(session().redo_stack().size(), 1u);
}

TEST(BatchRedaction, TextLeftUnderTheMarkRefusesTheBatch) {
  // The fake marks the whole of object 3, here a page showing "Secret".
  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 "
              "0 R >> >> /Contents 5 0 R >>");
  b.object(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  b.stream(5, "", "BT /F1 20 Tf 72 700 Td (Secret) Tj ET");
  b.trailer("/Root 1 0 R");
  Engine e = test_engine();
  e.set_dispatcher(std::make_shared<FakeDispatcher>());
  const auto id = *e.open_bytes("s.pdf", std::nullopt, shared_bytes(b.build()), std::nullopt);
  const Session& s = *e.find(id);
  auto set = [&](std::string key) { return e.apply_batch(id, EditOp(ops::SetDocumentInfo{key, "v"})); };
  ASSERT_TRUE(set("One"));
  ASSERT_TRUE(set("Two"));
  ASSERT_TRUE(e.undo(id));
  const cos::Document* before = s.document();
  const auto display = s.display_bytes();
  const std::uint64_t revision = s.revision();

  auto r = set("redact");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), EngineError::Kind::Redact);
  EXPECT_EQ(r.error().text(),
            "redaction could not be verified: 6 item(s) were still found under the marks, so "
            "nothing was changed");
  EXPECT_EQ(s.document(), before);
  EXPECT_EQ(catalog_value(*s.document(), "redact"), "");
  EXPECT_EQ(s.undo_stack().size(), 1u);
  EXPECT_EQ(s.redo_stack().size(), 1u);
  EXPECT_EQ(s.redo_stack().back().label.text, "Change Two");
  EXPECT_EQ(s.display_bytes(), display);
  EXPECT_EQ(s.revision(), revision);
}

TEST_F(BatchTest, UndoAndRedoMoveOneStepAndAnswerTheLabel) {
  ASSERT_TRUE(change("Producer", "one"));
  ASSERT_TRUE(engine_.apply_batch(id_, EditOp(ops::SetDocumentInfo{"Title", "t"})));

  auto undone = engine_.undo(id_);
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->text, "Change Title");
  EXPECT_EQ(catalog_value(*session().document(), "Title"), "");
  EXPECT_EQ(catalog_value(*session().document(), "Producer"), "one");
  EXPECT_EQ(session().undo_stack().size(), 1u);
  EXPECT_EQ(session().redo_stack().size(), 1u);

  auto redone = engine_.redo(id_);
  ASSERT_TRUE(redone);
  EXPECT_EQ(redone->text, "Change Title");
  EXPECT_EQ(catalog_value(*session().document(), "Title"), "t");
  EXPECT_EQ(session().redo_stack().size(), 0u);

  ASSERT_TRUE(engine_.undo(id_));
  ASSERT_TRUE(engine_.undo(id_));
  EXPECT_EQ(catalog_value(*session().document(), "Producer"), "");
  EXPECT_EQ(engine_.undo(id_).error().text(), "nothing to undo");
  ASSERT_TRUE(engine_.redo(id_));
  ASSERT_TRUE(engine_.redo(id_));
  EXPECT_EQ(engine_.redo(id_).error().text(), "nothing to redo");
  EXPECT_EQ(catalog_value(*session().document(), "Title"), "t");
}

TEST_F(BatchTest, NewBatchEmptiesTheRedoStack) {
  ASSERT_TRUE(change("Producer", "one"));
  ASSERT_TRUE(engine_.undo(id_));
  ASSERT_TRUE(change("Creator", "c"));
  EXPECT_TRUE(session().redo_stack().empty());
}

TEST_F(BatchTest, HundredAndFirstStepDropsTheOldest) {
  for (int i = 1; i <= 101; ++i) ASSERT_TRUE(change("Step" + std::to_string(i)));
  ASSERT_EQ(session().undo_stack().size(), kMaxUndoSteps);
  EXPECT_EQ(session().undo_stack().front().label.text, "Change Step2");
  EXPECT_EQ(session().undo_stack().back().label.text, "Change Step101");
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(engine_.undo(id_));
  // Step 1 can no longer be undone.
  EXPECT_EQ(catalog_value(*session().document(), "Step1"), "v");
  EXPECT_EQ(catalog_value(*session().document(), "Step2"), "");
  EXPECT_EQ(engine_.undo(id_).error().kind(), EngineError::Kind::NothingToUndo);
}

TEST_F(BatchTest, UnknownIdsAndMissingDispatcher) {
  EXPECT_EQ(engine_.apply_batch(99, EditOp(ops::RemoveSecurity{})).error().text(),
            "no such document");
  EXPECT_EQ(engine_.undo(99).error().text(), "no such document");
  EXPECT_EQ(engine_.redo(99).error().text(), "no such document");
  engine_.set_dispatcher(nullptr);
  EXPECT_FALSE(change("Producer"));
  EXPECT_TRUE(session().undo_stack().empty());
}

TEST_F(BatchTest, ListOverloadIsOneStepUnderItsLabel) {
  std::vector<EditOp> list;
  list.emplace_back(ops::SetDocumentInfo{"A", "1"});
  list.emplace_back(ops::SetDocumentInfo{"B", "2"});
  ASSERT_TRUE(engine_.apply_batch(id_, std::move(list), "Combine"));
  ASSERT_EQ(session().undo_stack().size(), 1u);
  EXPECT_EQ(session().undo_stack().back().label.text, "Combine");
  EXPECT_EQ(catalog_value(*session().document(), "B"), "2");
  ASSERT_TRUE(engine_.undo(id_));
  EXPECT_EQ(catalog_value(*session().document(), "A"), "");
}

TEST_F(BatchTest, TryApplyBatchAnswersOnlySuccessOrTheError) {
  ASSERT_TRUE(engine_.try_apply_batch(id_, EditOp(ops::SetDocumentInfo{"A", "1"})));
  std::vector<EditOp> list;
  list.emplace_back(ops::SetDocumentInfo{"B", "2"});
  ASSERT_TRUE(engine_.try_apply_batch(id_, std::move(list), "Both"));
  EXPECT_EQ(session().undo_stack().back().label.text, "Both");
  EXPECT_EQ(engine_.try_apply_batch(id_, EditOp(ops::SetDocumentInfo{"refuse", "v"})).error().text(),
            "refused as asked");
  EXPECT_EQ(session().undo_stack().size(), 2u);
}

// A feature component that straightens a photographed page by an ordinary
// change, so that the engine's part (checks, one undo step) shows.
class FakeCamera : public FeatureServices {
 public:
  Expected<ReplaceReport, EngineError> replace_text(const Session&, std::span<const PageIndex>,
                                                    const ReplaceRequest&, const ReplaceTarget&,
                                                    std::span<const std::uint64_t>) override {
    return ReplaceReport{};
  }
  std::vector<UnlinkedWebAddress> find_unlinked_web_addresses(const Session&) override {
    throw std::runtime_error("text job failed");
  }
  Expected<std::string, EngineError> export_comments_xfdf(const Session&, std::span<const CommentRef>) override {
    throw std::runtime_error("writer broke");
  }
  Expected<EditOp, EngineError> enhance_camera_page(const Session&, PageIndex page, const std::array<OpPoint, 4>&,
                                                    CameraMode, std::uint8_t level) override {
    last_level = level;
    return EditOp(ops::SetDocumentInfo{"Camera" + std::to_string(page), "done"});
  }
  Expected<CreatedDocument, EngineError> convert_file(std::string_view, InputKind kind, SharedBytes) override {
    return CreatedDocument{static_cast<std::uint8_t>(kind), nullptr};
  }
  int last_level = -1;
};

TEST_F(BatchTest, FeatureOperationsGoThroughTheirServices) {
  auto camera = std::make_shared<FakeCamera>();
  engine_.set_feature_services(camera);
  const std::array<OpPoint, 4> corners{OpPoint{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  ASSERT_TRUE(engine_.enhance_camera_pages(id_, 1, corners, CameraMode::Greyscale, 250));
  EXPECT_EQ(camera->last_level, 100);  // levels stop at 100
  EXPECT_EQ(catalog_value(*session().document(), "Camera1"), "done");
  EXPECT_EQ(session().undo_stack().size(), 1u);
  std::array<OpPoint, 4> bad = corners;
  bad[2].x = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(engine_.enhance_camera_pages(id_, 1, bad, CameraMode::Greyscale, 5));
  EXPECT_EQ(session().undo_stack().size(), 1u);

  // Failures inside a feature are caught: an empty list, or the failure's text.
  EXPECT_TRUE(engine_.find_unlinked_web_addresses(id_).empty());
  EXPECT_EQ(engine_.export_comments_xfdf(id_, {}).error().text(), "writer broke");
  EXPECT_EQ(engine_.create_from_file("a.txt", shared_bytes("hi"), false)->input_kind,
            static_cast<std::uint8_t>(InputKind::Text));
}

}  // namespace
}  // namespace pdfdrell::engine
