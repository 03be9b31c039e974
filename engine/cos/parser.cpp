#include "engine/cos/parser.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "engine/cos/detail/utf8.h"

namespace pdfdrell::cos {
namespace {

inline bool is_digit(int c) noexcept { return c >= '0' && c <= '9'; }

inline int hex_value(int c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Optional sign, then one or more digits, within int64.
std::optional<std::int64_t> parse_int64(std::string_view t) noexcept {
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  if (i == t.size()) return std::nullopt;
  // Accumulate negatively so that INT64_MIN fits.
  std::int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (!is_digit(t[i])) return std::nullopt;
    const int d = t[i] - '0';
    if (v < (std::numeric_limits<std::int64_t>::min() + d) / 10) return std::nullopt;
    v = v * 10 - d;
  }
  if (!negative) {
    if (v == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
    v = -v;
  }
  return v;
}

// For a decimal text that from_chars found out of range: does its magnitude
// lie above 1 (overflow) or below (underflow)?
bool decimal_overflows(std::string_view t) noexcept {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  long long position = 0;  // decimal exponent of the first significant digit
  bool seen_point = false, seen_nonzero = false;
  long long int_digits = 0, leading_fraction_zeros = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '.') {
      seen_point = true;
    } else if (is_digit(c)) {
      if (!seen_point) {
        if (c != '0' || seen_nonzero) ++int_digits;
      } else if (!seen_nonzero && c == '0' && int_digits == 0) {
        ++leading_fraction_zeros;
      }
      if (c != '0') seen_nonzero = true;
    } else {
      break;
    }
  }
  position = int_digits > 0 ? int_digits : -leading_fraction_zeros;
  long long exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    for (; i < t.size() && is_digit(t[i]); ++i)
      if (exponent < 1000000000) exponent = exponent * 10 + (t[i] - '0');
    if (neg) exponent = -exponent;
  }
  return position + exponent > 0;
}

// A correctly rounded decimal conversion of the whole text: digits with an
// optional point and exponent, or inf, infinity and nan in any case, after an
// optional sign. Overflow gives an infinity, underflow a zero.
std::optional<double> parse_double(std::string_view t) noexcept {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty() || t[0] == '+') return std::nullopt;
  double v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ptr != t.data() + t.size()) return std::nullopt;
  if (r.ec == std::errc::result_out_of_range) {
    const bool negative = t[0] == '-';
    if (decimal_overflows(t))
      return negative ? -std::numeric_limits<double>::infinity()
                      : std::numeric_limits<double>::infinity();
    return negative ? -0.0 : 0.0;
  }
  if (r.ec != std::errc()) return std::nullopt;
  return v;
}

class Parser {
 public:
  explicit Parser(Lexer& lx) : lx_(lx), d_(lx.data()), n_(lx.data().size()) {}

  Expected<Object, CosError> parse(std::uint32_t depth);

 private:
  CosError error(std::string message, std::size_t offset) const {
    return CosError::syntax(std::move(message), offset);
  }
  std::size_t pos() const noexcept { return lx_.position(); }
  void set_pos(std::size_t p) noexcept { lx_.set_position(p); }
  int byte_at(std::size_t p) const noexcept { return p < n_ ? d_[p] : -1; }
  std::string_view view(std::size_t begin, std::size_t end) const noexcept {
    return {reinterpret_cast<const char*>(d_.data()) + begin, end - begin};
  }

  Expected<Object, CosError> parse_keyword();
  Expected<Object, CosError> parse_number();
  Object reference_lookahead(std::int64_t number);
  Expected<Object, CosError> parse_literal_string();
  Expected<Object, CosError> parse_hex_string();
  std::string_view read_name(std::string& scratch);
  Expected<Object, CosError> parse_array(std::uint32_t depth);
  Expected<Object, CosError> parse_dictionary(std::uint32_t depth);

  Lexer& lx_;
  ByteSpan d_;
  std::size_t n_;
};

Expected<Object, CosError> Parser::parse(std::uint32_t depth) {
  const std::size_t entry = pos();
  if (depth > kMaxParseDepth) return make_unexpected(error("nesting too deep", entry));
  if (lx_.count_object() > kMaxParsedObjects)
    return make_unexpected(error("object too large", entry));
  lx_.skip_whitespace();
  if (lx_.at_end()) return make_unexpected(error("unexpected end of data", std::max(pos(), n_)));
  const int c = d_[pos()];
  switch (c) {
    case '(':
      set_pos(pos() + 1);
      return parse_literal_string();
    case '<':
      if (byte_at(pos() + 1) == '<') {
        set_pos(pos() + 2);
        return parse_dictionary(depth);
      }
      set_pos(pos() + 1);
      return parse_hex_string();
    case '/': {
      set_pos(pos() + 1);
      std::string scratch;
      return Object::new_name(read_name(scratch));
    }
    case '[':
      set_pos(pos() + 1);
      return parse_array(depth);
    default:
      if (is_digit(c) || c == '+' || c == '-' || c == '.') return parse_number();
      return parse_keyword();
  }
}

Expected<Object, CosError> Parser::parse_keyword() {
  const std::size_t start = pos();
  const std::string_view token = lx_.next_token();
  if (token.empty()) {
    // A delimiter that starts no object: ) > ] { }
    static constexpr char kHex[] = "0123456789abcdef";
    const int b = d_[start];
    set_pos(start + 1);
    std::string msg = "unexpected byte 0x";
    msg += kHex[b >> 4];
    msg += kHex[b & 15];
    return make_unexpected(error(std::move(msg), start));
  }
  if (token == "true") return Object(true);
  if (token == "false") return Object(false);
  if (token == "null") return Object();
  return make_unexpected(error("unexpected keyword " + detail::lossy_utf8(token), start));
}

Expected<Object, CosError> Parser::parse_number() {
  const std::size_t start = pos();
  const std::string_view token = lx_.next_token();

  // The common case first: plain digits that fit comfortably.
  if (token.size() <= 18) {
    bool digits = true;
    std::int64_t v = 0;
    for (char ch : token) {
      if (!is_digit(ch)) {
        digits = false;
        break;
      }
      v = v * 10 + (ch - '0');
    }
    if (digits && !token.empty()) return reference_lookahead(v);
  }

  for (unsigned char ch : token) {
    if (ch >= 0x80) {
      if (!detail::is_valid_utf8(token)) return make_unexpected(error("bad number", pos()));
      break;
    }
  }
  std::string_view t = token;
  while (!t.empty() && t.front() == '+') t.remove_prefix(1);

  if (t.find('.') != std::string_view::npos) {
    // Reals never fail: sloppy writers double their signs and trail garbage,
    // and readers have always taken the longest number-like beginning.
    std::string text;
    text.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '-' && i + 1 < t.size() && t[i + 1] == '-') {
        text += '-';
        ++i;
      } else {
        text += t[i];
      }
    }
    std::size_t i = 0;
    bool any_digit = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && is_digit(text[i])) ++i, any_digit = true;
    if (i < text.size() && text[i] == '.') {
      ++i;
      while (i < text.size() && is_digit(text[i])) ++i, any_digit = true;
    }
    if (any_digit && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
      std::size_t j = i + 1;
      if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
      if (j < text.size() && is_digit(text[j])) {
        while (j < text.size() && is_digit(text[j])) ++j;
        i = j;
      }
    }
    if (!any_digit) return Object(0.0);
    return Object(parse_double(std::string_view(text).substr(0, i)).value_or(0.0));
  }

  std::string_view it = t;
  if (it.size() >= 2 && it[0] == '-' && it[1] == '-') it.remove_prefix(1);
  if (auto v = parse_int64(it)) {
    if (*v >= 0) return reference_lookahead(*v);
    return Object(*v);
  }
  if (auto r = parse_double(it)) return Object(*r);
  return make_unexpected(error("bad number " + std::string(token), start));
}

// After a non-negative integer N: "N G R" is a reference. Every failing case
// goes back to just after N, so the next call reads what follows.
Object Parser::reference_lookahead(std::int64_t number) {
  const std::size_t after_number = pos();
  lx_.skip_whitespace();
  if (lx_.at_end() || !is_digit(d_[pos()])) {
    set_pos(after_number);
    return Object(number);
  }
  const std::string_view gen_token = lx_.next_token();
  std::uint64_t gen = 0;
  bool fits = gen_token.size() <= 10;
  for (char ch : gen_token) {
    if (!is_digit(ch)) {
      set_pos(after_number);
      return Object(number);
    }
    if (fits) gen = gen * 10 + static_cast<std::uint64_t>(ch - '0');
  }
  // The keyword R, read here rather than through match_keyword: page trees
  // and object tables are mostly references, and this runs for each.
  lx_.skip_whitespace();
  const std::size_t r = pos();
  if (r >= n_ || d_[r] != 'R' || (r + 1 < n_ && is_regular(d_[r + 1]))) {
    set_pos(after_number);
    return Object(number);
  }
  set_pos(r + 1);
  // A generation that is not an unsigned 32-bit number reads as 0; one above
  // 65535 is clamped.
  if (!fits || gen > 0xFFFFFFFFull) gen = 0;
  if (gen > 0xFFFF) gen = 0xFFFF;
  if (static_cast<std::uint64_t>(number) > 0xFFFFFFFFull) {
    set_pos(after_number);
    return Object(number);
  }
  return Object(ObjectId{static_cast<std::uint32_t>(number), static_cast<std::uint16_t>(gen)});
}

Expected<Object, CosError> Parser::parse_literal_string() {
  std::string out;
  std::size_t p = pos();
  int depth = 1;
  while (p < n_) {
    // Copy the run of bytes that need no attention in one go.
    std::size_t run = p;
    while (run < n_) {
      const std::uint8_t c = d_[run];
      if (c == '(' || c == ')' || c == '\\' || c == '\r') break;
      ++run;
    }
    if (run > p) {
      out.append(view(p, run));
      p = run;
      if (p >= n_) break;
    }
    const std::uint8_t c = d_[p];
    if (c == '(') {
      ++depth;
      out += '(';
      ++p;
    } else if (c == ')') {
      if (--depth == 0) {
        set_pos(p + 1);
        return Object(PdfString{std::move(out), false});
      }
      out += ')';
      ++p;
    } else if (c == '\r') {
      out += '\n';
      ++p;
      if (p < n_ && d_[p] == '\n') ++p;
    } else {  // backslash
      ++p;
      if (p >= n_) break;
      const std::uint8_t e = d_[p];
      switch (e) {
        case 'n': out += '\n'; ++p; break;
        case 'r': out += '\r'; ++p; break;
        case 't': out += '\t'; ++p; break;
        case 'b': out += '\b'; ++p; break;
        case 'f': out += '\f'; ++p; break;
        case '\n': ++p; break;
        case '\r':
          ++p;
          if (p < n_ && d_[p] == '\n') ++p;
          break;
        default:
          if (e >= '0' && e <= '7') {
            unsigned v = 0;
            for (int k = 0; k < 3 && p < n_ && d_[p] >= '0' && d_[p] <= '7'; ++k, ++p)
              v = v * 8 + (d_[p] - '0');
            out += static_cast<char>(v & 0xFF);
          } else {
            out += static_cast<char>(e);
            ++p;
          }
      }
    }
  }
  set_pos(n_);
  return make_unexpected(error("unterminated string", n_));
}

Expected<Object, CosError> Parser::parse_hex_string() {
  std::string out;
  std::size_t p = pos();
  int high = -1;
  while (p < n_) {
    const std::uint8_t c = d_[p++];
    if (c == '>') {
      if (high >= 0) out += static_cast<char>(high << 4);
      set_pos(p);
      return Object(PdfString{std::move(out), true});
    }
    if (is_whitespace(c)) continue;
    const int v = hex_value(c);
    if (v < 0) {
      set_pos(p);
      return make_unexpected(error("invalid hex digit", p));
    }
    if (high < 0) {
      high = v;
    } else {
      out += static_cast<char>((high << 4) | v);
      high = -1;
    }
  }
  set_pos(n_);
  return make_unexpected(error("unterminated hex string", n_));
}

// The bytes after a solidus. Without #-escapes the result is a view of the
// input; with them it is decoded into `scratch`.
std::string_view Parser::read_name(std::string& scratch) {
  const std::size_t begin = pos();
  std::size_t p = begin;
  bool escaped = false;
  while (p < n_ && is_regular(d_[p])) {
    escaped |= d_[p] == '#';
    ++p;
  }
  set_pos(p);
  if (!escaped) return view(begin, p);
  scratch.clear();
  for (std::size_t i = begin; i < p; ++i) {
    // Both escape digits are regular bytes, so they lie inside the run.
    if (d_[i] == '#' && i + 2 < p) {
      const int hi = hex_value(d_[i + 1]);
      const int lo = hex_value(d_[i + 2]);
      if (hi >= 0 && lo >= 0) {
        scratch += static_cast<char>((hi << 4) | lo);
        i += 2;
        continue;
      }
    }
    scratch += static_cast<char>(d_[i]);
  }
  return scratch;
}

Expected<Object, CosError> Parser::parse_array(std::uint32_t depth) {
  Array items;
  items.reserve(4);
  for (;;) {
    lx_.skip_whitespace();
    if (lx_.at_end()) {
      set_pos(std::max(pos(), n_));
      return make_unexpected(error("unterminated array", n_));
    }
    if (d_[pos()] == ']') {
      set_pos(pos() + 1);
      return Object(std::move(items));
    }
    const std::size_t before = pos();
    auto item = parse(depth + 1);
    if (item) {
      items.push_back(std::move(*item));
      continue;
    }
    if (lx_.object_count() > kMaxParsedObjects || pos() > before) return make_unexpected(std::move(item.error()));
    // Only the nesting limit fails without reading: step over one byte, so an
    // array at the limit comes out empty instead of failing.
    set_pos(before + 1);
  }
}

Expected<Object, CosError> Parser::parse_dictionary(std::uint32_t depth) {
  Dictionary dict;
  dict.reserve(4);
  std::string scratch;
  for (;;) {
    lx_.skip_whitespace();
    if (lx_.at_end()) {
      set_pos(std::max(pos(), n_));
      return make_unexpected(error("unterminated dictionary", n_));
    }
    const int c = d_[pos()];
    if (c == '>' && byte_at(pos() + 1) == '>') {
      set_pos(pos() + 2);
      return Object(std::move(dict));
    }
    if (c == '/') {
      set_pos(pos() + 1);
      const std::string_view key = read_name(scratch);
      lx_.skip_whitespace();
      if (byte_at(pos()) == '>' && byte_at(pos() + 1) == '>') {
        dict.set(key, Object());  // a key without a value
        continue;
      }
      auto value = parse(depth + 1);
      if (!value) return make_unexpected(std::move(value.error()));
      dict.set(key, std::move(*value));
      continue;
    }
    // A stray object where a key belongs is read and dropped.
    const std::size_t before = pos();
    (void)parse(depth + 1);
    if (lx_.object_count() > kMaxParsedObjects)
      return make_unexpected(error("object too large", pos()));
    if (pos() == before) set_pos(before + 1);
  }
}

}  // namespace

Expected<Object, CosError> parse_object(Lexer& lexer, std::uint32_t depth) {
  Parser parser(lexer);
  return parser.parse(depth);
}

Expected<Object, CosError> parse_object(ByteSpan data) {
  Lexer lexer(data);
  return parse_object(lexer, 0);
}

}  // namespace pdfdrell::cos
