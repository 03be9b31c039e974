#include "engine/ui/app/label_search.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <utility>
#include <vector>

#include "engine/base/utf8.h"

namespace pdfdrell::ui::app {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::vector<std::string> words_of(std::string_view query, bool& had_space) {
  std::vector<std::string> words;
  std::string word;
  std::size_t at = 0;
  had_space = false;
  while (at < query.size()) {
    const std::size_t start = at;
    const char32_t c = next_code_point(query, at);
    if (at <= start) break;  // no progress: never loop
    if (is_white_space(c)) {
      had_space = true;
      if (!word.empty()) words.push_back(std::exchange(word, {}));
    } else {
      word.append(query.substr(start, at - start));
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

}  // namespace

std::string lower_case_text(std::string_view text) {
  const std::string valid = is_valid_utf8(text) ? std::string(text) : lossy_utf8(text);
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(valid.data(), static_cast<int32_t>(valid.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

bool label_matches_query(std::string_view english, std::string_view translated, std::string_view query,
                         bool word_matching) {
  const std::string english_lower = lower_case_text(english);
  if (english_lower.find(query) != std::string::npos) return true;
  const std::string translated_lower = lower_case_text(translated);
  if (translated_lower.find(query) != std::string::npos) return true;
  if (!word_matching) return false;
  bool had_space = false;
  const std::vector<std::string> words = words_of(query, had_space);
  if (!had_space) return false;
  for (const std::string& word : words) {
    if (translated_lower.find(word) == std::string::npos) return false;
  }
  return true;
}

}  // namespace pdfdrell::ui::app
