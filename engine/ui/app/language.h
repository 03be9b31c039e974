// The UI's language, font set and zoom factor as the frame resolves them
// from the preferences and the system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "libs/i18n/catalog.h"

namespace pdfdrell::ui::app {

// The catalogue position of a UI language code (ASCII case ignored): "en"
// always, the pseudo-locale never, any other only when the catalogue lists it.
std::optional<std::uint64_t> select_ui_language(std::string_view code,
                                                const i18n::TranslationCatalog* catalog = nullptr);
// The English name of the language at a position, for language menus.
std::string language_display_name(const i18n::TranslationCatalog* catalog, std::uint64_t position);

// The system's language from LC_ALL, LC_MESSAGES and LANG ("pt_BR.UTF-8"
// reads "pt-br", "zh_CN" "zh-hans"), or English; worked out once.
std::uint64_t process_default_language();
std::uint64_t default_language_from(std::optional<std::string_view> locale,
                                    const i18n::TranslationCatalog* catalog = nullptr);

// 1 for Simplified Chinese, 2 for Traditional Chinese, 0 for the rest.
std::uint8_t font_script_for(std::string_view language_code);

// The UI zoom factor: a fixed pixel density over the native one, else the
// UI scale within 0.5..3.0, else 1.
float ui_zoom_factor_for(std::optional<float> fixed_density, std::optional<float> native_density,
                         std::optional<float> ui_scale);

}  // namespace pdfdrell::ui::app
