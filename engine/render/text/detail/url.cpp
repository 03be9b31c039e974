#include "engine/render/text/detail/url.h"

#include <unicode/uidna.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "engine/render/text/detail/unicode.h"

namespace pdfdrell::render::text_detail {
namespace {

constexpr std::uint32_t kEof = 0xFFFFFFFF;

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool is_special(std::string_view scheme) { return default_port(scheme).has_value(); }

bool is_alpha(char32_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_hex(char32_t c) { return is_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
int hex_value(char32_t c) { return is_digit(c) ? static_cast<int>(c - '0') : static_cast<int>((c | 0x20) - 'a' + 10); }

enum class EncodeSet { Fragment, SpecialQuery, Path, Userinfo };

bool in_set(char32_t c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E) return true;  // C0 controls and beyond ASCII
  const auto any_of = [c](std::string_view chars) { return chars.find(static_cast<char>(c)) != std::string_view::npos; };
  if (set == EncodeSet::Fragment) return any_of(" \"<>`");
  if (any_of(" \"#<>")) return true;  // the query set
  if (set == EncodeSet::SpecialQuery) return c == '\'';
  if (any_of("?^`{}")) return true;  // the path set
  if (set == EncodeSet::Path) return false;
  return any_of("/:;=@[\\]|");
}

void append_encoded(std::string& out, char32_t c, EncodeSet set) {
  if (!in_set(c, set)) {
    out += static_cast<char>(c);
    return;
  }
  std::string bytes;
  append_utf8(bytes, c);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (const unsigned char b : bytes) {
    out += '%';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
}

std::string percent_decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && is_hex(static_cast<unsigned char>(s[i + 1])) &&
        is_hex(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(hex_value(static_cast<unsigned char>(s[i + 1])) * 16 +
                               hex_value(static_cast<unsigned char>(s[i + 2])));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// UTF-8 decoding with replacement, a leading byte-order mark dropped.
std::string utf8_clean(std::string_view s) {
  if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  std::string out;
  for_each_char(s, [&](char32_t c) { append_utf8(out, c); });
  return out;
}

std::optional<std::uint64_t> ipv4_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int radix = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    radix = 16;
    s.remove_prefix(2);
  } else if (s.size() >= 2 && s[0] == '0') {
    radix = 8;
    s.remove_prefix(1);
  }
  if (s.empty()) return 0;
  std::uint64_t v = 0;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    int d;
    if (radix == 16 && is_hex(c)) {
      d = hex_value(c);
    } else if (is_digit(c) && c - '0' < radix) {
      d = c - '0';
    } else {
      return std::nullopt;
    }
    v = v > (UINT64_MAX >> 5) ? UINT64_MAX : v * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
  }
  return v;
}

std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = s.find('.', start);
    parts.push_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

bool ends_in_a_number(std::string_view s) {
  std::vector<std::string_view> parts = split_dots(s);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty() && std::all_of(last.begin(), last.end(), [](char c) { return is_digit(static_cast<unsigned char>(c)); }))
    return true;
  return ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view s) {
  std::vector<std::string_view> parts = split_dots(s);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (const std::string_view p : parts) {
    const auto n = ipv4_number(p);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return std::nullopt;
  const std::size_t n = numbers.size();
  if (numbers.back() >= (std::uint64_t{1} << (8 * (5 - n)))) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < n; ++i) address += numbers[i] << (8 * (3 - i));
  std::string out;
  for (int k = 3; k >= 0; --k) {
    out += std::to_string((address >> (8 * k)) & 0xFF);
    if (k) out += '.';
  }
  return out;
}

std::optional<std::string> parse_ipv6(std::u32string_view in) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  const auto at = [&](std::size_t i) -> char32_t { return i < in.size() ? in[i] : kEof; };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (at(p) != kEof) {
    if (piece == 8) return std::nullopt;
    if (at(p) == ':') {
      if (compress) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    std::uint32_t value = 0;
    std::size_t length = 0;
    while (length < 4 && at(p) != kEof && is_hex(at(p))) {
      value = value * 16 + static_cast<std::uint32_t>(hex_value(at(p)));
      ++p, ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return std::nullopt;
      p -= length;
      if (piece > 6) return std::nullopt;
      int seen = 0;
      while (at(p) != kEof) {
        std::optional<std::uint32_t> v4;
        if (seen > 0) {
          if (at(p) == '.' && seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (at(p) == kEof || !is_digit(at(p))) return std::nullopt;
        while (at(p) != kEof && is_digit(at(p))) {
          const std::uint32_t d = at(p) - '0';
          if (!v4) {
            v4 = d;
          } else if (*v4 == 0) {
            return std::nullopt;
          } else {
            v4 = *v4 * 10 + d;
          }
          if (*v4 > 255) return std::nullopt;
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *v4);
        ++seen;
        if (seen == 2 || seen == 4) ++piece;
      }
      if (seen != 4) return std::nullopt;
      break;
    }
    if (at(p) == ':') {
      ++p;
      if (at(p) == kEof) return std::nullopt;
    } else if (at(p) != kEof) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece, --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  // The first longest run of two or more zero pieces is written "::".
  std::optional<std::size_t> best;
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) best = i, best_length = j - i;
    i = j == i ? i + 1 : j;
  }
  std::string out = "[";
  bool ignore0 = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (best && *best == i) {
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    char buf[8];
    const auto r = std::to_chars(buf, buf + sizeof buf, address[i], 16);
    out.append(buf, r.ptr);
    if (i != 7) out += ':';
  }
  return out + "]";
}

bool forbidden_host(char32_t c) {
  switch (c) {
    case 0: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<':
    case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

bool forbidden_domain(char32_t c) { return forbidden_host(c) || c < 0x20 || c == '%' || c == 0x7F; }

std::optional<std::string> domain_to_ascii(const std::string& domain) {
  bool ascii = true;
  for (const char c : domain) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  std::string out;
  bool punycode = false;
  for (const std::string_view label : split_dots(domain))
    punycode = punycode || (label.size() >= 4 && (label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n' &&
                            label[2] == '-' && label[3] == '-');
  if (ascii && !punycode) {
    for (const char c : domain) out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  } else {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* idna = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII,
                                  &status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string buffer(domain.size() * 4 + 64, '\0');
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t n = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                                             buffer.data(), static_cast<int32_t>(buffer.size()), &info, &status);
    uidna_close(idna);
    // Hyphen positions and DNS lengths are not checked by the standard.
    const std::uint32_t ignored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                  UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                  UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
    if (U_FAILURE(status) || (info.errors & ~ignored) != 0 || n < 0 || n > static_cast<int32_t>(buffer.size()))
      return std::nullopt;
    out.assign(buffer.data(), static_cast<std::size_t>(n));
  }
  if (out.empty()) return std::nullopt;
  for (const char c : out)
    if (forbidden_domain(static_cast<unsigned char>(c))) return std::nullopt;
  return out;
}

std::optional<std::string> parse_host(std::u32string_view input) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']') return std::nullopt;
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  std::string raw;
  for (const char32_t c : input) append_utf8(raw, c);
  const auto ascii = domain_to_ascii(utf8_clean(percent_decode(raw)));
  if (!ascii) return std::nullopt;
  if (ends_in_a_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

bool single_dot(std::u32string_view s) {
  return s == U"." || s == U"%2e" || s == U"%2E";
}

bool double_dot(std::u32string_view s) {
  return s == U".." || s == U".%2e" || s == U".%2E" || s == U"%2e." || s == U"%2E." || s == U"%2e%2e" ||
         s == U"%2E%2E" || s == U"%2e%2E" || s == U"%2E%2e";
}

enum class State {
  SchemeStart, Scheme, NoScheme, SpecialRelativeOrAuthority, SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes, Relative, RelativeSlash, Authority, Host, Port, PathStart, Path,
  Query, Fragment,
};

}  // namespace

std::string Url::serialize() const {
  std::string out = scheme + ":";
  if (host) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += "@";
    }
    out += *host;
    if (port) out += ":" + std::to_string(*port);
  }
  for (const std::string& segment : path) out += "/" + segment;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::optional<Url> parse_url(std::string_view text, const Url* base) {
  // Leading and trailing C0 controls and spaces go, and so do tabs and newlines.
  std::u32string input;
  for_each_char(text, [&](char32_t c) {
    if (c != '\t' && c != '\n' && c != '\r') input += c;
  });
  while (!input.empty() && input.front() <= 0x20) input.erase(input.begin());
  while (!input.empty() && input.back() <= 0x20) input.pop_back();

  Url url;
  State state = State::SchemeStart;
  std::u32string buffer;
  bool at_sign = false, inside_brackets = false, password_token = false;
  const auto shorten = [&] {
    if (!url.path.empty()) url.path.pop_back();
  };
  // The standard's pointer: a step may move it back (unsigned wrap-around
  // included) so that the next step sees the same character again.
  for (std::size_t p = 0;; ++p) {
    const char32_t c = p < input.size() ? input[p] : kEof;
    const auto remaining_starts = [&](char32_t x) { return p + 1 < input.size() && input[p + 1] == x; };
    const bool slashish = c == '/' || c == '\\';  // every scheme handled here is special
    switch (state) {
      case State::SchemeStart:
        if (c != kEof && is_alpha(c)) {
          buffer += static_cast<char32_t>(c | 0x20);
          state = State::Scheme;
        } else {
          state = State::NoScheme;
          --p;
        }
        break;
      case State::Scheme:
        if (c != kEof && (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.')) {
          buffer += static_cast<char32_t>(is_alpha(c) ? c | 0x20 : c);
        } else if (c == ':') {
          for (const char32_t b : buffer) url.scheme += static_cast<char>(b);
          buffer.clear();
          if (!is_special(url.scheme)) return std::nullopt;
          state = base && base->scheme == url.scheme ? State::SpecialRelativeOrAuthority
                                                     : State::SpecialAuthoritySlashes;
        } else {
          buffer.clear();
          state = State::NoScheme;
          p = static_cast<std::size_t>(-1);
        }
        break;
      case State::NoScheme:
        if (!base) return std::nullopt;
        if (!is_special(base->scheme)) return std::nullopt;
        state = State::Relative;
        --p;
        break;
      case State::SpecialRelativeOrAuthority:
        if (c == '/' && remaining_starts('/')) {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++p;
        } else {
          state = State::Relative;
          --p;
        }
        break;
      case State::SpecialAuthoritySlashes:
        state = State::SpecialAuthorityIgnoreSlashes;
        if (c == '/' && remaining_starts('/')) {
          ++p;
        } else {
          --p;
        }
        break;
      case State::SpecialAuthorityIgnoreSlashes:
        if (!slashish) {
          state = State::Authority;
          --p;
        }
        break;
      case State::Relative:
        url.scheme = base->scheme;
        if (slashish) {
          state = State::RelativeSlash;
        } else {
          url.username = base->username;
          url.password = base->password;
          url.host = base->host;
          url.port = base->port;
          url.path = base->path;
          url.query = base->query;
          if (c == '?') {
            url.query = "";
            state = State::Query;
          } else if (c == '#') {
            url.fragment = "";
            state = State::Fragment;
          } else if (c != kEof) {
            url.query.reset();
            shorten();
            state = State::Path;
            --p;
          }
        }
        break;
      case State::RelativeSlash:
        if (slashish) {
          state = State::SpecialAuthorityIgnoreSlashes;
        } else {
          url.username = base->username;
          url.password = base->password;
          url.host = base->host;
          url.port = base->port;
          state = State::Path;
          --p;
        }
        break;
      case State::Authority:
        if (c == '@') {
          if (at_sign) buffer.insert(0, U"%40");
          at_sign = true;
          for (const char32_t b : buffer) {
            if (b == ':' && !password_token) {
              password_token = true;
              continue;
            }
            append_encoded(password_token ? url.password : url.username, b, EncodeSet::Userinfo);
          }
          buffer.clear();
        } else if (c == kEof || slashish || c == '?' || c == '#') {
          if (at_sign && buffer.empty()) return std::nullopt;
          p -= buffer.size() + 1;
          buffer.clear();
          state = State::Host;
        } else {
          buffer += c;
        }
        break;
      case State::Host:
        if (c == ':' && !inside_brackets) {
          if (buffer.empty()) return std::nullopt;
          url.host = parse_host(buffer);
          if (!url.host) return std::nullopt;
          buffer.clear();
          state = State::Port;
        } else if (c == kEof || slashish || c == '?' || c == '#') {
          --p;
          if (buffer.empty()) return std::nullopt;
          url.host = parse_host(buffer);
          if (!url.host) return std::nullopt;
          buffer.clear();
          state = State::PathStart;
        } else {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer += c;
        }
        break;
      case State::Port:
        if (c != kEof && is_digit(c)) {
          buffer += c;
        } else if (c == kEof || slashish || c == '?' || c == '#') {
          if (!buffer.empty()) {
            std::uint32_t port = 0;
            for (const char32_t d : buffer) {
              port = port * 10 + (d - '0');
              if (port > 65535) return std::nullopt;
            }
            if (default_port(url.scheme) == port) {
              url.port.reset();
            } else {
              url.port = static_cast<std::uint16_t>(port);
            }
            buffer.clear();
          }
          state = State::PathStart;
          --p;
        } else {
          return std::nullopt;
        }
        break;
      case State::PathStart:
        state = State::Path;
        if (!slashish) --p;
        break;
      case State::Path:
        if (c == kEof || slashish || c == '?' || c == '#') {
          if (double_dot(buffer)) {
            shorten();
            if (!slashish) url.path.emplace_back();
          } else if (single_dot(buffer)) {
            if (!slashish) url.path.emplace_back();
          } else {
            std::string segment;
            for (const char32_t b : buffer) append_utf8(segment, b);
            url.path.push_back(std::move(segment));
          }
          buffer.clear();
          if (c == '?') {
            url.query = "";
            state = State::Query;
          } else if (c == '#') {
            url.fragment = "";
            state = State::Fragment;
          }
        } else {
          std::string encoded;
          append_encoded(encoded, c, EncodeSet::Path);
          for (const char b : encoded) buffer += static_cast<unsigned char>(b);
        }
        break;
      case State::Query:
        if (c == '#' || c == kEof) {
          for (const char32_t b : buffer) append_encoded(*url.query, b, EncodeSet::SpecialQuery);
          buffer.clear();
          if (c == '#') {
            url.fragment = "";
            state = State::Fragment;
          }
        } else {
          buffer += c;
        }
        break;
      case State::Fragment:
        if (c != kEof) append_encoded(*url.fragment, c, EncodeSet::Fragment);
        break;
    }
    if (p == input.size()) break;
  }
  return url;
}

}  // namespace pdfdrell::render::text_detail
