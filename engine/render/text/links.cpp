#include "engine/render/text/detail/float_order.h"
#include "engine/render/text/links.h"

#include <algorithm>
#include <cmath>

#include "engine/render/text/detail/unicode.h"
#include "engine/render/text/detail/url.h"

namespace pdfdrell::render {
namespace {

struct P {
  double x, y;
};

double cross(P a, P b) { return a.x * b.y - a.y * b.x; }
P minus(P a, P b) { return {a.x - b.x, a.y - b.y}; }

std::array<P, 4> corners(const LinkQuad& q) {
  return {{{q.v[0], q.v[1]}, {q.v[2], q.v[3]}, {q.v[4], q.v[5]}, {q.v[6], q.v[7]}}};
}

constexpr int kTriangles[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};

bool is_proper(const LinkQuad& q) {
  const auto c = corners(q);
  const double tolerance = static_cast<double>(0.01f);
  for (const auto& t : kTriangles) {
    const P a = c[t[0]], b = c[t[1]], d = c[t[2]];
    // fmax passes over a NaN side.
    const double longest = text_detail::max_nan(text_detail::max_nan(std::hypot(b.x - a.x, b.y - a.y), std::hypot(d.x - b.x, d.y - b.y)),
                                     std::hypot(a.x - d.x, a.y - d.y));
    if (std::fabs(cross(minus(b, a), minus(d, a))) > tolerance * longest) return true;
  }
  return false;
}

std::string_view trim_white(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    const auto c = text_detail::decode_utf8_at(s, start);
    if (!text_detail::is_white_space(c.cp)) break;
    start += c.size;
  }
  std::size_t end = s.size();
  while (end > start) {
    // Step back over one character.
    std::size_t begin = end - 1;
    while (begin > start && (static_cast<unsigned char>(s[begin]) & 0xC0) == 0x80) --begin;
    const auto c = text_detail::decode_utf8_at(s, begin);
    if (begin + c.size != end || !text_detail::is_white_space(c.cp)) break;
    end = begin;
  }
  return s.substr(start, end - start);
}

bool has_scheme(std::string_view s) {
  const std::size_t colon = s.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(s[0])) || static_cast<unsigned char>(s[0]) >= 0x80) return false;
  return std::all_of(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(colon), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c < 0x80 && (std::isalnum(c) || c == '+' || c == '-' || c == '.');
  });
}

bool has_unsafe_char(std::string_view s) {
  bool bad = false;
  text_detail::for_each_char(s, [&](char32_t c) {
    bad = text_detail::is_control_char(c) || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
          c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
    return !bad;
  });
  return bad;
}

}  // namespace

bool LinkQuad::contains(float xf, float yf) const noexcept {
  if (!std::isfinite(xf) || !std::isfinite(yf)) return false;
  const P p{xf, yf};
  const auto c = corners(*this);
  for (const auto& t : kTriangles) {
    const P a = c[t[0]], b = c[t[1]], d = c[t[2]];
    if (cross(minus(b, a), minus(d, a)) == 0) continue;
    const double d1 = cross(minus(b, a), minus(p, a));
    const double d2 = cross(minus(d, b), minus(p, b));
    const double d3 = cross(minus(a, d), minus(p, d));
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    if (!(negative && positive)) return true;
  }
  return false;
}

std::optional<LinkQuad> next_proper_quad(std::span<const LinkQuad> quads, std::size_t& cursor) {
  while (cursor < quads.size()) {
    const LinkQuad& q = quads[cursor++];
    if (is_proper(q)) return q;
  }
  return std::nullopt;
}

std::vector<LinkQuad> quads_from_quad_points(std::span<const std::optional<float>> numbers,
                                         const std::array<float, 4>& rect) {
  const std::size_t n = numbers.size();
  if (n % 8 != 0 || n < 8 || n > 8192) return {};
  const float x0 = rect[0] - 0.01f, y0 = rect[1] - 0.01f, x1 = rect[2] + 0.01f, y1 = rect[3] + 0.01f;
  for (std::size_t i = 0; i < n; i += 2) {
    const auto& x = numbers[i];
    const auto& y = numbers[i + 1];
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) return {};
    if (!(x0 <= *x && *x <= x1 && y0 <= *y && *y <= y1)) return {};
  }
  std::vector<LinkQuad> all(n / 8);
  for (std::size_t i = 0; i < n; ++i) all[i / 8].v[i % 8] = *numbers[i];
  std::vector<LinkQuad> out;
  std::size_t cursor = 0;
  while (const auto q = next_proper_quad(all, cursor)) out.push_back(*q);
  return out;
}

std::optional<std::string> resolve_link_uri(std::optional<std::string_view> base_text,
                                            std::string_view target_text) {
  const std::string_view target = trim_white(target_text);
  if (!base_text) return std::nullopt;
  const std::string_view base = trim_white(*base_text);
  if (target.empty() || base.size() > 8192) return std::nullopt;
  if (has_scheme(target)) return std::nullopt;
  if (has_unsafe_char(target) || has_unsafe_char(base)) return std::nullopt;
  const std::size_t slashes = base.find("://");
  if (slashes == std::string_view::npos) return std::nullopt;
  if (slashes + 3 < base.size() && (base[slashes + 3] == '/' || base[slashes + 3] == '\\')) return std::nullopt;
  const auto base_url = text_detail::parse_url(base);
  if (!base_url || (base_url->scheme != "http" && base_url->scheme != "https") || !base_url->host)
    return std::nullopt;
  const auto resolved = text_detail::parse_url(target, &*base_url);
  if (!resolved || resolved->scheme != base_url->scheme || !resolved->host) return std::nullopt;
  return resolved->serialize();
}

}  // namespace pdfdrell::render
