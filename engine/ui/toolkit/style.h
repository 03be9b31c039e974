// The look of the toolkit's widgets: colours of each interaction state,
// corner radii, shadows, spacing and text sizes. The application builds one
// from its palette; the toolkit writes it into Dear ImGui's style.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/ui/toolkit/context.h"

namespace pdfdrell::ui::toolkit {

// Premultiplied alpha; 255 is opaque.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct WidgetVisuals {
  float stroke_width = 0;
  Rgba stroke;
  Rgba foreground;
  Rgba background_fill;  // check boxes, sliders and the like
  Rgba button_fill;
  float corner_radius = 0;
  friend bool operator==(const WidgetVisuals&, const WidgetVisuals&) = default;
};

struct Shadow {
  float x = 0, y = 0, blur = 0, spread = 0;
  Rgba colour;
  friend bool operator==(const Shadow&, const Shadow&) = default;
};

// How glyph coverage becomes text alpha.
enum class TextAlphaCurve : std::uint8_t {
  Linear,
  Power075,          // coverage ^ 0.75: a heavier light theme
  TwiceMinusSquare,  // 2c - c^2: the stock dark curve
};

struct Visuals {
  bool dark = false;
  std::optional<Rgba> text_override;
  WidgetVisuals noninteractive, inactive, hovered, active, open;
  float selection_stroke_width = 1;
  Rgba selection_stroke, selection_fill;
  Rgba link, faint_background, darkest_background;
  float window_rounding = 0;
  Rgba window_fill, window_stroke;
  float window_stroke_width = 1;
  Shadow window_shadow;
  float menu_rounding = 0;
  Rgba panel_fill;
  Shadow popup_shadow;
  bool pointing_hand_over_interactive = false;
  TextAlphaCurve text_alpha = TextAlphaCurve::Linear;
  friend bool operator==(const Visuals&, const Visuals&) = default;
};

struct TextStyle {
  float size = 13;
  std::string family = "proportional";
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct Style {
  Visuals visuals;
  float item_spacing_x = 8, item_spacing_y = 4;
  float button_padding_x = 4, button_padding_y = 1;
  float menu_margin = 6;
  bool floating_scroll_bars = false;
  float scroll_bar_width = 14;
  float tooltip_delay = 0.5f;  // seconds the pointer rests before a tooltip shows
  TextStyle body, button, small{9, "proportional"}, heading{18, "proportional"};
  bool right_to_left = false;
  friend bool operator==(const Style&, const Style&) = default;
};

enum class ThemePreference : std::uint8_t { System, Light, Dark };

// The toolkit's stock light or dark style.
Style stock_style(bool dark);

// Installs the style for both the light and the dark theme of the toolkit and,
// when Dear ImGui runs on this thread, writes it into ImGui's style at once.
void set_style(Context& context, const Style& style);
// The style installed last; none before the first set_style.
std::optional<Style> current_style(const Context& context);
void set_theme_preference(Context& context, ThemePreference preference);
ThemePreference theme_preference(const Context& context);

}  // namespace pdfdrell::ui::toolkit
