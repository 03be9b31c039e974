#include "engine/ui/app/language.h"

#include <gtest/gtest.h>

#include <limits>

#include "libs/i18n/languages.h"

namespace pdfdrell::ui::app {
namespace {

std::shared_ptr<i18n::TranslationCatalog> catalog_with(std::initializer_list<std::string_view> codes) {
  std::vector<std::string_view> listed;
  for (const auto& language : i18n::ui_languages()) listed.push_back(language.code);
  auto catalog = std::make_shared<i18n::TranslationCatalog>(listed);
  for (std::string_view code : codes) catalog->add_language(code);
  return catalog;
}

TEST(SelectUiLanguage, Cases) {
  auto catalog = catalog_with({"de", "zh-hans"});
  EXPECT_EQ(select_ui_language("EN", catalog.get()), 0u);
  EXPECT_EQ(select_ui_language("pseudo", catalog.get()), std::nullopt);
  EXPECT_EQ(select_ui_language("De", catalog.get()), 2u);
  EXPECT_EQ(select_ui_language("ZH-HANS", catalog.get()), 3u);
  EXPECT_EQ(select_ui_language("fr", catalog.get()), std::nullopt) << "not in the catalogue";
  EXPECT_EQ(select_ui_language("de", nullptr), std::nullopt) << "the process catalogue is English only";
  EXPECT_EQ(select_ui_language("a-very-long-language-code", catalog.get()), std::nullopt);
}

TEST(LanguageDisplayName, Cases) {
  auto catalog = catalog_with({"zh-hans", "nb", "ckb", "pt-br", "xx"});
  EXPECT_EQ(language_display_name(catalog.get(), 0), "English");
  EXPECT_EQ(language_display_name(catalog.get(), 1), "pseudo");
  EXPECT_EQ(language_display_name(catalog.get(), 2), "Simplified Chinese");
  EXPECT_EQ(language_display_name(catalog.get(), 3), "Norwegian Bokmål");
  EXPECT_EQ(language_display_name(catalog.get(), 4), "Central Kurdish");
  EXPECT_EQ(language_display_name(catalog.get(), 5), "Portuguese (Brazil)");
  EXPECT_EQ(language_display_name(catalog.get(), 6), "xx");
  EXPECT_EQ(language_display_name(catalog.get(), 99), "English");
  auto upper = catalog_with({"ZH-HANS"});
  EXPECT_EQ(language_display_name(upper.get(), 2), "ZH-HANS") << "names compare exactly";
}

TEST(DefaultLanguage, FromTheLocale) {
  auto catalog = catalog_with({"de", "pt-br", "zh-hant"});
  EXPECT_EQ(default_language_from("de_AT.UTF-8", catalog.get()), 2u);
  EXPECT_EQ(default_language_from("pt_BR.UTF-8", catalog.get()), 3u);
  EXPECT_EQ(default_language_from("zh_TW", catalog.get()), 4u);
  EXPECT_EQ(default_language_from("fr_FR", catalog.get()), 0u);
  EXPECT_EQ(default_language_from("C", catalog.get()), 0u);
  EXPECT_EQ(default_language_from(std::nullopt, catalog.get()), 0u);
}

TEST(FontScript, ChineseScriptsOnly) {
  EXPECT_EQ(font_script_for("zh-hans"), 1);
  EXPECT_EQ(font_script_for("zh-hant"), 2);
  EXPECT_EQ(font_script_for("de"), 0);
  EXPECT_EQ(font_script_for("ZH-HANS"), 0);
}

TEST(UiZoomFactor, Cases) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FLOAT_EQ(ui_zoom_factor_for(std::nullopt, 2.0f, 4.0f), 1.0f);
  EXPECT_FLOAT_EQ(ui_zoom_factor_for(std::nullopt, 2.0f, 0.25f), 1.0f);
  EXPECT_FLOAT_EQ(ui_zoom_factor_for(std::nullopt, 2.0f, 1.5f), 1.5f);
  EXPECT_FLOAT_EQ(ui_zoom_factor_for(std::nullopt, 2.0f, nan), 1.0f);
  EXPECT_FLOAT_EQ(ui_zoom_factor_for(3.0f, 2.0f, 1.5f), 1.5f);
  EXPECT_FLOAT_EQ(ui_zoom_factor_for(3.0f, 0.0f, 1.5f), 3.0f);
  EXPECT_FLOAT_EQ(ui_zoom_factor_for(3.0f, nan, 1.5f), 3.0f);
  EXPECT_FLOAT_EQ(ui_zoom_factor_for(3.0f, 1e-40f, 1.5f), 3.0f) << "a subnormal density counts as 1";
}

}  // namespace
}  // namespace pdfdrell::ui::app
