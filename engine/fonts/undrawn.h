// The character that annotation and form-field editing could not draw with
// the standard fonts (the appearance shows "?" instead), recorded in the
// private entry /PDUndrawn of the annotation, widget or field, and the
// sentence that tells the user about it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/cos/object.h"

namespace pdfdrell::fonts {

inline constexpr std::string_view kUndrawnKey = "PDUndrawn";

// The first character of a /PDUndrawn String held directly in the dictionary;
// nothing when the key is missing, is a reference or another kind, or decodes
// to empty text.
std::optional<char32_t> undrawn_character(const cos::Dictionary& dict);

// Records the character as a PDF text string in place of any earlier value,
// or removes the entry when given nothing.
void set_undrawn_character(cos::Dictionary& dict, std::optional<char32_t> c);

// "the standard fonts can't draw "Ж" (U+0416) in {place}; only Western
// European characters can be written there for now", the character escaped
// when it is a control, format, separator, unassigned, private-use or
// combining character.
std::string undrawable_character_message(std::string_view place, char32_t c);

}  // namespace pdfdrell::fonts
