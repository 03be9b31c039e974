#include "engine/engine/undrawable.h"

#include <unicode/uchar.h>

#include <cstdio>

namespace pdfdrell::engine {

namespace {

bool printable(char32_t c) {
  if (c > 0x10ffff) return false;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_UNASSIGNED:
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return false;
    case U_SPACE_SEPARATOR:
      return c == U' ';
    default:
      return true;
  }
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xe0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  }
}

void append_escaped(std::string& out, char32_t c, bool escape_apostrophe) {
  switch (c) {
    case U'"': out += "\\\""; return;
    case U'\\': out += "\\\\"; return;
    case U'\0': out += "\\0"; return;
    case U'\t': out += "\\t"; return;
    case U'\n': out += "\\n"; return;
    case U'\r': out += "\\r"; return;
    case U'\'':
      out += escape_apostrophe ? "\\'" : "'";
      return;
    default: break;
  }
  if (printable(c)) {
    append_utf8(out, c);
    return;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
  out += buf;
}

}  // namespace

std::string describe_character(char32_t c) {
  std::string out = "\"";
  append_escaped(out, c, true);
  char buf[24];
  std::snprintf(buf, sizeof buf, "\" (U+%04X)", static_cast<unsigned>(c));
  out += buf;
  return out;
}

std::string quoted_text(std::string_view utf8) {
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t c = b;
    std::size_t len = 1;
    if (b >= 0xf0 && i + 3 < utf8.size()) {
      c = ((b & 0x07u) << 18) | ((utf8[i + 1] & 0x3fu) << 12) | ((utf8[i + 2] & 0x3fu) << 6) |
          (utf8[i + 3] & 0x3fu);
      len = 4;
    } else if (b >= 0xe0 && i + 2 < utf8.size()) {
      c = ((b & 0x0fu) << 12) | ((utf8[i + 1] & 0x3fu) << 6) | (utf8[i + 2] & 0x3fu);
      len = 3;
    } else if (b >= 0xc0 && i + 1 < utf8.size()) {
      c = ((b & 0x1fu) << 6) | (utf8[i + 1] & 0x3fu);
      len = 2;
    }
    append_escaped(out, c, false);
    i += len;
  }
  out += '"';
  return out;
}

std::string UndrawableCharacter::text() const {
  const std::string page = std::to_string(page_index + 1);
  const std::string what = describe_character(character);
  if (!field_name) {
    return "a comment on page " + page + " has " + what +
           ", which the standard fonts can't draw: its text is saved, but its appearance shows ? "
           "in its place in every viewer";
  }
  const std::string name = quoted_text(*field_name);
  if (!viewers_redraw) {
    return "form field " + name + " (page " + page + ") holds " + what +
           ", which its font can't draw: the value is saved, but this PDF/A document can't ask "
           "other viewers to redraw it, so ? shows in its place everywhere";
  }
  return "form field " + name + " (page " + page + ") holds " + what +
         ", which its font can't draw: the value is saved, Quib Rado shows ? in its place, and "
         "other PDF viewers redraw the field from the value";
}

}  // namespace pdfdrell::engine
