// Whether a typed query matches an entry of the tool search or the command
// palette, by its English label or its translation.
#pragma once

#include <string>
#include <string_view>

namespace pdfdrell::ui::app {

// Full Unicode lower-casing of UTF-8 text (invalid bytes become U+FFFD).
std::string lower_case_text(std::string_view text);

// The query is used as given; callers wanting case-insensitive matching
// pass it lower-cased. With word matching, a query of several words matches
// a translation holding every word in any order.
bool label_matches_query(std::string_view english, std::string_view translated, std::string_view query,
                         bool word_matching);

}  // namespace pdfdrell::ui::app
