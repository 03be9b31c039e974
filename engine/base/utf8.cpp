#include "engine/base/utf8.h"

namespace pdfdrell {
namespace {

std::string lossy(std::string_view bytes, bool bytewise) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Char c = decode_utf8(bytes, i);
    if (c.valid) {
      out.append(bytes.substr(i, c.length));
      i += c.length;
    } else {
      append_utf8(out, kReplacementCharacter);
      i += bytewise ? 1 : c.length;
    }
  }
  return out;
}

template <class Unit>
std::string utf16_units_to_utf8(std::span<const Unit> units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (char32_t{units[i + 1]} - 0xDC00));
      ++i;
    } else {
      append_utf8(out, u);  // a lone surrogate comes out as U+FFFD
    }
  }
  return out;
}

}  // namespace

Utf8Char decode_utf8(std::string_view text, std::size_t pos) noexcept {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t continuation;
  char32_t c;
  // The range of the second byte: the narrower ones leave out overlong
  // forms, surrogates and values above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuation = 1;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuation = 2;
    c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuation = 3;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {kReplacementCharacter, 1, false};
  }
  for (std::size_t i = 1; i <= continuation; ++i) {
    if (pos + i >= text.size()) return {kReplacementCharacter, i, false};
    const auto b = static_cast<unsigned char>(text[pos + i]);
    if (b < low || b > high) return {kReplacementCharacter, i, false};
    c = (c << 6) | (b & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {c, continuation + 1, true};
}

std::optional<Utf8Char> decode_utf8_at(std::string_view text, std::size_t at) noexcept {
  if (at >= text.size()) return std::nullopt;
  const Utf8Char c = decode_utf8(text, at);
  if (!c.valid) return std::nullopt;
  return c;
}

bool is_valid_utf8(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = decode_utf8(text, i);
    if (!c.valid) return false;
    i += c.length;
  }
  return true;
}

void append_utf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementCharacter;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

char32_t next_code_point(std::string_view text, std::size_t& pos) noexcept {
  const Utf8Char c = decode_utf8(text, pos);
  pos += c.length;
  return c.code_point;
}

std::string lossy_utf8(std::string_view bytes) { return lossy(bytes, false); }

char32_t next_code_point_bytewise(std::string_view text, std::size_t& pos) noexcept {
  const Utf8Char c = decode_utf8(text, pos);
  pos += c.valid ? c.length : 1;
  return c.code_point;
}

std::string lossy_utf8_bytewise(std::string_view bytes) { return lossy(bytes, true); }

bool is_utf8_boundary(std::string_view text, std::size_t at) noexcept {
  if (at == 0 || at == text.size()) return true;
  if (at > text.size()) return false;
  return (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

std::size_t append_utf16(std::u16string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementCharacter;
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
    return 1;
  }
  out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
  return 2;
}

std::string utf16_to_utf8(std::u16string_view units) {
  return utf16_units_to_utf8(std::span<const char16_t>(units.data(), units.size()));
}

std::string utf16_to_utf8(std::span<const std::uint16_t> units) {
  return utf16_units_to_utf8(units);
}

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) noexcept {
  std::size_t end = 0;
  while (end < text.size()) {
    const auto c = decode_utf8_at(text, end);
    if (!c || end + c->length > max_bytes) break;
    end += c->length;
  }
  return text.substr(0, end);
}

}  // namespace pdfdrell
