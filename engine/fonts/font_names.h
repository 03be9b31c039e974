// Name strings of a font program: family names for new font resources and the
// licence text that licence recognition reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/fonts/sfnt.h"

namespace pdfdrell::fonts {

// The record with the name ID whose language is exactly "en" (a Macintosh
// English record), else the first record with that ID; its text when it is 1
// to 128 bytes of UTF-8. No name table, an undecodable, empty or longer chosen
// record give nothing, even when other records would have served.
std::optional<std::string> font_name_string(const SfntFont& font, std::uint16_t name_id);

// Every decodable record with the name ID, joined in table order without a
// separator; empty when there is none.
std::string font_name_text(const SfntFont& font, std::uint16_t name_id);

// The text of every record with the name ID, in table order, whatever its
// platform or language: an encoding that cannot be decoded gives an empty
// text, and the list ends at the first record that lies outside the table.
std::vector<std::string> font_name_records(const SfntFont& font, std::uint16_t name_id);

}  // namespace pdfdrell::fonts
