#include "engine/ui/app/ocr_review.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/ui/app/staged_write.h"
#include "engine/ui/app/frame_document_ops.h"

namespace pdfdrell::ui::app {
namespace fs = std::filesystem;

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r' ||
                        s.front() == '\f' || s.front() == '\v')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r' ||
                        s.back() == '\f' || s.back() == '\v')) {
    s.remove_suffix(1);
  }
  return s;
}

std::string unicode_lower(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

}  // namespace

Expected<std::string, std::string> read_ocr_dictionary(const fs::path& folder, std::string_view language) {
  auto path = ocr_dictionary_path(folder, language);
  if (!path) return make_unexpected(path.error());
  auto text = read_text_file_capped(*path);
  if (!text) return make_unexpected(text.error());
  if (text->size() > kMaxDictionaryBytes) return make_unexpected(std::string("OCR dictionary exceeds 4 MiB"));
  return std::move(*text);
}

Expected<std::vector<std::string>, std::string> parse_ocr_dictionary(std::string_view text) {
  if (text.size() > kMaxDictionaryBytes) return make_unexpected(std::string("OCR dictionary exceeds 4 MiB"));
  std::vector<std::string> words;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty()) continue;
    if (words.size() >= kMaxDictionaryWords) {
      return make_unexpected(std::string("OCR dictionary exceeds 65536 words"));
    }
    words.emplace_back(line);
  }
  return words;
}

ReviewPage* OcrReview::find_page(std::uint64_t page) {
  for (ReviewPage& p : pages) {
    if (p.page == page) return &p;
  }
  return nullptr;
}

const ReviewPage* OcrReview::find_page(std::uint64_t page) const {
  for (const ReviewPage& p : pages) {
    if (p.page == page) return &p;
  }
  return nullptr;
}

bool OcrReview::ready_word(std::uint64_t page, std::size_t word) {
  if (state != ReviewState::Ready) return false;
  const ReviewPage* p = find_page(page);
  return p != nullptr && word < p->words.size();
}

void OcrReview::select_word(std::uint64_t page, std::size_t word) {
  selected = WordRef{page, word};
  current_page = page;
  const ReviewPage* p = find_page(page);
  edit_text = p != nullptr && word < p->words.size() ? p->words[word].text : std::string();
}

bool OcrReview::edit_word(std::uint64_t page, std::size_t word, std::string text) {
  if (!ready_word(page, word)) return false;
  if (trim(text).empty()) return set_word_removed(page, word, true);
  ReviewWord& w = find_page(page)->words[word];
  if (w.text == text) return false;
  ReviewStep step;
  step.kind = ReviewStep::Kind::TextEdited;
  step.page = page;
  step.word = word;
  step.old_text = w.text;
  step.new_text = text;
  w.text = std::move(text);
  undo_log.push_back(std::move(step));
  return true;
}

bool OcrReview::set_word_removed(std::uint64_t page, std::size_t word, bool remove) {
  if (!ready_word(page, word)) return false;
  const WordRef ref{page, word};
  const bool is_removed = removed.contains(ref);
  if (remove == is_removed) return false;
  if (remove) {
    removed.insert(ref);
  } else {
    removed.erase(ref);
  }
  ReviewStep step;
  step.kind = remove ? ReviewStep::Kind::WordRemoved : ReviewStep::Kind::WordRestored;
  step.page = page;
  step.word = word;
  undo_log.push_back(std::move(step));
  return true;
}

bool OcrReview::set_word_verified(std::uint64_t page, std::size_t word, bool is_verified) {
  if (!ready_word(page, word)) return false;
  const WordRef ref{page, word};
  if (verified.contains(ref) == is_verified) return false;
  if (is_verified) {
    verified.insert(ref);
  } else {
    verified.erase(ref);
  }
  ReviewStep step;
  step.kind = ReviewStep::Kind::VerifiedChanged;
  step.page = page;
  step.word = word;
  step.flag = is_verified;
  undo_log.push_back(std::move(step));
  return true;
}

bool OcrReview::set_page_reviewed(std::uint64_t page, bool reviewed) {
  if (state != ReviewState::Ready || find_page(page) == nullptr) return false;
  if (pages_reviewed.contains(page) == reviewed) return false;
  if (reviewed) {
    pages_reviewed.insert(page);
  } else {
    pages_reviewed.erase(page);
  }
  ReviewStep step;
  step.kind = ReviewStep::Kind::PageReviewedChanged;
  step.page = page;
  step.flag = reviewed;
  undo_log.push_back(std::move(step));
  return true;
}

PageMarks OcrReview::take_page_marks(std::uint64_t page) {
  PageMarks marks;
  for (auto it = removed.lower_bound({page, 0}); it != removed.end() && it->first == page;) {
    marks.removed.push_back(it->second);
    it = removed.erase(it);
  }
  for (auto it = verified.lower_bound({page, 0}); it != verified.end() && it->first == page;) {
    marks.verified.push_back(it->second);
    it = verified.erase(it);
  }
  return marks;
}

bool OcrReview::clear_page(std::uint64_t page) {
  if (state != ReviewState::Ready) return false;
  ReviewPage* p = find_page(page);
  if (p == nullptr || p->words.empty()) return false;
  ReviewStep step;
  step.kind = ReviewStep::Kind::PageCleared;
  step.page = page;
  step.old_words = std::exchange(p->words, {});
  step.old_marks = take_page_marks(page);
  if (selected && selected->first == page) selected.reset();
  undo_log.push_back(std::move(step));
  return true;
}

bool OcrReview::replace_page_words(std::uint64_t page, std::vector<ReviewWord> words) {
  if (state != ReviewState::Ready) return false;
  ReviewPage* p = find_page(page);
  if (p == nullptr) return false;
  ReviewStep step;
  step.kind = ReviewStep::Kind::PageReadAgain;
  step.page = page;
  step.old_words = std::exchange(p->words, std::move(words));
  step.old_marks = take_page_marks(page);
  if (selected && selected->first == page) selected.reset();
  undo_log.push_back(std::move(step));
  return true;
}

Expected<void, std::string> OcrReview::merge_region_words(const engine::Engine& engine, std::uint64_t page,
                                                          std::array<double, 4> region,
                                                          std::vector<ReviewWord> words) {
  if (!document) return {};
  const engine::Session* session = engine.find(*document);
  ReviewPage* p = find_page(page);
  if (session == nullptr || page >= session->page_count() || p == nullptr) {
    return make_unexpected(std::string("the page is gone"));
  }
  render::PageInfo info = session->pages()[page];
  const std::int16_t r = info.rotation;
  if (r != 0 && r != 90 && r != 180 && r != 270) info.rotation = 0;
  double left = 0, right = 0, bottom = 0, top = 0;
  bool first = true;
  for (const auto& corner : {std::array<double, 2>{region[0], region[1]}, std::array<double, 2>{region[2], region[1]},
                             std::array<double, 2>{region[0], region[3]}, std::array<double, 2>{region[2], region[3]}}) {
    const auto pdf = camera_corner_to_pdf(corner, info);
    if (first) {
      left = right = pdf[0];
      bottom = top = pdf[1];
      first = false;
    } else {
      left = std::min(left, pdf[0]);
      right = std::max(right, pdf[0]);
      bottom = std::min(bottom, pdf[1]);
      top = std::max(top, pdf[1]);
    }
  }
  ReviewStep step;
  step.kind = ReviewStep::Kind::PageReadAgain;
  step.page = page;
  step.old_words = p->words;
  step.old_marks = take_page_marks(page);
  std::vector<ReviewWord> kept;
  std::vector<std::optional<std::size_t>> new_index(p->words.size());
  for (std::size_t i = 0; i < p->words.size(); ++i) {
    const auto c = p->words[i].centre();
    const bool inside = c[0] >= left && c[0] <= right && c[1] >= bottom && c[1] <= top;
    if (inside) continue;
    new_index[i] = kept.size();
    kept.push_back(p->words[i]);
  }
  const std::size_t first_new = kept.size();
  for (ReviewWord& w : words) kept.push_back(std::move(w));
  p->words = std::move(kept);
  for (const std::size_t old : step.old_marks.removed) {
    if (old < new_index.size() && new_index[old]) removed.insert({page, *new_index[old]});
  }
  for (const std::size_t old : step.old_marks.verified) {
    if (old < new_index.size() && new_index[old]) verified.insert({page, *new_index[old]});
  }
  undo_log.push_back(std::move(step));
  select_word(page, first_new);
  return {};
}

void OcrReview::restore_page_marks(std::uint64_t page, const PageMarks& marks) {
  (void)take_page_marks(page);
  for (const std::size_t w : marks.removed) removed.insert({page, w});
  for (const std::size_t w : marks.verified) verified.insert({page, w});
}

bool OcrReview::undo() {
  if (state != ReviewState::Ready || undo_log.empty()) return false;
  ReviewStep step = std::move(undo_log.back());
  undo_log.pop_back();
  using Kind = ReviewStep::Kind;
  switch (step.kind) {
    case Kind::TextEdited:
      if (ReviewPage* p = find_page(step.page); p != nullptr && step.word < p->words.size()) {
        p->words[step.word].text = step.old_text;
      }
      break;
    case Kind::WordRemoved: removed.erase({step.page, step.word}); break;
    case Kind::WordRestored: removed.insert({step.page, step.word}); break;
    case Kind::VerifiedChanged:
      if (step.flag) {
        verified.erase({step.page, step.word});
      } else {
        verified.insert({step.page, step.word});
      }
      break;
    case Kind::DictionaryWordAdded:
      if (!change_dictionary({}, {step.new_text})) {
        undo_log.push_back(std::move(step));  // a failed undo can be tried again
        return false;
      }
      break;
    case Kind::PageReadAgain:
    case Kind::PageCleared:
      if (ReviewPage* p = find_page(step.page)) p->words = std::move(step.old_words);
      restore_page_marks(step.page, step.old_marks);
      break;
    case Kind::PageReviewedChanged:
      if (step.flag) {
        pages_reviewed.erase(step.page);
      } else {
        pages_reviewed.insert(step.page);
      }
      break;
  }
  return true;
}

bool OcrReview::present(std::uint64_t page, std::size_t word) const {
  const ReviewPage* p = find_page(page);
  return p != nullptr && word < p->words.size() && !trim(p->words[word].text).empty() &&
         !removed.contains({page, word});
}

std::size_t OcrReview::present_word_count() const {
  std::size_t count = 0;
  for (const ReviewPage& p : pages) {
    for (std::size_t i = 0; i < p.words.size(); ++i) count += present(p.page, i) ? 1 : 0;
  }
  return count;
}

float OcrReview::verified_fraction() const {
  std::size_t present_count = 0, verified_count = 0;
  for (const ReviewPage& p : pages) {
    const bool page_reviewed = pages_reviewed.contains(p.page);
    for (std::size_t i = 0; i < p.words.size(); ++i) {
      if (!present(p.page, i)) continue;
      ++present_count;
      if (page_reviewed || verified.contains({p.page, i})) ++verified_count;
    }
  }
  return present_count == 0 ? 0.0f : static_cast<float>(verified_count) / static_cast<float>(present_count);
}

bool OcrReview::change_dictionary(const std::vector<std::string>& add, const std::vector<std::string>& remove) {
  std::set<std::string> start = dictionary;
  if (dictionary_location) {
    auto text = read_ocr_dictionary(*dictionary_location, language);
    if (!text) {
      notice = "OCR dictionary: " + text.error();
      return false;
    }
    auto words = parse_ocr_dictionary(*text);
    if (!words) {
      notice = "OCR dictionary: " + words.error();
      return false;
    }
    start = std::set<std::string>(words->begin(), words->end());
  }
  std::set<std::string> result = start;
  for (const std::string& w : add) result.insert(w);
  for (const std::string& w : remove) result.erase(w);
  if (result.size() > kMaxDictionaryWords) {
    notice = "OCR dictionary: OCR dictionary exceeds 65536 words";
    return false;
  }
  if (result != start && dictionary_location) {
    std::string text;
    for (const std::string& w : result) {
      if (!text.empty()) text += '\n';
      text += w;
    }
    if (text.size() > kMaxDictionaryBytes) {
      notice = "OCR dictionary: OCR dictionary exceeds 4 MiB";
      return false;
    }
    auto path = ocr_dictionary_path(*dictionary_location, language);
    if (!path) {
      notice = "OCR dictionary: " + path.error();
      return false;
    }
    std::error_code ec;
    fs::create_directories(dictionary_location->native(), ec);
    if (ec) {
      notice = "OCR dictionary: " + ec.message();
      return false;
    }
    if (auto written = stage_output_file_ui(*path, as_bytes(text)); !written) {
      notice = "OCR dictionary: " + std::string(written.error().message());
      return false;
    }
  }
  dictionary = std::move(result);
  return true;
}

bool OcrReview::add_to_dictionary(std::string_view word, std::string_view word_language) {
  if (state != ReviewState::Ready) return false;
  if (word_language != language) {
    notice = "The dictionary language differs from the captured recognition";
    return false;
  }
  const std::string entry = unicode_lower(trim(word));
  if (entry.empty() || dictionary.contains(entry)) return false;
  const std::set<std::string> before = dictionary;
  if (!change_dictionary({entry}, {})) return false;
  if (dictionary == before) return false;
  ReviewStep step;
  step.kind = ReviewStep::Kind::DictionaryWordAdded;
  step.new_text = entry;
  undo_log.push_back(std::move(step));
  return true;
}

void OcrReview::reload_dictionary() {
  if (!dictionary_location) return;
  auto text = read_ocr_dictionary(*dictionary_location, language);
  if (!text) {
    notice = text.error();
    return;
  }
  auto words = parse_ocr_dictionary(*text);
  if (!words) {
    notice = "OCR dictionary: " + words.error();
    return;
  }
  dictionary = std::set<std::string>(words->begin(), words->end());
}

}  // namespace pdfdrell::ui::app
