#include "engine/ui/app/language.h"

#include <cmath>
#include <cstdlib>

#include "libs/i18n/languages.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::app {
namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::optional<std::uint64_t> select_ui_language(std::string_view code,
                                                const i18n::TranslationCatalog* catalog) {
  const i18n::UiLanguage* row = nullptr;
  for (const i18n::UiLanguage& language : i18n::ui_languages()) {
    if (same_ignoring_case(language.code, code)) row = &language;
  }
  if (row == nullptr) return std::nullopt;
  const i18n::TranslationCatalog& use = catalog != nullptr ? *catalog : i18n::process_catalog();
  const auto position = use.find_language(row->code);
  if (!position || *position == 1) return std::nullopt;
  if (*position != 0 && !use.is_listed(*position)) return std::nullopt;
  return *position;
}

std::string language_display_name(const i18n::TranslationCatalog* catalog, std::uint64_t position) {
  const i18n::TranslationCatalog& use = catalog != nullptr ? *catalog : i18n::process_catalog();
  const std::string_view code = use.language_code(position).value_or("en");
  struct Name {
    std::string_view code, name;
  };
  static constexpr Name kNames[] = {
      {"en", "English"},   {"ja", "Japanese"},   {"cs", "Czech"},
      {"de", "German"},    {"es", "Spanish"},    {"fr", "French"},
      {"ru", "Russian"},   {"kk", "Kazakh"},     {"bg", "Bulgarian"},
      {"te", "Telugu"},    {"hu", "Hungarian"},  {"uk", "Ukrainian"},
      {"it", "Italian"},   {"ar", "Arabic"},     {"fa", "Persian"},
      {"pl", "Polish"},    {"sl", "Slovenian"},  {"el", "Greek"},
      {"tr", "Turkish"},   {"lt", "Lithuanian"}, {"id", "Indonesian"},
      {"vi", "Vietnamese"}, {"fi", "Finnish"},   {"nb", "Norwegian Bokmål"},
      {"sq", "Albanian"},  {"th", "Thai"},       {"ca", "Catalan"},
      {"ro", "Romanian"},  {"lo", "Lao"},        {"hi", "Hindi"},
      {"ko", "Korean"},    {"ckb", "Central Kurdish"}, {"pt-br", "Portuguese (Brazil)"},
      {"zh-hans", "Simplified Chinese"}, {"zh-hant", "Traditional Chinese"},
  };
  for (const Name& name : kNames) {
    if (name.code == code) return std::string(name.name);
  }
  return std::string(code);
}

std::uint64_t default_language_from(std::optional<std::string_view> locale,
                                    const i18n::TranslationCatalog* catalog) {
  if (!locale || locale->empty() || *locale == "C" || *locale == "POSIX") return 0;
  std::string_view text = *locale;
  text = text.substr(0, text.find_first_of(".@"));
  std::string code;
  for (char c : text) {
    if (c == '_') c = '-';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    code += c;
  }
  if (code == "zh-cn" || code == "zh-sg") code = "zh-hans";
  if (code == "zh-tw" || code == "zh-hk" || code == "zh-mo") code = "zh-hant";
  if (code == "no" || code == "nb-no") code = "nb";
  if (auto found = select_ui_language(code, catalog)) return *found;
  const std::string language = code.substr(0, code.find('-'));
  if (auto found = select_ui_language(language, catalog)) return *found;
  return 0;
}

std::uint64_t process_default_language() {
  static const std::uint64_t language = [] {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);
      if (value != nullptr && *value != '\0') return default_language_from(value);
    }
    return std::uint64_t{0};
  }();
  return language;
}

std::uint8_t font_script_for(std::string_view code) {
  if (code == "zh-hans") return 1;
  if (code == "zh-hant") return 2;
  return 0;
}

float ui_zoom_factor_for(std::optional<float> fixed_density, std::optional<float> native_density,
                         std::optional<float> ui_scale) {
  if (fixed_density) {
    float native = native_density.value_or(1.0f);
    if (!std::isnormal(native) || native < 0) native = 1.0f;
    return *fixed_density / native;
  }
  if (ui_scale && *ui_scale >= 0.5f && *ui_scale <= 3.0f) return *ui_scale;
  return 1.0f;
}

}  // namespace pdfdrell::ui::app
