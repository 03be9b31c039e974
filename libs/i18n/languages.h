// The languages the UI offers, in the order of its language menu.
#pragma once

#include <span>
#include <string_view>

namespace pdfdrell::i18n {

struct UiLanguage {
  std::string_view code;
  bool right_to_left = false;
};

// The 35 rows; the theme reads the right-to-left flag.
std::span<const UiLanguage> ui_languages();
// The row whose code is exactly `code`, byte for byte.
const UiLanguage* find_ui_language(std::string_view code);

}  // namespace pdfdrell::i18n
