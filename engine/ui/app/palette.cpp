#include "engine/ui/app/palette.h"

#include "libs/i18n/languages.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::app {
namespace {

constexpr Colour rgb(std::uint32_t hex) {
  return Colour{static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8),
                static_cast<std::uint8_t>(hex), 255};
}

constexpr Colour black(std::uint8_t alpha) { return Colour{0, 0, 0, alpha}; }

constexpr Colour kTransparent{0, 0, 0, 0};

}  // namespace

Palette light_palette() {
  return Palette{rgb(0xE9E9EB), rgb(0xFFFFFF), rgb(0xFFFFFF), rgb(0xEEF0F3), rgb(0xFFFFFF),
                 rgb(0xDADADE), rgb(0xE8E8EB), rgb(0x222226), rgb(0x5E5E66), rgb(0x6B6B73),
                 rgb(0x44444B), rgb(0xF0F0F3), rgb(0xE4E4E9), rgb(0xE6EEFD), rgb(0x1B63E0),
                 rgb(0x1755C4), rgb(0xE3ECFD), rgb(0xFFFFFF), rgb(0x1B63E0), black(26),
                 6,            false};
}

Palette dark_palette() {
  return Palette{rgb(0x1B1B1E), rgb(0x26262A), rgb(0x26262A), rgb(0x19191C), rgb(0x2E2E33),
                 rgb(0x3C3C43), rgb(0x333339), rgb(0xECECEF), rgb(0xAEAEB6), rgb(0x97979E),
                 rgb(0xD4D4DA), rgb(0x34343A), rgb(0x3E3E45), rgb(0x233A63), rgb(0x4B8BF5),
                 rgb(0x8CB6FA), rgb(0x243657), rgb(0x1E1E22), rgb(0x3D7DEE), black(120),
                 6,            true};
}

toolkit::Style theme_style(const Palette& p, bool right_to_left) {
  toolkit::Style style = toolkit::stock_style(p.dark);
  toolkit::Visuals& v = style.visuals;
  v.text_override = p.text;
  v.noninteractive.stroke_width = 1;
  v.noninteractive.stroke = p.separator;
  v.noninteractive.foreground = p.text;
  v.noninteractive.corner_radius = 6;
  v.inactive.stroke_width = 0;
  v.inactive.stroke = kTransparent;
  v.inactive.foreground = p.text;
  v.inactive.background_fill = p.input;
  v.inactive.button_fill = kTransparent;  // buttons show no fill until hovered
  v.inactive.corner_radius = 6;
  v.hovered.stroke_width = 0;
  v.hovered.stroke = kTransparent;
  v.hovered.foreground = p.text;
  v.hovered.background_fill = p.hover;
  v.hovered.button_fill = p.hover;
  v.hovered.corner_radius = 6;
  v.active.foreground = p.text;
  v.active.background_fill = p.pressed;
  v.active.button_fill = p.pressed;
  v.active.corner_radius = 6;
  v.open.foreground = p.text;
  v.open.button_fill = p.hover;
  v.open.corner_radius = 6;
  v.selection_stroke_width = 1;
  v.selection_stroke = p.accent;
  v.selection_fill = p.accent_soft;
  v.link = p.accent_strong;
  v.faint_background = p.hover;
  v.darkest_background = p.input;
  v.window_rounding = 10;
  v.window_fill = p.popup;
  v.window_stroke = p.border;
  v.window_stroke_width = 1;
  v.window_shadow = {0, 8, 28, 0, black(p.dark ? 110 : 38)};
  v.menu_rounding = 8;
  v.panel_fill = p.panel;
  v.popup_shadow = {0, 4, 16, 0, black(p.dark ? 90 : 30)};
  v.pointing_hand_over_interactive = true;
  v.text_alpha = p.dark ? toolkit::TextAlphaCurve::TwiceMinusSquare : toolkit::TextAlphaCurve::Power075;

  style.right_to_left = right_to_left;
  style.item_spacing_x = 8;
  style.item_spacing_y = 6;
  style.button_padding_x = 10;
  style.button_padding_y = 5;
  style.menu_margin = 6;
  style.floating_scroll_bars = true;
  style.scroll_bar_width = 8;
  style.tooltip_delay = 0.35f;
  style.body = {13, "proportional"};
  style.button = {13, "proportional"};
  style.small = {11, "proportional"};
  style.heading = {17, "semibold"};
  return style;
}

void apply_theme(toolkit::Context& context, bool dark) {
  // The toolkit follows the system; both its themes get the same style, so
  // that choice changes nothing that is drawn.
  toolkit::set_theme_preference(context, toolkit::ThemePreference::System);
  const i18n::UiLanguage* language = i18n::find_ui_language(i18n::current_language_code());
  const bool right_to_left = language != nullptr && language->right_to_left;
  const Palette palette = dark ? dark_palette() : light_palette();
  context.data().insert(palette);
  toolkit::set_style(context, theme_style(palette, right_to_left));
  context.data().insert_temp(kRightToLeftKey, right_to_left);
}

Palette current_palette(const toolkit::Context& context) {
  return context.data().get<Palette>().value_or(light_palette());
}

}  // namespace pdfdrell::ui::app
