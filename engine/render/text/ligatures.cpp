#include "engine/render/text/ligatures.h"

#include <array>
#include <string_view>

namespace pdfdrell::render {
namespace {

// U+FB00..U+FB06 are EF AC 80..EF AC 86 in UTF-8.
constexpr std::array<std::string_view, 7> kLetters = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};

bool ligature_at(const std::string& text, std::size_t i) {
  return i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xEF &&
         static_cast<unsigned char>(text[i + 1]) == 0xAC &&
         static_cast<unsigned char>(text[i + 2]) >= 0x80 &&
         static_cast<unsigned char>(text[i + 2]) <= 0x86;
}

}  // namespace

std::string expand_ligatures(std::string text) {
  std::size_t i = 0;
  while (i < text.size() && !ligature_at(text, i)) ++i;
  if (i == text.size()) return text;
  std::string out;
  out.reserve(text.size());
  out.append(text, 0, i);
  while (i < text.size()) {
    if (ligature_at(text, i)) {
      out += kLetters[static_cast<unsigned char>(text[i + 2]) - 0x80];
      i += 3;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace pdfdrell::render
