#include "engine/fonts/cmap_tokenizer.h"

#include "engine/base/ascii.h"

namespace pdfdrell::fonts {

namespace {

bool is_white(std::uint8_t b) {
  return b == 0 || b == '\t' || b == '\n' || b == '\f' || b == '\r' || b == ' ';
}
bool is_delimiter(std::uint8_t b) {
  return b == '(' || b == ')' || b == '<' || b == '>' || b == '[' || b == ']' || b == '{' ||
         b == '}' || b == '/' || b == '%';
}

}  // namespace

CmapToken CmapTokenizer::next() {
  const std::size_t n = data_.size();
  while (at_ < n) {
    std::uint8_t b = data_[at_];
    if (is_white(b)) {
      ++at_;
    } else if (b == '%') {
      while (at_ < n && data_[at_] != '\n' && data_[at_] != '\r') ++at_;
    } else {
      break;
    }
  }
  if (at_ >= n) return {};
  std::uint8_t b = data_[at_];
  CmapToken token;
  if (b == '<' && at_ + 1 < n && data_[at_ + 1] == '<') {
    at_ += 2;
    return {CmapToken::Kind::Other, "<<"};
  }
  if (b == '>' && at_ + 1 < n && data_[at_ + 1] == '>') {
    at_ += 2;
    return {CmapToken::Kind::Other, ">>"};
  }
  if (b == '<') {
    // Hexadecimal string: stray bytes inside are skipped, an odd last digit
    // is padded with 0, and a missing ">" ends the string at the input's end.
    token.kind = CmapToken::Kind::String;
    ++at_;
    int high = -1;
    while (at_ < n && data_[at_] != '>') {
      int d = hex_digit_value(data_[at_++]);
      if (d < 0) continue;
      if (high < 0) {
        high = d;
      } else {
        token.text.push_back(static_cast<char>(high * 16 + d));
        high = -1;
      }
    }
    if (high >= 0) token.text.push_back(static_cast<char>(high * 16));
    if (at_ < n) ++at_;
    return token;
  }
  if (b == '(') {
    token.kind = CmapToken::Kind::String;
    ++at_;
    int depth = 1;
    while (at_ < n) {
      std::uint8_t c = data_[at_++];
      if (c == '\\' && at_ < n) {
        std::uint8_t e = data_[at_++];
        switch (e) {
          case 'n': token.text.push_back('\n'); break;
          case 'r': token.text.push_back('\r'); break;
          case 't': token.text.push_back('\t'); break;
          case 'b': token.text.push_back('\b'); break;
          case 'f': token.text.push_back('\f'); break;
          case '\r':
            if (at_ < n && data_[at_] == '\n') ++at_;
            break;
          case '\n':
            break;
          default:
            if (e >= '0' && e <= '7') {
              int v = e - '0';
              for (int i = 0; i < 2 && at_ < n && data_[at_] >= '0' && data_[at_] <= '7'; ++i) {
                v = v * 8 + (data_[at_++] - '0');
              }
              token.text.push_back(static_cast<char>(v & 0xFF));
            } else {
              token.text.push_back(static_cast<char>(e));
            }
        }
        continue;
      }
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) break;
      token.text.push_back(static_cast<char>(c));
    }
    return token;
  }
  if (b == '[') {
    ++at_;
    return {CmapToken::Kind::ArrayStart, "["};
  }
  if (b == ']') {
    ++at_;
    return {CmapToken::Kind::ArrayEnd, "]"};
  }
  if (b == '/') {
    token.kind = CmapToken::Kind::Name;
    ++at_;
    while (at_ < n && !is_white(data_[at_]) && !is_delimiter(data_[at_])) {
      token.text.push_back(static_cast<char>(data_[at_++]));
    }
    return token;
  }
  if (is_delimiter(b)) {
    ++at_;
    return {CmapToken::Kind::Other, std::string(1, static_cast<char>(b))};
  }
  token.kind = CmapToken::Kind::Keyword;
  while (at_ < n && !is_white(data_[at_]) && !is_delimiter(data_[at_])) {
    token.text.push_back(static_cast<char>(data_[at_++]));
  }
  return token;
}

}  // namespace pdfdrell::fonts
