// The judgement of a font file before it is written into a document: only a
// standalone, static TrueType or OpenType program with outlines, metrics, a
// Unicode map that fits two-byte codes and embedding rights is taken, and a
// refusal is a plain sentence shown to the user as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/bytes.h"

namespace pdfdrell::fonts {

// A font file larger than this is refused before anything else is read.
inline constexpr std::size_t kMaxEmbeddedFontBytes = 16777216;
// Mappings a composite font written by the engine can give codes to.
inline constexpr std::size_t kMaxFontMappings = 65534;

// Nothing when the file may be embedded whole; otherwise the reason.
std::optional<std::string> check_font_embeddable(ByteSpan font_file);

// Whether the program maps every character of the text to a glyph other
// than 0 (line feeds and carriage returns are not looked at; a symbol map
// also answers a character below 256 at U+F000 plus it).
bool font_covers_text(ByteSpan font_file, std::string_view text);

}  // namespace pdfdrell::fonts
