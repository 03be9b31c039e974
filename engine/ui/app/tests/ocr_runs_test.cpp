#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/ocr_review.h"
#include "engine/ui/app/staged_write.h"
#include "engine/ui/app/tests/test_services.h"
#include "tools/testing/peer.h"

namespace pdfdrell::ui::app {
namespace {

using toolkit::InputEvent;
using toolkit::Key;
using toolkit::KeyModifiers;

ReviewWord word(std::string text) {
  ReviewWord w;
  w.text = std::move(text);
  return w;
}

// Reads every page as two words and writes by applying an empty change.
class FakeRecogniser final : public OcrRecogniser {
 public:
  std::vector<std::vector<std::uint64_t>> applied;  // pages per apply
  std::optional<std::string> refuse;
  Expected<std::vector<float>, std::string> scan_resolutions(const engine::Engine&, std::uint64_t,
                                                             std::span<const std::uint64_t> pages) override {
    return std::vector<float>(pages.size(), 300);
  }
  Expected<std::vector<ReviewPage>, std::string> recognise(const OcrJob& job, OcrProgress&) override {
    if (refuse) return make_unexpected(*refuse);
    std::vector<ReviewPage> out;
    for (std::uint64_t p : job.pages) out.push_back({p, {word("alpha"), word("beta")}});
    return out;
  }
  Expected<std::uint64_t, std::string> apply(engine::Engine& engine, std::uint64_t id,
                                             std::span<const ReviewedPage> pages) override {
    std::vector<std::uint64_t> list;
    std::uint64_t n = 0;
    for (const auto& p : pages) {
      list.push_back(p.page);
      n += p.words.size();
    }
    applied.push_back(list);
    auto done = engine.try_apply_batch(id, engine::EditOp(engine::ops::SetDocumentInfo{"Subject", "ocr"}));
    if (!done) return make_unexpected(done.error().text());
    return n;
  }
  Expected<std::shared_ptr<const ByteVector>, std::string> write_document(const engine::Engine&, std::uint64_t,
                                                                          std::span<const ReviewedPage>) override {
    return testing::pdf_bytes(1);
  }
};

class OcrRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    app.engine().set_dispatcher(std::make_shared<testing::AcceptingDispatcher>());
    ASSERT_TRUE(app.open_pdf_bytes_now("scan.pdf", std::nullopt, testing::pdf_bytes(4), std::nullopt, true));
    recogniser = std::make_shared<FakeRecogniser>();
    app.set_ocr_recogniser(recogniser);
    id = app.tabs()[0].document_id;
  }
  // Starts a run and waits for its answer.
  void recognise(std::vector<std::uint64_t> pages) {
    app.start_ocr_run(id, std::move(pages), OcrOptions{}, true);
    for (int i = 0; i < 500 && app.ocr_review().state == ReviewState::Running; ++i) {
      app.poll_ocr_run();
      if (app.ocr_review().state == ReviewState::Running) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  AppState app;
  std::shared_ptr<FakeRecogniser> recogniser;
  std::uint64_t id = 0;
};

TEST_F(OcrRuns, WithoutARecogniserTheRunEndsWithTheRefusal) {
  app.set_ocr_recogniser(nullptr);
  recognise({0});
  EXPECT_EQ(app.ocr_review().state, ReviewState::Failed);
  EXPECT_EQ(app.ocr_review().notice, kOcrNotAvailable);
  EXPECT_FALSE(app.ocr_review().reject());  // failed without pages
  EXPECT_EQ(app.ocr_review().notice, kOcrNotAvailable);
}

TEST_F(OcrRuns, PagesAppliedOneByOneAreLeftOutOfApplyAll) {
  recognise({0, 2, 3});
  OcrReview& review = app.ocr_review();
  ASSERT_EQ(review.state, ReviewState::Ready);
  ASSERT_EQ(review.pages.size(), 3u);
  auto one = review.apply_page(app.engine(), *recogniser, 2);
  ASSERT_TRUE(one);
  EXPECT_EQ(*one, 2u);
  // Applying it again writes nothing; the second apply is checked against
  // the document as the first left it.
  EXPECT_EQ(*review.apply_page(app.engine(), *recogniser, 2), 0u);
  review.set_word_removed(0, 0, true);
  auto all = review.apply_all(app.engine(), *recogniser);
  ASSERT_TRUE(all);
  EXPECT_EQ(*all, 3u);  // page 0 keeps one word, page 3 two
  EXPECT_EQ(recogniser->applied, (std::vector<std::vector<std::uint64_t>>{{2}, {0, 3}}));
  EXPECT_EQ(review.state, ReviewState::None);
  EXPECT_EQ(review.document, id);  // finish keeps the document
}

TEST_F(OcrRuns, AChangedDocumentRefusesTheWords) {
  recognise({1});
  ASSERT_TRUE(app.engine().try_apply_batch(id, engine::EditOp(engine::ops::SetDocumentInfo{"Title", "t"})));
  auto applied = app.ocr_review().apply_page(app.engine(), *recogniser, 1);
  ASSERT_FALSE(applied);
  EXPECT_EQ(applied.error(), "the document changed since recognition started");
  EXPECT_EQ(app.ocr_review().state, ReviewState::Failed);
  EXPECT_TRUE(recogniser->applied.empty());
  EXPECT_TRUE(app.ocr_review().reject());  // failed with pages
  EXPECT_EQ(app.ocr_review().state, ReviewState::None);
}

TEST_F(OcrRuns, NothingLeftToApply) {
  recognise({0});
  OcrReview& review = app.ocr_review();
  review.edit_word(0, 0, "  ");
  review.set_word_removed(0, 1, true);
  auto page = review.apply_page(app.engine(), *recogniser, 0);
  EXPECT_EQ(page.error(), "no words are left to apply on this page");
  review.state = ReviewState::Ready;
  EXPECT_EQ(review.apply_all(app.engine(), *recogniser).error(),
            "no words are left to apply: every word was removed or empty");
  review.state = ReviewState::Ready;
  EXPECT_EQ(review.write_new_file(app.engine(), *recogniser).error(),
            "no words are left to write: every word was removed or empty");
}

TEST(OcrCopyName, Names) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"report.pdf", "report_ocr.pdf"}, {"a.pdf.pdf", "a.pdf_ocr.pdf"}, {".pdf", "_ocr.pdf"},
      {"abc", "abc_ocr.pdf"},           {"SCAN.PDF", "SCAN.PDF_ocr.pdf"}, {"pdf", "pdf_ocr.pdf"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(ocr_copy_name(in), out) << in;
}

TEST_F(OcrRuns, StepWordWrapsRoundTheWordsToReview) {
  recognise({0, 1});
  OcrReview& review = app.ocr_review();
  review.set_word_verified(0, 1, true);
  review.set_page_reviewed(1, true);
  ASSERT_TRUE(review.step_word(true));
  EXPECT_EQ(review.selected, (OcrReview::WordRef{0, 0}));
  ASSERT_TRUE(review.step_word(true));  // the only one: wraps onto itself
  EXPECT_EQ(review.selected, (OcrReview::WordRef{0, 0}));
  review.set_word_verified(0, 0, true);
  EXPECT_FALSE(review.step_word(false));
}

class OcrFrame : public OcrRuns {
 protected:
  void press(Key key, KeyModifiers modifiers) {
    context.input().push(InputEvent{InputEvent::Kind::Key, key, true, false, modifiers});
  }
  toolkit::Context context;
};

TEST_F(OcrFrame, TheReviewEndsWhenTheWorkspaceChanges) {
  app.ocr_review().active = true;
  EXPECT_TRUE(app.ocr_review_frame(context, {}));
  app.set_workspace(Workspace::Read, false);
  EXPECT_FALSE(app.ocr_review_frame(context, {}));
  EXPECT_FALSE(app.ocr_review().active);
}

TEST_F(OcrFrame, KeysAndActionsInTheirOrder) {
  recognise({0});
  app.ocr_review().active = true;
  press(Key::F8, KeyModifiers{});
  ASSERT_TRUE(app.ocr_review_frame(context, {}));
  EXPECT_EQ(app.ocr_review().selected, (OcrReview::WordRef{0, 0}));
  context.input().end_pass();
  // Ctrl+T does nothing while a text field has the focus.
  context.input().focused_widget = 3;
  press(Key::T, KeyModifiers{false, true, false, false, true});
  app.ocr_review_frame(context, {});
  EXPECT_TRUE(app.ocr_review().pages_reviewed.empty());
  context.input().end_pass();
  context.input().focused_widget.reset();

  OcrReviewActions actions;
  actions.apply_page = true;
  app.ocr_review_frame(context, actions);
  EXPECT_EQ(app.notice()->text, "The page's words were applied as one undoable step (2 words)");
  OcrReviewActions reject;
  reject.reject = true;
  app.ocr_review_frame(context, reject);
  EXPECT_EQ(app.notice()->text, "OCR results rejected.");
  EXPECT_EQ(app.ocr_review().state, ReviewState::None);
}

TEST_F(OcrFrame, RunningOnAnotherDocumentWaitsForTheReview) {
  recognise({0});
  ASSERT_TRUE(app.open_pdf_bytes_now("other.pdf", std::nullopt, testing::pdf_bytes(1), std::nullopt, true));
  app.ocr_review().active = true;
  OcrReviewActions run;
  run.run = true;
  app.ocr_review_frame(context, run);
  EXPECT_EQ(app.ocr_review().notice, "Accept or reject the OCR review of the other document before running OCR here");
  EXPECT_EQ(app.ocr_review().document, id);
}

TEST_F(OcrFrame, ACopyIsNotWrittenOverItsSource) {
  pdfdrell::testing::TempDir dir;
  AppState other;
  other.engine().set_dispatcher(std::make_shared<testing::AcceptingDispatcher>());
  other.set_ocr_recogniser(recogniser);
  // The file already has the name a recognised copy of "scan.pdf" gets.
  const auto bytes = testing::pdf_bytes(4);
  ASSERT_TRUE(stage_output_file_ui(dir / "scan_ocr.pdf", *bytes));
  ASSERT_TRUE(other.open_pdf_bytes_now("scan.pdf", (dir / "scan_ocr.pdf").string(), bytes, std::nullopt, true));
  const std::uint64_t doc = other.tabs().back().document_id;
  other.start_ocr_run(doc, {0}, OcrOptions{}, true);
  for (int i = 0; i < 500 && other.ocr_review().state == ReviewState::Running; ++i) {
    other.poll_ocr_run();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(other.ocr_review().state, ReviewState::Ready);
  other.ocr_options().new_file = true;
  other.ocr_options().output_folder = dir.path();
  other.ocr_review().active = true;
  OcrReviewActions accept;
  accept.apply_all = true;
  other.ocr_review_frame(context, accept);
  EXPECT_EQ(other.notice()->text, "That is the source file; choose another destination");
}

}  // namespace
}  // namespace pdfdrell::ui::app
