#include "engine/ui/app/ocr_review.h"

#include <gtest/gtest.h>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/tests/pdf_fixture.h"
#include "tools/testing/peer.h"

namespace pdfdrell::ui::app {
namespace {

// A word of size 10 × 10 whose box starts at (x, y) in PDF space.
ReviewWord word(std::string text, double x, double y) {
  ReviewWord w;
  w.text = std::move(text);
  w.confidence = 90;
  w.origin = {x, y};
  w.edge1 = {10, 0};
  w.edge2 = {0, 10};
  return w;
}

OcrReview ready_review() {
  OcrReview r;
  r.state = ReviewState::Ready;
  r.pages = {ReviewPage{0, {word("alpha", 0, 0), word("beta", 20, 0), word("   ", 40, 0)}},
             ReviewPage{3, {word("gamma", 0, 0)}}};
  return r;
}

TEST(OcrReview, WordStepsAndTheirUndo) {
  OcrReview r = ready_review();
  EXPECT_EQ(r.present_word_count(), 3u);  // the blank word never counts
  EXPECT_FALSE(r.edit_word(0, 0, "alpha"));  // its own text: nothing logged
  EXPECT_TRUE(r.undo_log.empty());
  EXPECT_TRUE(r.edit_word(0, 0, "Alpha "));
  EXPECT_EQ(r.pages[0].words[0].text, "Alpha ");  // kept as given
  EXPECT_TRUE(r.edit_word(0, 1, "  "));  // blank text removes the word
  EXPECT_EQ(r.undo_log.back().kind, ReviewStep::Kind::WordRemoved);
  EXPECT_EQ(r.present_word_count(), 2u);
  EXPECT_TRUE(r.undo());
  EXPECT_EQ(r.present_word_count(), 3u);
  EXPECT_TRUE(r.undo());
  EXPECT_EQ(r.pages[0].words[0].text, "alpha");
  EXPECT_FALSE(r.undo());

  // Out of range, or not ready: nothing.
  EXPECT_FALSE(r.set_word_removed(0, 3, true));
  EXPECT_FALSE(r.set_word_removed(1, 0, true));  // no page 1 under review
  r.state = ReviewState::Running;
  EXPECT_FALSE(r.set_word_verified(0, 0, true));
}

TEST(OcrReview, VerifiedFractionCountsReviewedPagesWhole) {
  OcrReview r = ready_review();
  EXPECT_FLOAT_EQ(r.verified_fraction(), 0);
  EXPECT_TRUE(r.set_word_verified(3, 0, true));
  EXPECT_FLOAT_EQ(r.verified_fraction(), 1.0f / 3);
  EXPECT_TRUE(r.set_page_reviewed(0, true));
  EXPECT_FLOAT_EQ(r.verified_fraction(), 1);
  EXPECT_FALSE(r.set_page_reviewed(7, true));
  EXPECT_TRUE(r.undo());
  EXPECT_FLOAT_EQ(r.verified_fraction(), 1.0f / 3);
  EXPECT_TRUE(r.undo());
  EXPECT_FLOAT_EQ(r.verified_fraction(), 0);
}

TEST(OcrReview, ClearingAndReplacingPagesKeepTheirMarksForUndo) {
  OcrReview r = ready_review();
  r.set_word_removed(0, 1, true);
  r.set_word_verified(0, 0, true);
  r.select_word(0, 0);
  EXPECT_EQ(r.edit_text, "alpha");
  EXPECT_TRUE(r.clear_page(0));
  EXPECT_TRUE(r.pages[0].words.empty());
  EXPECT_FALSE(r.selected);
  EXPECT_TRUE(r.removed.empty());
  EXPECT_FALSE(r.clear_page(0));  // nothing left to clear
  EXPECT_TRUE(r.replace_page_words(0, {word("new", 0, 0)}));
  EXPECT_TRUE(r.undo());
  EXPECT_TRUE(r.pages[0].words.empty());
  EXPECT_TRUE(r.undo());
  EXPECT_EQ(r.pages[0].words.size(), 3u);
  EXPECT_EQ(r.removed, (std::set<OcrReview::WordRef>{{0, 1}}));
  EXPECT_EQ(r.verified, (std::set<OcrReview::WordRef>{{0, 0}}));
}

TEST(OcrReview, RegionMergeDropsWordsCentredInsideAndKeepsTheOthersMarks) {
  AppState app;
  const std::string pdf = testing::pdf_with_pages(1);  // 612 × 792, no rotation
  ASSERT_TRUE(app.open_pdf_bytes_now("scan.pdf", std::nullopt,
                                     std::make_shared<const ByteVector>(pdf.begin(), pdf.end()),
                                     std::nullopt, true));
  OcrReview r;
  r.state = ReviewState::Ready;
  r.document = app.tabs()[0].document_id;
  // Centres at (5, 787), (25, 787), (45, 787) in PDF space: the top of the page.
  r.pages = {ReviewPage{0, {word("a", 0, 782), word("b", 20, 782), word("c", 40, 782)}}};
  r.set_word_removed(0, 2, true);
  r.set_word_verified(0, 0, true);
  r.set_word_verified(0, 1, true);
  const auto before_words = r.pages[0].words;
  // The view region x 15..30, y 0..10 (top left origin) holds only b's centre;
  // c's box reaches into it but its centre (45) lies outside.
  ASSERT_TRUE(r.merge_region_words(app.engine(), 0, {15, 0, 30, 10}, {word("B", 20, 782)}));
  ASSERT_EQ(r.pages[0].words.size(), 3u);
  EXPECT_EQ(r.pages[0].words[0].text, "a");
  EXPECT_EQ(r.pages[0].words[1].text, "c");
  EXPECT_EQ(r.pages[0].words[2].text, "B");
  EXPECT_EQ(r.removed, (std::set<OcrReview::WordRef>{{0, 1}}));    // c moved from 2 to 1
  EXPECT_EQ(r.verified, (std::set<OcrReview::WordRef>{{0, 0}}));   // b's mark went with it
  EXPECT_EQ(r.selected, (OcrReview::WordRef{0, 2}));
  EXPECT_TRUE(r.undo());
  EXPECT_EQ(r.pages[0].words, before_words);
  EXPECT_EQ(r.removed, (std::set<OcrReview::WordRef>{{0, 2}}));
  EXPECT_EQ(r.verified, (std::set<OcrReview::WordRef>{{0, 0}, {0, 1}}));

  EXPECT_EQ(r.merge_region_words(app.engine(), 5, {0, 0, 1, 1}, {}).error(), "the page is gone");
}

TEST(OcrReview, DictionaryGoesThroughItsFile) {
  pdfdrell::testing::TempDir dir;
  OcrReview r = ready_review();
  r.dictionary_location = dir / "dicts";
  EXPECT_FALSE(r.add_to_dictionary("Word", "de"));
  EXPECT_EQ(r.notice, "The dictionary language differs from the captured recognition");
  // Changes made elsewhere survive.
  std::filesystem::create_directories(dir / "dicts");
  pdfdrell::testing::write_file(dir / "dicts/ocr-dictionary-en.txt", "zebra\n\nkept\n");
  EXPECT_TRUE(r.add_to_dictionary("  ÉCOLE ", "en"));
  EXPECT_EQ(pdfdrell::testing::read_file(dir / "dicts/ocr-dictionary-en.txt"), "kept\nzebra\nécole");
  EXPECT_FALSE(r.add_to_dictionary("École", "en"));  // the same word in other letters
  EXPECT_EQ(r.undo_log.size(), 1u);
  EXPECT_TRUE(r.undo());
  EXPECT_EQ(pdfdrell::testing::read_file(dir / "dicts/ocr-dictionary-en.txt"), "kept\nzebra");
  EXPECT_EQ(r.dictionary, (std::set<std::string>{"kept", "zebra"}));

  // A failed write leaves the set and the log as they were.
  std::filesystem::remove_all(dir / "dicts");
  pdfdrell::testing::write_file(dir / "dicts", "a file where the folder should be");
  EXPECT_FALSE(r.add_to_dictionary("new", "en"));
  EXPECT_TRUE(r.notice.starts_with("OCR dictionary: ")) << r.notice;
  EXPECT_EQ(r.dictionary, (std::set<std::string>{"kept", "zebra"}));
  EXPECT_TRUE(r.undo_log.empty());

  std::string many;
  for (int i = 0; i <= 65536; ++i) many += "w" + std::to_string(i) + "\n";
  EXPECT_EQ(parse_ocr_dictionary(many).error(), "OCR dictionary exceeds 65536 words");
}

}  // namespace
}  // namespace pdfdrell::ui::app
