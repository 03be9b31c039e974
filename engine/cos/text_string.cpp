#include "engine/cos/text_string.h"

#include "engine/cos/detail/utf8.h"

namespace pdfdrell::cos {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kByteOrderMark = 0xFEFF;

// PDFDocEncoding where it differs from Latin-1: 0x18..0x1F and 0x80..0xA0.
constexpr char32_t kAccents[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
constexpr char32_t kHigh[33] = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0xFFFD, 0x20AC};

bool has_high_byte(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return true;
  return false;
}

}  // namespace

char32_t pdf_doc_encoding_char(std::uint8_t b) noexcept {
  if (b >= 0x18 && b <= 0x1F) return kAccents[b - 0x18];
  if (b >= 0x80 && b <= 0xA0) return kHigh[b - 0x80];
  return b;
}

TextStringChars::TextStringChars(std::string_view bytes) : bytes_(bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
      static_cast<unsigned char>(bytes[1]) == 0xFF) {
    mode_ = Mode::Utf16;
    pos_ = 2;
    bytes_ = bytes.substr(0, bytes.size() & ~std::size_t{1});  // a final odd byte is ignored
  } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    mode_ = Mode::MarkedUtf8;
    pos_ = 3;
  } else if (has_high_byte(bytes) && detail::is_valid_utf8(bytes)) {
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
      const detail::Utf8Step st = detail::decode_utf8(bytes_, pos_);
      pos_ += st.length;
      return st.code_point;
    }
    case Mode::PdfDoc:
      if (pos_ >= bytes_.size()) return std::nullopt;
      return pdf_doc_encoding_char(static_cast<std::uint8_t>(bytes_[pos_++]));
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
  std::string out = "\xFE\xFF";
  out.reserve(2 + text.size() * 2);
  auto put_unit = [&out](char32_t u) {
    out += static_cast<char>(u >> 8);
    out += static_cast<char>(u & 0xFF);
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const detail::Utf8Step st = detail::decode_utf8(text, i);
    i += st.length;
    const char32_t cp = st.code_point;
    if (cp >= 0x10000) {
      put_unit(0xD800 + ((cp - 0x10000) >> 10));
      put_unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      put_unit(cp);
    }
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
    detail::append_utf8(out, *c);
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
    const detail::Utf8Step st = detail::decode_utf8(text, i);
    i += st.length;
    if (st.code_point != *c) return false;
  }
}

}  // namespace pdfdrell::cos
