#include "engine/fonts/appearance_text.h"

#include <unicode/uchar.h>

#include "engine/base/utf8.h"
#include "engine/fonts/detail/builtin_face_data.h"
#include "engine/fonts/detail/builtin_faces.h"
#include "engine/fonts/sfnt.h"
#include "engine/fonts/win_ansi.h"

namespace pdfdrell::fonts {

namespace {

// Thai vowels and marks written above or below the consonant before them:
// a line break must not part them from it.
bool is_thai_attached_mark(char32_t c) {
  return c == 0x0E31 || (c >= 0x0E33 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
}

bool has_visible_character(std::string_view line) {
  bool found = false;
  for_each_code_point_bytewise(line, [&](char32_t c) {
    if (!u_isUWhiteSpace(static_cast<UChar32>(c))) found = true;
  });
  return found;
}

std::vector<std::string> split_paragraphs(std::string_view text) {
  std::vector<std::string> paragraphs(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // CR LF is one break
    if (c == '\r' || c == '\n') {
      paragraphs.emplace_back();
    } else {
      paragraphs.back().push_back(c);
    }
  }
  return paragraphs;
}

std::vector<std::string> split_pieces(std::string_view word) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  while (at < word.size()) {
    std::size_t start = at;
    char32_t c = next_code_point_bytewise(word, at);
    std::string_view bytes = word.substr(start, at - start);
    if (is_thai_attached_mark(c) && !pieces.empty()) {
      pieces.back().append(bytes);
    } else {
      pieces.emplace_back(bytes);
    }
  }
  return pieces;
}

struct Wrapper {
  double size;
  double max_width;
  double blank;
  std::vector<std::string>& lines;
  std::string line;
  double width = 0;
  bool has_word = false;

  double measure(std::string_view s) const { return helvetica_text_width(s, size); }

  void add_word(std::string_view word) {
    double w = measure(word);
    if (!has_word) {
      if (w <= max_width) {
        line.append(word);
        width = w;
        has_word = true;
        return;
      }
    } else if (width + blank + w <= max_width) {
      line.push_back(' ');
      line.append(word);
      width += blank + w;
      return;
    }
    if (has_visible_character(line)) lines.push_back(line);
    line.clear();
    width = 0;
    for (const std::string& piece : split_pieces(word)) {
      double pw = measure(piece);
      if (!line.empty() && width + pw > max_width) {
        lines.push_back(line);
        line.clear();
        width = 0;
      }
      line += piece;
      width += pw;
    }
    has_word = !line.empty();
  }
};

struct WideRange {
  char32_t first;
  char32_t last;
};
constexpr WideRange kHalfwidth[] = {{0xFF61, 0xFFDC}, {0xFFE8, 0xFFEE}};
constexpr WideRange kWide[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD},
};

template <std::size_t N>
bool in_ranges(const WideRange (&ranges)[N], char32_t c) {
  for (const WideRange& r : ranges) {
    if (c >= r.first && c <= r.last) return true;
  }
  return false;
}

void put_be(ByteVector& out, std::uint32_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

}  // namespace

std::vector<std::string> wrap_helvetica_lines(std::string_view text, double size,
                                              double max_width) {
  std::vector<std::string> lines;
  Wrapper wrapper{size, max_width, helvetica_text_width(" ", size), lines, {}};
  for (const std::string& paragraph : split_paragraphs(text)) {
    wrapper.line.clear();
    wrapper.width = 0;
    wrapper.has_word = false;
    std::size_t start = 0;
    while (true) {
      std::size_t blank = paragraph.find(' ', start);
      std::string_view word = std::string_view(paragraph).substr(
          start, blank == std::string::npos ? std::string::npos : blank - start);
      wrapper.add_word(word);
      if (blank == std::string::npos) break;
      start = blank + 1;
    }
    lines.push_back(wrapper.line);
  }
  return lines;
}

double estimated_text_width(std::string_view text, double size) {
  const auto& helvetica = STANDARD_FONT_WIDTHS[0];
  double width = 0;
  for_each_code_point_bytewise(text, [&](char32_t c) {
    if (in_ranges(kHalfwidth, c)) {
      width += size / 2;
    } else if (in_ranges(kWide, c)) {
      width += size;
    } else {
      std::uint8_t byte = c == U'\t' ? ' ' : win_ansi_byte(c).value_or('?');
      width += helvetica[byte] * size / 1000;
    }
  });
  return width;
}

double inter_text_width(std::string_view text, double size) {
  const detail::LoadedFace* inter = detail::loaded_builtin_face(detail::kInterFaceNumber);
  if (!inter) return 0;
  auto font = SfntFont::parse(inter->program);
  if (!font) return 0;
  auto charmap = font->charmap();
  if (!charmap) return 0;
  double scale = size / (inter->units_per_em == 0 ? 1.0 : inter->units_per_em);
  double width = 0;
  for_each_code_point_bytewise(text, [&](char32_t c) {
    std::uint32_t glyph = charmap->glyph_of(c);
    if (glyph == 0 && charmap->is_symbol() && c < 0x100) glyph = charmap->glyph_of(0xF000 + c);
    if (glyph == 0) return;
    width += font->advance_width(glyph).value_or(0) * scale;
  });
  return width;
}

std::optional<UnicodeCMapForm> unicode_cmap_form(std::string_view name) {
  if (name.size() < 3 || !name.starts_with("Uni") || !name.ends_with("-H")) return std::nullopt;
  std::size_t at = 0;
  while (at < name.size()) {
    if (!decode_utf8_at(name, at)) return std::nullopt;
    at += decode_utf8_at(name, at)->length;
  }
  std::size_t start = 0;
  while (true) {
    std::size_t dash = name.find('-', start);
    std::string_view piece =
        name.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start);
    if (piece == "UCS2") return UnicodeCMapForm::Ucs2;
    if (piece == "UTF16") return UnicodeCMapForm::Utf16;
    if (piece == "UTF8") return UnicodeCMapForm::Utf8;
    if (piece == "UTF32") return UnicodeCMapForm::Utf32;
    if (dash == std::string_view::npos) return std::nullopt;
    start = dash + 1;
  }
}

ByteVector encode_cmap_text(UnicodeCMapForm form, std::string_view text) {
  ByteVector out;
  for_each_code_point_bytewise(text, [&](char32_t c) {
    if (c == U'\t') c = U' ';
    switch (form) {
      case UnicodeCMapForm::Ucs2:
        put_be(out, c <= 0xFFFF ? c : U'?', 2);
        break;
      case UnicodeCMapForm::Utf16:
        if (c <= 0xFFFF) {
          put_be(out, c, 2);
        } else {
          put_be(out, 0xD800 + ((c - 0x10000) >> 10), 2);
          put_be(out, 0xDC00 + ((c - 0x10000) & 0x3FF), 2);
        }
        break;
      case UnicodeCMapForm::Utf8: {
        std::string bytes;
        append_utf8(bytes, c);
        out.insert(out.end(), bytes.begin(), bytes.end());
        break;
      }
      case UnicodeCMapForm::Utf32:
        put_be(out, c, 4);
        break;
    }
  });
  return out;
}

}  // namespace pdfdrell::fonts
