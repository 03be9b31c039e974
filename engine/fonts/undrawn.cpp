#include "engine/fonts/undrawn.h"

#include <unicode/uchar.h>

#include <cstdio>

#include "engine/base/utf8.h"
#include "engine/cos/text_string.h"

namespace pdfdrell::fonts {

namespace {

// Characters a reader cannot see or that would attach to the quote before
// them are shown by their code instead.
bool shows_as_itself(char32_t c) {
  auto u = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(u, UCHAR_GRAPHEME_EXTEND)) return false;
  switch (u_charType(u)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return false;
    case U_SPACE_SEPARATOR:
      return c == U' ';
    default:
      return true;
  }
}

void append_escaped(std::string& out, char32_t c) {
  switch (c) {
    case U'\0':
      out += "\\0";
      return;
    case U'\t':
      out += "\\t";
      return;
    case U'\n':
      out += "\\n";
      return;
    case U'\r':
      out += "\\r";
      return;
    case U'"':
    case U'\'':
    case U'\\':
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
      return;
    default:
      break;
  }
  if (shows_as_itself(c)) {
    append_utf8(out, c);
    return;
  }
  char code[16];
  std::snprintf(code, sizeof code, "\\u{%x}", static_cast<unsigned>(c));
  out += code;
}

}  // namespace

std::optional<char32_t> undrawn_character(const cos::Dictionary& dict) {
  const cos::PdfString* value = dict.find_string(kUndrawnKey);
  if (!value) return std::nullopt;
  std::string text = cos::decode_text_string(value->bytes);
  if (text.empty()) return std::nullopt;
  std::size_t at = 0;
  return next_code_point_bytewise(text, at);
}

void set_undrawn_character(cos::Dictionary& dict, std::optional<char32_t> c) {
  if (!c) {
    dict.remove(kUndrawnKey);
    return;
  }
  std::string text;
  append_utf8(text, *c);
  dict.set(kUndrawnKey, cos::Object(cos::encode_text_string(text)));
}

std::string undrawable_character_message(std::string_view place, char32_t c) {
  std::string out = "the standard fonts can't draw \"";
  append_escaped(out, c);
  char code[24];
  std::snprintf(code, sizeof code, "\" (U+%04X) in ", static_cast<unsigned>(c));
  out += code;
  out += place;
  out += "; only Western European characters can be written there for now";
  return out;
}

}  // namespace pdfdrell::fonts
