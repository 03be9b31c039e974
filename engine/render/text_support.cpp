#include "engine/render/text_support.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pdfdrell::render {
namespace {

// Decodes UTF-8; an invalid sequence gives U+FFFD and moves on one byte.
template <typename F>
void for_each_char(std::string_view s, F&& f) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    char32_t c = 0xFFFD;
    std::size_t n = 1;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      n = 3;
    } else if ((b & 0xF8) == 0xF0) {
      n = 4;
    }
    if (n > 1) {
      if (i + n > s.size()) {
        n = 1;
      } else {
        c = b & (0xFF >> (n + 1));
        for (std::size_t k = 1; k < n; ++k) {
          const auto t = static_cast<unsigned char>(s[i + k]);
          if ((t & 0xC0) != 0x80) {
            c = 0xFFFD;
            n = 1;
            break;
          }
          c = (c << 6) | (t & 0x3F);
        }
      }
    }
    f(c);
    i += n;
  }
}

bool invisible(char32_t c) {
  return c == 0x200B || c == 0x200C || c == 0x200D || c == 0x00AD || c == 0x2060 ||
         c == 0xFEFF || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }

bool numeric(char32_t c) {
  const auto t = u_charType(static_cast<UChar32>(c));
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

bool ascii_letter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool without_spaces(char32_t c) {
  static constexpr std::pair<char32_t, char32_t> kRanges[] = {
      {0x0E00, 0x0FFF},   {0x1000, 0x109F},   {0x1780, 0x17FF},   {0x2E80, 0x2FDF},
      {0x3005, 0x3007},   {0x3031, 0x3035},   {0x303B, 0x303C},   {0x3040, 0x30FF},
      {0x3100, 0x312F},   {0x31A0, 0x31BF},   {0x31F0, 0x31FF},   {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF},   {0xA9E0, 0xA9FF},   {0xAA60, 0xAA7F},   {0xF900, 0xFAFF},
      {0xFF66, 0xFF9F},   {0x1AFF0, 0x1B16F}, {0x20000, 0x3FFFF},
  };
  return std::any_of(std::begin(kRanges), std::end(kRanges),
                     [c](const auto& r) { return c >= r.first && c <= r.second; });
}

bool right_to_left_block(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
         (c >= 0x1E800 && c <= 0x1EFFF);
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

double cross_ok(const Point& a, const Point& b, const Point& c) {
  const double ax = a[0], ay = a[1], bx = b[0], by = b[1], cx = c[0], cy = c[1];
  const double cross = std::fabs((bx - ax) * (cy - ay) - (by - ay) * (cx - ax));
  const double sides[] = {std::hypot(bx - ax, by - ay), std::hypot(cx - ax, cy - ay),
                          std::hypot(cx - bx, cy - by)};
  double longest = 0;
  for (double s : sides) longest = std::fmax(longest, s);
  return cross > static_cast<double>(0.01f) * longest;
}

}  // namespace

int glyph_word_check(const PageText& text, std::size_t reference, std::size_t tested,
                     bool& break_seen) {
  if (reference >= text.lines.size() || tested >= text.lines.size() ||
      text.lines[reference] != text.lines[tested]) {
    break_seen = true;
    return 0;
  }
  if (tested >= text.glyphs.size() || text.glyphs[tested].text.empty()) return 2;
  bool visible = false;
  for_each_char(text.glyphs[tested].text, [&](char32_t c) { visible = visible || !invisible(c); });
  return visible ? 1 : 2;
}

std::string glyph_run_text(const PageText& text, std::span<const std::size_t> indices) {
  std::string out;
  std::optional<std::size_t> previous;
  for (std::size_t i : indices) {
    if (i >= text.glyphs.size()) continue;
    if (previous) {
      const bool flagged = i >= text.space_before.size() || text.space_before[i];
      if (flagged || i != *previous + 1) out += ' ';
    }
    out += text.glyphs[i].text;
    previous = i;
  }
  return out;
}

std::optional<Quad> first_proper_quad(std::span<const Quad> quads) {
  for (const Quad& q : quads) {
    if (cross_ok(q[0], q[1], q[2]) || cross_ok(q[0], q[1], q[3]) || cross_ok(q[0], q[2], q[3]) ||
        cross_ok(q[1], q[2], q[3]))
      return q;
  }
  return std::nullopt;
}

bool is_word_character(char32_t c) {
  if (c >= '0' && c <= '9') return true;
  if (c >= 0xB2 && numeric(c)) return true;
  if (ascii_letter(c)) return true;
  if (c >= 0xAA && alphabetic(c)) return !without_spaces(c);
  return false;
}

int text_direction_kind(std::string_view utf8) {
  bool ltr = false, any = false;
  for_each_char(utf8, [&](char32_t c) {
    if (u_charDirection(static_cast<UChar32>(c)) == U_DIR_NON_SPACING_MARK) return;
    const bool letter = ascii_letter(c) || (c >= 0xAA && alphabetic(c));
    if (letter && !right_to_left_block(c)) ltr = true;
    if (letter || (c >= '0' && c <= '9') || (c >= 0xB2 && numeric(c))) any = true;
  });
  if (ltr) return 0;
  return any ? 1 : 2;
}

std::string normalise_glyph_text(std::string_view utf8) {
  static constexpr std::string_view kLigatures[] = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
  std::string out;
  out.reserve(utf8.size());
  for_each_char(utf8, [&](char32_t c) {
    if (c >= 0xFB00 && c <= 0xFB06) {
      out += kLigatures[c - 0xFB00];
    } else {
      append_utf8(out, c);
    }
  });
  return out;
}

std::string search_form(bool case_sensitive, std::string_view utf8) {
  std::string text = normalise_glyph_text(utf8);
  if (case_sensitive) return text;
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::size_t RunKeyHash::operator()(const RunKey& k) const noexcept {
  std::uint64_t h = k.run * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<std::uint32_t>(k.cell_x) + 0x7F4A7C15ull + (h << 6) + (h >> 2);
  h ^= static_cast<std::uint32_t>(k.cell_y) + 0x9E3779B9ull + (h << 6) + (h >> 2);
  return static_cast<std::size_t>(h);
}

bool is_duplicate_run(const RunGrid& grid, std::span<const LayoutGlyph> glyphs, GlyphRange reference,
                      RunKey cell, std::int32_t dx, std::int32_t dy, std::uint64_t& budget) {
  auto saturate = [](std::int32_t a, std::int32_t b) {
    const std::int64_t v = std::int64_t{a} + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  const RunKey key{cell.run, saturate(cell.cell_x, dx), saturate(cell.cell_y, dy)};
  auto head = grid.first.find(key);
  if (head == grid.first.end()) return false;
  const std::size_t length = reference.end - reference.begin;
  for (std::optional<std::size_t> at = head->second; at && *at < grid.runs.size();
       at = *at < grid.next.size() ? grid.next[*at] : std::nullopt) {
    if (budget == 0) return false;
    --budget;
    const GlyphRange candidate = grid.runs[*at];
    if (candidate.end - candidate.begin != length) continue;
    bool same = true;
    for (std::size_t k = 0; k < length && same; ++k) {
      const std::size_t r = reference.begin + k, c = candidate.begin + k;
      if (r >= glyphs.size() || c >= glyphs.size()) {
        same = false;
        break;
      }
      const LayoutGlyph& a = glyphs[r];
      const LayoutGlyph& b = glyphs[c];
      const float t = 0.2f * std::max(a.box[3] - a.box[1], 0.1f);
      same = a.text == b.text && std::fabs(a.box[0] - b.box[0]) < t &&
             std::fabs(a.box[1] - b.box[1]) < t;
    }
    if (same) return true;
  }
  return false;
}

std::vector<Box> upright_group_boxes(int direction, float w, float h, std::span<const Box> boxes) {
  std::vector<Box> out;
  out.reserve(boxes.size());
  for (const Box& b : boxes) {
    const float x0 = b[0], y0 = b[1], x1 = b[2], y1 = b[3];
    switch (direction) {
      case 1: out.push_back({y0, w - x1, y1, w - x0}); break;
      case 2: out.push_back({w - x1, h - y1, w - x0, h - y0}); break;
      case 3: out.push_back({h - y1, x0, h - y0, x1}); break;
      default: out.push_back(b); break;
    }
  }
  return out;
}

namespace {

struct Frame {
  double e, f;
  double along(double x, double y) const { return x * e + y * f; }
  double across(double x, double y) const { return y * e - x * f; }
};

struct Measured {
  double lead, trail;            // along coordinates of the leading and trailing points
  double across_min, across_max;
};

Measured measure(const Quad& q, const Frame& fr) {
  const double lx = (double{q[0][0]} + q[3][0]) / 2, ly = (double{q[0][1]} + q[3][1]) / 2;
  const double tx = (double{q[1][0]} + q[2][0]) / 2, ty = (double{q[1][1]} + q[2][1]) / 2;
  Measured m{fr.along(lx, ly), fr.along(tx, ty), INFINITY, -INFINITY};
  for (const Point& p : q) {
    const double a = fr.across(p[0], p[1]);
    m.across_min = std::fmin(m.across_min, a);
    m.across_max = std::fmax(m.across_max, a);
  }
  return m;
}

}  // namespace

std::vector<Box> straightened_group_boxes(std::span<const Quad> quads,
                                          std::optional<std::array<double, 2>> common_direction,
                                          std::span<const std::array<double, 2>> own_directions) {
  std::vector<Box> out;
  out.reserve(quads.size());
  if (common_direction) {
    const Frame fr{(*common_direction)[0], (*common_direction)[1]};
    for (const Quad& q : quads) {
      const Measured m = measure(q, fr);
      out.push_back({static_cast<float>(std::fmin(m.lead, m.trail)), static_cast<float>(m.across_min),
                     static_cast<float>(std::fmax(m.lead, m.trail)), static_cast<float>(m.across_max)});
    }
    return out;
  }
  double position = 0, centre = 0;
  std::optional<Measured> previous_own;
  for (std::size_t i = 0; i < quads.size(); ++i) {
    const auto dir = i < own_directions.size() ? own_directions[i] : std::array<double, 2>{1, 0};
    const Measured own = measure(quads[i], Frame{dir[0], dir[1]});
    if (i > 0) {
      // Measured in the previous glyph's frame.
      const auto pdir = i - 1 < own_directions.size() ? own_directions[i - 1] : std::array<double, 2>{1, 0};
      const Measured in_previous = measure(quads[i], Frame{pdir[0], pdir[1]});
      position += std::fmin(in_previous.lead, in_previous.trail) -
                  std::fmin(previous_own->lead, previous_own->trail);
      centre += (in_previous.across_min + in_previous.across_max) / 2 -
                (previous_own->across_min + previous_own->across_max) / 2;
    }
    const double length = std::fabs(own.trail - own.lead);
    const double half = (own.across_max - own.across_min) / 2;
    out.push_back({static_cast<float>(position), static_cast<float>(centre - half),
                   static_cast<float>(position + length), static_cast<float>(centre + half)});
    previous_own = own;
  }
  return out;
}

void append_laid_out_group(PageText& page, std::vector<std::optional<PageGlyph>>& source,
                           std::span<const std::size_t> order,
                           std::span<const std::uint32_t> line_offsets,
                           std::span<const bool> space_before) {
  constexpr std::int32_t kInvalid = std::numeric_limits<std::int32_t>::max();
  std::int32_t first = 0;
  if (!page.lines.empty()) {
    const std::int32_t last = page.lines.back();
    first = last == kInvalid ? kInvalid : last + 1;
  }
  const std::size_t n = std::min({order.size(), line_offsets.size(), space_before.size()});
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = order[k];
    if (i >= source.size() || !source[i]) continue;
    page.glyphs.push_back(std::move(*source[i]));
    source[i].reset();
    const std::int64_t line = std::int64_t{first} + line_offsets[k];
    page.lines.push_back(first == kInvalid || line >= kInvalid ? kInvalid
                                                               : static_cast<std::int32_t>(line));
    page.space_before.push_back(space_before[k]);
  }
}

}  // namespace pdfdrell::render
