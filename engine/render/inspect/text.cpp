#include "engine/render/inspect/text.h"

#include <algorithm>

#include "engine/base/utf8.h"
#include "engine/base/pdfdoc_encoding.h"
#include "engine/cos/text_string.h"

namespace pdfdrell::render {
namespace {

struct Step {
  char32_t code_point;
  std::size_t length;
  bool valid;
};

// One UTF-8 sequence at `pos`. An invalid one covers its maximal invalid
// part (a lead byte and the continuation bytes that fitted it), so that each
// invalid sequence becomes one replacement character.
Step decode_step(std::string_view s, std::size_t pos) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t need;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2, cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3, cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {0xFFFD, 1, false};
  }
  for (std::size_t i = 1; i <= need; ++i) {
    if (pos + i >= s.size()) return {0xFFFD, i, false};
    const unsigned char b = byte(pos + i);
    const bool fits = i == 1 ? (b >= lo && b <= hi) : ((b & 0xC0) == 0x80);
    if (!fits) return {0xFFFD, i, false};
    cp = (cp << 6) | (b & 0x3F);
  }
  return {cp, need + 1, true};
}


// The code point that ends just before `end`, and where it starts.
Step decode_back(std::string_view s, std::size_t end) noexcept {
  std::size_t start = end - 1;
  // A character is at most four bytes; step back over continuation bytes.
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
    --start;
  }
  Step step = decode_step(s, start);
  if (start + step.length == end) return step;
  return {0xFFFD, 1, false};
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Step step = decode_step(bytes, pos);
    if (step.valid) {
      out.append(bytes.substr(pos, step.length));
    } else {
      append_utf8(out, 0xFFFD);
    }
    pos += step.length;
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Step step = decode_step(bytes, pos);
    if (!step.valid) return false;
    pos += step.length;
  }
  return true;
}

std::string pdf_string_text(std::string_view bytes) { return cos::decode_text_string(bytes); }

bool is_unicode_white_space(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) noexcept {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const Step step = decode_step(text, begin);
    if (!step.valid || !is_unicode_white_space(step.code_point)) break;
    begin += step.length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const Step step = decode_back(text, end);
    if (!step.valid || !is_unicode_white_space(step.code_point)) break;
    end -= step.length;
  }
  return text.substr(begin, end - begin);
}

std::string_view trim_nul(std::string_view text) noexcept {
  const std::size_t begin = text.find_first_not_of('\0');
  if (begin == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of('\0');
  return text.substr(begin, end - begin + 1);
}

namespace {

std::optional<std::string> budgeted(std::string_view bytes, std::uint64_t& budget,
                                    std::string (*decode)(std::string_view)) {
  if (budget < bytes.size()) return std::nullopt;
  std::string text = decode(bytes);
  if (budget < text.size()) {
    charge(budget, bytes.size());
    return std::nullopt;
  }
  charge(budget, std::max<std::uint64_t>(bytes.size(), text.size()));
  return text;
}

}  // namespace

std::optional<std::string> decode_utf8_within_budget(std::string_view bytes, std::uint64_t& budget) {
  return budgeted(bytes, budget, &lossy_utf8);
}

std::optional<std::string> decode_text_within_budget(std::string_view bytes, std::uint64_t& budget) {
  return budgeted(bytes, budget, &pdf_string_text);
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  bool in_word = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const Step step = decode_step(text, pos);
    const bool space = step.valid && is_unicode_white_space(step.code_point);
    if (space && in_word) words.push_back(text.substr(start, pos - start));
    if (!space && !in_word) start = pos;
    in_word = !space;
    pos += step.length;
  }
  if (in_word) words.push_back(text.substr(start));
  return words;
}

std::u32string code_points(std::string_view text) {
  std::u32string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const Step step = decode_step(text, pos);
    out.push_back(step.valid ? step.code_point : 0xFFFD);
    pos += step.length;
  }
  return out;
}

std::optional<unsigned char> pdfdoc_encode_char(char32_t c) noexcept {
  return pdfdoc_byte(c);
}

std::string_view first_characters(std::string_view text, std::size_t characters) noexcept {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < characters && pos < text.size(); ++n) {
    pos += decode_step(text, pos).length;
  }
  return text.substr(0, pos);
}

}  // namespace pdfdrell::render
