#include "engine/ui/app/palette.h"

#include <gtest/gtest.h>

#include "libs/i18n/texts.h"

namespace pdfdrell::ui::app {
namespace {

TEST(Palette, LightBeforeTheFirstThemeAndTheStoredVariantAfter) {
  toolkit::Context context;
  const Palette before = current_palette(context);
  EXPECT_FALSE(before.dark);
  EXPECT_EQ(before, light_palette());
  EXPECT_EQ(before.background, (Colour{0xE9, 0xE9, 0xEB, 255}));
  EXPECT_EQ(before.shadow, (Colour{0, 0, 0, 26}));

  apply_theme(context, true);
  const Palette dark = current_palette(context);
  EXPECT_TRUE(dark.dark);
  EXPECT_EQ(dark.corner_radius, 6);
  EXPECT_EQ(dark.accent, (Colour{0x4B, 0x8B, 0xF5, 255}));
  EXPECT_EQ(dark.shadow, (Colour{0, 0, 0, 120}));
  EXPECT_EQ(dark.input, (Colour{0x1E, 0x1E, 0x22, 255}));

  apply_theme(context, false);
  EXPECT_EQ(current_palette(context), light_palette());
}

TEST(Palette, ThemeStyleCarriesThePaletteIntoTheToolkit) {
  toolkit::Context context;
  apply_theme(context, false);
  const auto style = toolkit::current_style(context);
  ASSERT_TRUE(style);
  const Palette light = light_palette();
  EXPECT_EQ(style->visuals.text_override, light.text);
  EXPECT_EQ(style->visuals.inactive.button_fill.a, 0) << "buttons show no fill until hovered";
  EXPECT_EQ(style->visuals.hovered.button_fill, light.hover);
  EXPECT_EQ(style->visuals.selection_fill, light.accent_soft);
  EXPECT_EQ(style->visuals.window_shadow, (toolkit::Shadow{0, 8, 28, 0, {0, 0, 0, 38}}));
  EXPECT_EQ(style->visuals.text_alpha, toolkit::TextAlphaCurve::Power075);
  EXPECT_EQ(style->heading, (toolkit::TextStyle{17, "semibold"}));
  EXPECT_FLOAT_EQ(style->tooltip_delay, 0.35f);
  EXPECT_EQ(toolkit::theme_preference(context), toolkit::ThemePreference::System);

  apply_theme(context, true);
  const auto dark = toolkit::current_style(context);
  EXPECT_EQ(dark->visuals.window_shadow.colour.a, 110);
  EXPECT_EQ(dark->visuals.popup_shadow.colour.a, 90);
  EXPECT_EQ(dark->visuals.text_alpha, toolkit::TextAlphaCurve::TwiceMinusSquare);
  apply_theme(context, true);
  EXPECT_EQ(toolkit::current_style(context), dark) << "applying twice is the same as once";
}

TEST(Palette, RightToLeftFollowsTheUiLanguage) {
  struct Case {
    std::string_view code;
    bool right_to_left;
  };
  const Case cases[] = {{"ar", true}, {"ckb", true}, {"fa", true}, {"en", false}, {"xx", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code));
    const std::string_view listed[] = {"ar", "ckb", "fa"};
    auto catalog = std::make_shared<i18n::TranslationCatalog>(listed);
    const std::size_t position = c.code == "en" ? 0 : catalog->add_language(c.code);
    i18n::set_current_ui_language({position, catalog});
    toolkit::Context context;
    apply_theme(context, false);
    EXPECT_EQ(toolkit::current_style(context)->right_to_left, c.right_to_left);
    EXPECT_EQ(context.data().get_temp<bool>(kRightToLeftKey), c.right_to_left);
  }
  i18n::set_current_ui_language({});
}

}  // namespace
}  // namespace pdfdrell::ui::app
