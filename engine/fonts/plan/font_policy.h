// What the program reads of a font file before taking it into use: its
// family and PostScript names, and whether its licence lets the program use
// it at all. Only fonts whose name table declares an open licence pass; some
// families and every font naming Adobe are refused by policy. Refusals are
// sentences for the user, shown as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"

namespace pdfdrell::fonts {

struct FontNames {
  std::string family;           // name ID 1
  std::string postscript_name;  // name ID 6, else the family without blanks
  friend bool operator==(const FontNames&, const FontNames&) = default;
};

// The names of a font that check_font_embeddable accepts; its refusal, or
// "the font has no family name".
Expected<FontNames, std::string> font_family_name(ByteSpan font_file);

// The key under which font names meet: the part after the last "+" (a
// subset tag falls away), its ASCII letters and digits only, lower-cased.
// "ABCDEF+Noto Sans-Bold" and "NotoSans Bold" both give "notosansbold".
std::string font_name_key(std::string_view name);

// Nothing when the font may be used; otherwise the policy's sentence.
std::optional<std::string> detect_font_licence(ByteSpan font_file);

}  // namespace pdfdrell::fonts
