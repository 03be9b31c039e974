#include "engine/render/inspect/link_target.h"

#include <cmath>

#include "engine/render/inspect/text.h"

namespace pdfdrell::render {

std::vector<Quad> link_quads(const std::vector<std::optional<float>>& numbers, const Rect& rect) {
  std::vector<Quad> quads;
  const std::size_t count = numbers.size();
  if (count == 0 || count % 8 != 0 || count > kMaxLinkQuadNumbers) return quads;
  const double left = static_cast<double>(rect[0]) - 0.01, right = static_cast<double>(rect[2]) + 0.01;
  const double bottom = static_cast<double>(rect[1]) - 0.01, top = static_cast<double>(rect[3]) + 0.01;
  for (std::size_t i = 0; i < count; ++i) {
    if (!numbers[i] || !std::isfinite(*numbers[i])) return {};
    const double v = *numbers[i];
    const bool inside = i % 2 == 0 ? (v >= left && v <= right) : (v >= bottom && v <= top);
    if (!inside) return {};
  }
  quads.reserve(count / 8);
  for (std::size_t i = 0; i < count; i += 8) {
    Quad q;
    for (std::size_t k = 0; k < 8; ++k) q[k] = *numbers[i + k];
    quads.push_back(q);
  }
  return quads;
}

namespace {

constexpr std::size_t kMaxBaseBytes = 8192;

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool starts_with_scheme(std::string_view s) {
  if (s.empty() || !is_alpha(s[0])) return false;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == ':') return true;
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

// A control character (0-31, 127-159) or white space beyond ASCII.
bool has_forbidden_character(std::string_view s) {
  const std::string text = lossy_utf8(s);
  for (std::size_t pos = 0; pos < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[pos]);
    char32_t c;
    std::size_t len;
    if (b < 0x80) {
      c = b, len = 1;
    } else if (b < 0xE0) {
      c = ((b & 0x1F) << 6) | (text[pos + 1] & 0x3F), len = 2;
    } else if (b < 0xF0) {
      c = ((b & 0x0F) << 12) | ((text[pos + 1] & 0x3F) << 6) | (text[pos + 2] & 0x3F), len = 3;
    } else {
      c = ((b & 0x07) << 18) | ((text[pos + 1] & 0x3F) << 12) | ((text[pos + 2] & 0x3F) << 6) |
          (text[pos + 3] & 0x3F),
      len = 4;
    }
    if (c <= 31 || (c >= 127 && c <= 159)) return true;
    if (c >= 0x80 && is_unicode_white_space(c)) return true;
    pos += len;
  }
  return false;
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

struct Parts {
  std::string scheme;     // lower case
  std::string authority;  // user information, host (lower case) and port
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

// Splits off "#fragment" and "?query" from the end of `rest`.
void split_tail(std::string& rest, Parts& parts) {
  if (auto hash = rest.find('#'); hash != std::string::npos) {
    parts.fragment = rest.substr(hash + 1);
    rest.resize(hash);
  }
  if (auto question = rest.find('?'); question != std::string::npos) {
    parts.query = rest.substr(question + 1);
    rest.resize(question);
  }
}

std::optional<std::string> normalised_authority(std::string_view authority) {
  const std::size_t at = authority.rfind('@');
  const std::string_view user = at == std::string_view::npos ? std::string_view() : authority.substr(0, at + 1);
  std::string_view host_port = at == std::string_view::npos ? authority : authority.substr(at + 1);
  std::string_view host = host_port;
  std::string_view port;
  if (auto colon = host_port.rfind(':'); colon != std::string_view::npos && host_port.find(']', colon) == std::string_view::npos) {
    host = host_port.substr(0, colon);
    port = host_port.substr(colon + 1);
    for (char c : port) {
      if (!is_digit(c)) return std::nullopt;
    }
  }
  if (host.empty()) return std::nullopt;
  std::string out(user);
  out += lower_ascii(host);
  if (!port.empty()) out.append(":").append(port);
  return out;
}

std::optional<Parts> parse_base(std::string_view base) {
  const std::size_t sep = base.find("://");
  if (sep == std::string_view::npos) return std::nullopt;
  Parts parts;
  parts.scheme = lower_ascii(base.substr(0, sep));
  if (parts.scheme != "http" && parts.scheme != "https") return std::nullopt;
  std::string rest(base.substr(sep + 3));
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  split_tail(rest, parts);
  const std::size_t slash = rest.find('/');
  auto authority = normalised_authority(std::string_view(rest).substr(0, slash));
  if (!authority) return std::nullopt;
  parts.authority = std::move(*authority);
  parts.path = slash == std::string::npos ? "/" : rest.substr(slash);
  return parts;
}

std::string remove_dot_segments(std::string_view path) {
  std::vector<std::string_view> segments;
  std::size_t pos = 1;  // paths here start with "/"
  bool trailing = false;
  while (pos <= path.size()) {
    std::size_t next = path.find('/', pos);
    if (next == std::string_view::npos) next = path.size();
    const std::string_view segment = path.substr(pos, next - pos);
    trailing = false;
    if (segment == ".") {
      trailing = true;
    } else if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
      trailing = true;
    } else {
      segments.push_back(segment);
    }
    pos = next + 1;
  }
  std::string out;
  for (std::string_view s : segments) out.append("/").append(s);
  if (trailing || out.empty()) out.push_back('/');
  return out;
}

// Spaces and the characters a URL may not hold literally, percent-encoded.
std::string encode(std::string_view s) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == ' ' || c == '"' || c == '<' || c == '>' || c == '`' || c >= 0x80) {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> resolve_link_uri(std::optional<std::string_view> base_in, std::string_view uri_in) {
  if (!base_in) return std::nullopt;
  const std::string_view base = trim_white_space(*base_in);
  const std::string_view uri = trim_white_space(uri_in);
  if (base.size() > kMaxBaseBytes || uri.empty() || starts_with_scheme(uri)) return std::nullopt;
  if (has_forbidden_character(base) || has_forbidden_character(uri)) return std::nullopt;
  const std::size_t sep = base.find("://");
  if (sep == std::string_view::npos) return std::nullopt;
  if (sep + 3 < base.size() && (base[sep + 3] == '/' || base[sep + 3] == '\\')) return std::nullopt;
  auto parsed = parse_base(base);
  if (!parsed) return std::nullopt;
  const Parts& b = *parsed;

  std::string reference(uri);
  for (char& c : reference) {
    if (c == '\\') c = '/';
  }
  Parts r;
  r.scheme = b.scheme;
  split_tail(reference, r);
  if (reference.starts_with("//")) {
    const std::string_view rest = std::string_view(reference).substr(2);
    const std::size_t slash = rest.find('/');
    auto authority = normalised_authority(rest.substr(0, slash));
    if (!authority) return std::nullopt;
    r.authority = std::move(*authority);
    r.path = remove_dot_segments(slash == std::string_view::npos ? "/" : rest.substr(slash));
  } else {
    r.authority = b.authority;
    if (reference.empty()) {
      r.path = b.path;
      if (!r.query) r.query = b.query;
    } else if (reference.front() == '/') {
      r.path = remove_dot_segments(reference);
    } else {
      const std::size_t last = b.path.rfind('/');
      r.path = remove_dot_segments(b.path.substr(0, last + 1) + reference);
    }
  }
  if (r.scheme != b.scheme || r.authority != b.authority) return std::nullopt;
  std::string out = r.scheme + "://" + r.authority + encode(r.path);
  if (r.query) out.append("?").append(encode(*r.query));
  if (r.fragment) out.append("#").append(encode(*r.fragment));
  return out;
}

}  // namespace pdfdrell::render
