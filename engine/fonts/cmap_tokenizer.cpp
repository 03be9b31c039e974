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

// The digits of "<...>" (or of an unclosed "<..."): stray bytes skipped, an
// odd last digit padded with 0.
std::string lenient_hex(ByteSpan token) {
  std::string out;
  int high = -1;
  for (std::size_t i = 1; i < token.size() && token[i] != '>'; ++i) {
    int d = hex_digit_value(token[i]);
    if (d < 0) continue;
    if (high < 0) {
      high = d;
    } else {
      out.push_back(static_cast<char>(high * 16 + d));
      high = -1;
    }
  }
  if (high >= 0) out.push_back(static_cast<char>(high * 16));
  return out;
}

// The bytes of "(...)" (or of an unclosed "(..."), escapes resolved.
std::string literal_text(ByteSpan token) {
  std::size_t n = token.size();
  // The closing parenthesis is present unless the input ended first; the
  // scanner only stops early at the one that balances the first.
  std::size_t end = n;
  {
    int depth = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (token[i] == '\\') {
        ++i;
      } else if (token[i] == '(') {
        ++depth;
      } else if (token[i] == ')' && --depth == 0) {
        end = i;
        break;
      }
    }
  }
  std::string text;
  std::size_t at = 1;
  while (at < end) {
    std::uint8_t c = token[at++];
    if (c != '\\' || at >= end) {
      text.push_back(static_cast<char>(c));
      continue;
    }
    std::uint8_t e = token[at++];
    switch (e) {
      case 'n': text.push_back('\n'); break;
      case 'r': text.push_back('\r'); break;
      case 't': text.push_back('\t'); break;
      case 'b': text.push_back('\b'); break;
      case 'f': text.push_back('\f'); break;
      case '\r':
        if (at < end && token[at] == '\n') ++at;
        break;
      case '\n':
        break;
      default:
        if (e >= '0' && e <= '7') {
          int v = e - '0';
          for (int i = 0; i < 2 && at < end && token[at] >= '0' && token[at] <= '7'; ++i) {
            v = v * 8 + (token[at++] - '0');
          }
          text.push_back(static_cast<char>(v & 0xFF));
        } else {
          text.push_back(static_cast<char>(e));
        }
    }
  }
  return text;
}

}  // namespace

CmapRawToken CmapTokenizer::next_raw() {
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
  CmapRawToken token;
  if (at_ >= n) return token;
  const std::size_t start = at_;
  auto slice = [&](CmapRawToken::Kind kind) {
    token.kind = kind;
    token.bytes = data_.subspan(start, at_ - start);
    return token;
  };
  std::uint8_t b = data_[at_];
  if (b == '[' || b == ']') {
    ++at_;
    return slice(b == '[' ? CmapRawToken::Kind::ArrayStart : CmapRawToken::Kind::ArrayEnd);
  }
  if (b == '(') {
    ++at_;
    int depth = 1;
    while (at_ < n && depth > 0) {
      std::uint8_t c = data_[at_++];
      if (c == '\\') {
        if (at_ < n) ++at_;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        --depth;
      }
    }
    return slice(CmapRawToken::Kind::Raw);
  }
  if (b == '<' || b == '>') {
    if (at_ + 1 < n && data_[at_ + 1] == b) {
      at_ += 2;
      return slice(CmapRawToken::Kind::Raw);
    }
    ++at_;
    if (b == '>') return slice(CmapRawToken::Kind::Raw);
    bool valid = true;
    int high = -1;
    while (at_ < n && data_[at_] != '>') {
      std::uint8_t c = data_[at_++];
      if (is_white(c)) continue;
      int d = hex_digit_value(c);
      if (d < 0) {
        valid = false;
      } else if (high < 0) {
        high = d;
      } else {
        token.hex.push_back(static_cast<std::uint8_t>(high * 16 + d));
        high = -1;
      }
    }
    bool closed = at_ < n;
    if (closed) ++at_;
    if (!closed || !valid || high >= 0 || token.hex.empty()) {
      token.hex.clear();
      return slice(CmapRawToken::Kind::Malformed);
    }
    return slice(CmapRawToken::Kind::Hex);
  }
  if (b == ')' || b == '{' || b == '}') {
    ++at_;
    return slice(CmapRawToken::Kind::Raw);
  }
  ++at_;  // any other byte, "/" included, starts a word
  while (at_ < n && !is_white(data_[at_]) && !is_delimiter(data_[at_])) ++at_;
  return slice(CmapRawToken::Kind::Raw);
}

CmapToken CmapTokenizer::next() {
  CmapRawToken raw = next_raw();
  std::string_view text = as_chars(raw.bytes);
  switch (raw.kind) {
    case CmapRawToken::Kind::End:
      return {};
    case CmapRawToken::Kind::ArrayStart:
      return {CmapToken::Kind::ArrayStart, "["};
    case CmapRawToken::Kind::ArrayEnd:
      return {CmapToken::Kind::ArrayEnd, "]"};
    case CmapRawToken::Kind::Hex:
      return {CmapToken::Kind::String, std::string(as_chars(raw.hex))};
    case CmapRawToken::Kind::Malformed:
      return {CmapToken::Kind::String, lenient_hex(raw.bytes)};
    case CmapRawToken::Kind::Raw:
      break;
  }
  std::uint8_t first = raw.bytes.front();
  if (first == '(') return {CmapToken::Kind::String, literal_text(raw.bytes)};
  if (first == '/') return {CmapToken::Kind::Name, std::string(text.substr(1))};
  if (is_delimiter(first)) return {CmapToken::Kind::Other, std::string(text)};
  return {CmapToken::Kind::Keyword, std::string(text)};
}

}  // namespace pdfdrell::fonts
