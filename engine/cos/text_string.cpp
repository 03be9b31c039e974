#include "engine/cos/text_string.h"

#include "engine/base/pdfdoc_encoding.h"
#include "engine/base/utf8.h"

namespace pdfdrell::cos {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kByteOrderMark = 0xFEFF;

bool has_high_byte(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return true;
  return false;
}

}  // namespace

TextStringChars::TextStringChars(std::string_view bytes) : bytes_(bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
      static_cast<unsigned char>(bytes[1]) == 0xFF) {
    mode_ = Mode::Utf16;
    pos_ = 2;
    bytes_ = bytes.substr(0, bytes.size() & ~std::size_t{1});  // a final odd byte is ignored
  } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    mode_ = Mode::MarkedUtf8;
    pos_ = 3;
  } else if (has_high_byte(bytes) && is_valid_utf8(bytes)) {
    mode_ = Mode::Utf8;
  } else {
    mode_ = Mode::PdfDoc;
  }
}

std::optional<char32_t> TextStringChars::next() {
  switch (mode_) {
    case Mode::Utf16: {
      auto read_unit = [this]() -> std::optional<std::uint16_t> {
        if (pending_unit_) return std::exchange(pending_unit_, std::nullopt);
        if (pos_ + 2 > bytes_.size()) return std::nullopt;
        const auto hi = static_cast<unsigned char>(bytes_[pos_]);
        const auto lo = static_cast<unsigned char>(bytes_[pos_ + 1]);
        pos_ += 2;
        return static_cast<std::uint16_t>((hi << 8) | lo);
      };
      auto unit = read_unit();
      if (!unit) return std::nullopt;
      if (*unit >= 0xDC00 && *unit <= 0xDFFF) return kReplacement;  // a lone low surrogate
      if (*unit < 0xD800 || *unit > 0xDBFF) return *unit;
      auto low = read_unit();
      if (!low) return kReplacement;  // a high surrogate as the last unit
      if (*low < 0xDC00 || *low > 0xDFFF) {
        pending_unit_ = low;  // read again as the start of the next character
        return kReplacement;
      }
      return 0x10000 + ((char32_t{*unit} - 0xD800) << 10) + (char32_t{*low} - 0xDC00);
    }
    case Mode::MarkedUtf8:
    case Mode::Utf8: {
      if (pos_ >= bytes_.size()) return std::nullopt;
      const Utf8Char st = decode_utf8(bytes_, pos_);
      pos_ += st.length;
      return st.code_point;
    }
    case Mode::PdfDoc:
      if (pos_ >= bytes_.size()) return std::nullopt;
      return pdfdoc_char(static_cast<std::uint8_t>(bytes_[pos_++]));
  }
  return std::nullopt;
}

PdfString encode_text_string(std::string_view text) {
  bool plain = true;
  for (unsigned char c : text) {
    if ((c < 0x20 || c > 0x7E) && c != '\t' && c != '\n' && c != '\r') {
      plain = false;
      break;
    }
  }
  if (plain) return PdfString{std::string(text), false};
  std::u16string units;
  units.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) append_utf16(units, next_code_point(text, i));
  std::string out = "\xFE\xFF";
  out.reserve(2 + units.size() * 2);
  for (char16_t u : units) {
    out += static_cast<char>(u >> 8);
    out += static_cast<char>(u & 0xFF);
  }
  return PdfString{std::move(out), false};
}

std::string decode_text_string(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  TextStringChars chars(bytes);
  bool at_start = true;
  while (auto c = chars.next()) {
    if (at_start && *c == kByteOrderMark) continue;
    at_start = false;
    append_utf8(out, *c);
  }
  return out;
}

bool text_string_equals(std::string_view bytes, std::string_view text) {
  TextStringChars chars(bytes);
  bool at_start = true;
  std::size_t i = 0;
  for (;;) {
    auto c = chars.next();
    if (c && at_start && *c == kByteOrderMark) continue;
    at_start = false;
    if (!c) return i == text.size();
    if (i == text.size()) return false;
    const Utf8Char st = decode_utf8(text, i);
    i += st.length;
    if (st.code_point != *c) return false;
  }
}

}  // namespace pdfdrell::cos
