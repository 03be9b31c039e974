// The review of recognised words before they are written into a document:
// each word with its confidence, corrected, removed, restored or verified,
// whole pages marked reviewed, words added to the language's review
// dictionary, pages or regions read again, and every step undoable.
#pragma once

#include <array>
#include <memory>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/expected.h"
#include "engine/engine/engine.h"
#include "engine/ui/app/ocr_runs.h"

namespace pdfdrell::ui::app {

inline constexpr std::size_t kMaxDictionaryWords = 65536;
inline constexpr std::size_t kMaxDictionaryBytes = 4 * 1024 * 1024;

// The removed and verified word indices of one page.
struct PageMarks {
  std::vector<std::size_t> removed;
  std::vector<std::size_t> verified;
  friend bool operator==(const PageMarks&, const PageMarks&) = default;
};

struct ReviewStep {
  enum class Kind : std::uint8_t {
    TextEdited = 0,
    WordRemoved = 1,
    WordRestored = 2,
    VerifiedChanged = 3,
    DictionaryWordAdded = 4,
    PageReadAgain = 5,
    PageReviewedChanged = 6,
    PageCleared = 7,
  };
  Kind kind = Kind::TextEdited;
  std::uint64_t page = 0;
  std::size_t word = 0;
  std::string old_text, new_text;  // and the dictionary word
  bool flag = false;
  std::vector<ReviewWord> old_words;
  PageMarks old_marks;
};

// What the review panels and keys asked for in one frame.
struct OcrReviewActions {
  struct EditWord {
    std::uint64_t page = 0;
    std::size_t word = 0;
    std::string text;
  };
  std::optional<std::uint64_t> select_page;
  std::optional<std::pair<std::uint64_t, std::size_t>> select_word;
  bool next_word = false;
  bool previous_word = false;
  bool toggle_reviewed = false;
  bool undo = false;
  bool cycle_view = false;
  std::optional<EditWord> edit_word;
  std::optional<bool> removed;   // none: unchanged
  std::optional<bool> verified;  // none: unchanged
  bool add_to_dictionary = false;
  bool reread_page = false;
  bool reread_region = false;
  bool cancel_reread = false;
  bool apply_page = false;
  bool clear_page = false;
  bool run = false;
  bool cancel_run = false;
  bool apply_all = false;
  bool reject = false;
  bool dismiss_reminder = false;
};

// The window's record of the recognition run that belongs to it.
struct OcrRunSlot {
  std::optional<std::uint64_t> first_page;
  std::optional<std::uint64_t> revision;
  std::uint64_t document_id = 0;
  std::uint8_t option = 0;
};

enum class ReviewState : std::uint8_t { None = 0, Running = 1, Ready = 2, Failed = 4 };

// The file's text; a missing file is an empty dictionary.
Expected<std::string, std::string> read_ocr_dictionary(const std::filesystem::path& folder,
                                                       std::string_view language);
// One word a line; blank lines are skipped; limited to 65536 words and 4 MiB.
Expected<std::vector<std::string>, std::string> parse_ocr_dictionary(std::string_view text);

class OcrReview {
 public:
  using WordRef = std::pair<std::uint64_t, std::size_t>;  // page index, word index

  std::optional<std::uint64_t> document;
  ReviewState state = ReviewState::None;
  bool cancel_requested = false;
  std::vector<ReviewPage> pages;
  std::optional<WordRef> selected;
  std::uint64_t current_page = 0;
  std::string edit_text;
  std::set<WordRef> removed;
  std::set<WordRef> verified;
  std::set<std::uint64_t> pages_reviewed;  // pages confirmed as a whole
  std::set<std::string> dictionary;
  std::set<std::uint64_t> applied_pages;
  std::string language = "en";
  std::optional<std::filesystem::path> dictionary_location;
  std::string notice;
  std::vector<ReviewStep> undo_log;
  // The frame's own fields: the review panels are shown, the workspace they
  // were opened in (255 none yet), the reminder that the review waits to be
  // accepted or rejected, and the view mode 0 to 3.
  bool active = false;
  std::uint8_t workspace_stamp = 255;
  bool reminder = false;
  std::uint8_t view_mode = 0;
  // The recognition run: what the document was at its start, its progress
  // record and its answer (absent while no run goes on).
  std::optional<OcrCapture> capture;
  std::shared_ptr<OcrProgress> progress;
  std::shared_ptr<OcrRunChannel> run;
  // A re-read of a page or region is under way.
  bool rereading = false;

  // Selects the next (or previous) word still to review: present, not
  // verified, on a page not marked reviewed; wraps round. False when none.
  bool step_word(bool forward);

  // ---- runs and results ----
  // Asks a running recognition to stop.
  void cancel_run();
  // Ends a run with an error.
  void fail_run(std::string error);
  // Takes a finished run's answer: ready for review, or failed. False while it runs.
  bool poll_run(const engine::Engine& engine);
  // The present words of every page, pages without any kept empty.
  std::vector<ReviewedPage> reviewed_pages() const;
  // Writes one page's words (one undo step); the words written.
  Expected<std::uint64_t, std::string> apply_page(engine::Engine& engine, OcrRecogniser& recogniser,
                                                  std::uint64_t page);
  Expected<std::uint64_t, std::string> apply_all(engine::Engine& engine, OcrRecogniser& recogniser);
  // The bytes of a recognised copy and its suggested file name.
  Expected<std::pair<std::shared_ptr<const ByteVector>, std::string>, std::string> write_new_file(
      const engine::Engine& engine, OcrRecogniser& recogniser);
  // Throws the review away; whether there was one to throw away.
  bool reject();
  // Resets the review after everything was applied; the document stays recorded.
  void finish();

  void select_word(std::uint64_t page, std::size_t word);
  bool edit_word(std::uint64_t page, std::size_t word, std::string text);
  bool set_word_removed(std::uint64_t page, std::size_t word, bool remove);
  bool set_word_verified(std::uint64_t page, std::size_t word, bool is_verified);
  bool set_page_reviewed(std::uint64_t page, bool reviewed);
  bool clear_page(std::uint64_t page);
  bool replace_page_words(std::uint64_t page, std::vector<ReviewWord> words);
  // After a region of the page view (x0, y0, x1, y1; y downwards) was read again.
  Expected<void, std::string> merge_region_words(const engine::Engine& engine, std::uint64_t page,
                                                 std::array<double, 4> region,
                                                 std::vector<ReviewWord> words);
  void restore_page_marks(std::uint64_t page, const PageMarks& marks);
  bool undo();

  bool present(std::uint64_t page, std::size_t word) const;
  std::size_t present_word_count() const;
  float verified_fraction() const;

  bool add_to_dictionary(std::string_view word, std::string_view word_language);
  void reload_dictionary();

 private:
  ReviewPage* find_page(std::uint64_t page);
  const ReviewPage* find_page(std::uint64_t page) const;
  bool ready_word(std::uint64_t page, std::size_t word);
  PageMarks take_page_marks(std::uint64_t page);
  // Applies dictionary additions and removals, through the file when there is one.
  bool change_dictionary(const std::vector<std::string>& add, const std::vector<std::string>& remove);
};

}  // namespace pdfdrell::ui::app
