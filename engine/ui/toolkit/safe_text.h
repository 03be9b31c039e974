// Text that a document supplies (its name, a script's question, a message of
// its own) shown in the interface: characters that could hide or reorder
// what is around them are left out, so the document cannot make a line read
// differently from what it says.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pdfdrell::ui::toolkit {

// The longest document name a title or prompt shows, in characters.
inline constexpr std::size_t kSafeNameCharacters = 160;

// Whether the character is left out of document-supplied text: controls
// (below U+0020 and U+007F to U+009F), the bidirectional marks and controls
// U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069 and U+061C, and the
// separators U+2028 and U+2029.
bool hidden_in_display(char32_t c) noexcept;

// The text without those characters, malformed UTF-8 read as U+FFFD, and at
// most `max_characters` characters kept.
std::string safe_display_text(std::string_view text, std::size_t max_characters = kSafeNameCharacters);

}  // namespace pdfdrell::ui::toolkit
