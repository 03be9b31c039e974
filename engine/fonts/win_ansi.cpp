#include "engine/fonts/win_ansi.h"

#include "engine/base/utf8.h"

namespace pdfdrell::fonts {

namespace {

struct CodePageChar {
  char32_t character;
  std::uint8_t byte;
};

// The characters that code page 1252 places at 0x80 to 0x9F.
constexpr CodePageChar kCp1252High[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85},
    {0x2020, 0x86}, {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A},
    {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92},
    {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97},
    {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C},
    {0x017E, 0x9E}, {0x0178, 0x9F},
};

}  // namespace

std::optional<std::uint8_t> win_ansi_byte(char32_t c) {
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
  for (const CodePageChar& entry : kCp1252High) {
    if (entry.character == c) return entry.byte;
  }
  return std::nullopt;
}

ByteVector encode_win_ansi(std::string_view text) {
  ByteVector out;
  out.reserve(text.size());
  for_each_code_point_bytewise(text, [&](char32_t c) {
    if (c == U'\t') {
      out.push_back(' ');
    } else {
      out.push_back(win_ansi_byte(c).value_or('?'));
    }
  });
  return out;
}

std::optional<char32_t> first_non_win_ansi_character(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t c = next_code_point_bytewise(text, at);
    if (c == U'\t' || c == U'\n' || c == U'\r') continue;
    if (!win_ansi_byte(c)) return c;
  }
  return std::nullopt;
}

ByteVector write_literal_string(ByteSpan bytes) {
  ByteVector out;
  out.reserve(bytes.size() + 2);
  out.push_back('(');
  for (std::uint8_t b : bytes) {
    switch (b) {
      case '\n':
        out.push_back('\\');
        out.push_back('n');
        break;
      case '\r':
        out.push_back('\\');
        out.push_back('r');
        break;
      case '(':
      case ')':
      case '\\':
        out.push_back('\\');
        out.push_back(b);
        break;
      default:
        out.push_back(b);
    }
  }
  out.push_back(')');
  return out;
}

double standard_font_text_width(StandardFont font, std::string_view text, double size) {
  const auto& row = STANDARD_FONT_WIDTHS[static_cast<std::size_t>(font)];
  std::uint64_t sum = 0;
  for (std::uint8_t b : encode_win_ansi(text)) sum += row[b];
  // Multiply first: size * 2278 / 1000 is the value callers and tests expect.
  return size * static_cast<double>(sum) / 1000.0;
}

double helvetica_text_width(std::string_view text, double size) {
  return standard_font_text_width(StandardFont::Helvetica, text, size);
}

}  // namespace pdfdrell::fonts
