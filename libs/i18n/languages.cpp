#include "libs/i18n/languages.h"

#include <array>

namespace pdfdrell::i18n {
namespace {

constexpr std::array<UiLanguage, 35> kLanguages = {{
    {"en", false},  {"ja", false}, {"zh-hans", false}, {"zh-hant", false}, {"cs", false},
    {"pt-br", false}, {"de", false}, {"es", false},    {"fr", false},      {"ru", false},
    {"kk", false},  {"bg", false}, {"te", false},      {"hu", false},      {"uk", false},
    {"it", false},  {"ar", true},  {"ckb", true},      {"fa", true},       {"pl", false},
    {"sl", false},  {"el", false}, {"tr", false},      {"lt", false},      {"id", false},
    {"vi", false},  {"fi", false}, {"sq", false},      {"th", false},      {"ca", false},
    {"ro", false},  {"lo", false}, {"hi", false},      {"ko", false},      {"nb", false},
}};

}  // namespace

std::span<const UiLanguage> ui_languages() { return kLanguages; }

const UiLanguage* find_ui_language(std::string_view code) {
  for (const UiLanguage& language : kLanguages) {
    if (language.code == code) return &language;
  }
  return nullptr;
}

}  // namespace pdfdrell::i18n
