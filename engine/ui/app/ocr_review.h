// The review of recognised words before they are written into a document:
// each word with its confidence, corrected, removed, restored or verified,
// whole pages marked reviewed, words added to the language's review
// dictionary, pages or regions read again, and every step undoable.
#pragma once

#include <array>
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

namespace pdfdrell::ui::app {

inline constexpr std::size_t kMaxDictionaryWords = 65536;
inline constexpr std::size_t kMaxDictionaryBytes = 4 * 1024 * 1024;

struct ReviewWord {
  std::string text;
  std::string engine_name;
  std::int32_t band = 0;
  float confidence = 0;
  // A parallelogram in PDF space: origin, first edge, second edge.
  std::array<double, 2> origin{}, edge1{}, edge2{};
  std::array<double, 2> centre() const {
    return {origin[0] + (edge1[0] + edge2[0]) / 2, origin[1] + (edge1[1] + edge2[1]) / 2};
  }
  friend bool operator==(const ReviewWord&, const ReviewWord&) = default;
};

struct ReviewPage {
  std::uint64_t page = 0;  // the document's page index
  std::vector<ReviewWord> words;
};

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
  std::set<std::uint64_t> reviewed_pages;
  std::set<std::string> dictionary;
  std::set<std::uint64_t> applied_pages;
  std::string language = "en";
  std::optional<std::filesystem::path> dictionary_location;
  std::string notice;
  std::vector<ReviewStep> undo_log;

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
