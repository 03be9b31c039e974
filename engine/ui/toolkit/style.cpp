#include "engine/ui/toolkit/style.h"

#include <algorithm>

#include "imgui.h"

namespace pdfdrell::ui::toolkit {
namespace {

// Both themes hold the same style once the application installs its own.
struct InstalledStyles {
  Style light;
  Style dark;
};

ImVec4 colour(Rgba c) {
  // ImGui takes straight alpha.
  if (c.a == 0) return ImVec4(0, 0, 0, 0);
  const float a = static_cast<float>(c.a) / 255.0f;
  const auto straight = [&](std::uint8_t v) {
    return std::min(1.0f, static_cast<float>(v) / 255.0f / a);
  };
  return ImVec4(straight(c.r), straight(c.g), straight(c.b), a);
}

void write_imgui_style(const Style& style) {
  if (ImGui::GetCurrentContext() == nullptr) return;
  ImGuiStyle& s = ImGui::GetStyle();
  const Visuals& v = style.visuals;
  ImVec4* c = s.Colors;
  const Rgba text = v.text_override.value_or(v.noninteractive.foreground);
  c[ImGuiCol_Text] = colour(text);
  c[ImGuiCol_WindowBg] = colour(v.panel_fill);
  c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_PopupBg] = colour(v.window_fill);
  c[ImGuiCol_Border] = colour(v.window_stroke);
  c[ImGuiCol_Separator] = colour(v.noninteractive.stroke);
  c[ImGuiCol_FrameBg] = colour(v.inactive.background_fill);
  c[ImGuiCol_FrameBgHovered] = colour(v.hovered.background_fill);
  c[ImGuiCol_FrameBgActive] = colour(v.active.background_fill);
  c[ImGuiCol_Button] = colour(v.inactive.button_fill);
  c[ImGuiCol_ButtonHovered] = colour(v.hovered.button_fill);
  c[ImGuiCol_ButtonActive] = colour(v.active.button_fill);
  c[ImGuiCol_Header] = colour(v.selection_fill);
  c[ImGuiCol_HeaderHovered] = colour(v.hovered.button_fill);
  c[ImGuiCol_HeaderActive] = colour(v.active.button_fill);
  c[ImGuiCol_TextSelectedBg] = colour(v.selection_fill);
  c[ImGuiCol_CheckMark] = colour(v.selection_stroke);
  c[ImGuiCol_NavHighlight] = colour(v.selection_stroke);
  c[ImGuiCol_MenuBarBg] = colour(v.panel_fill);
  c[ImGuiCol_TitleBg] = colour(v.panel_fill);
  c[ImGuiCol_TitleBgActive] = colour(v.panel_fill);
  s.FrameRounding = v.inactive.corner_radius;
  s.GrabRounding = v.inactive.corner_radius;
  s.WindowRounding = v.window_rounding;
  s.ChildRounding = v.window_rounding;
  s.PopupRounding = v.menu_rounding;
  s.WindowBorderSize = v.window_stroke_width;
  s.PopupBorderSize = v.window_stroke_width;
  s.FrameBorderSize = v.inactive.stroke_width;
  s.ItemSpacing = ImVec2(style.item_spacing_x, style.item_spacing_y);
  s.FramePadding = ImVec2(style.button_padding_x, style.button_padding_y);
  s.ScrollbarSize = style.scroll_bar_width;
}

}  // namespace

Style stock_style(bool dark) {
  Style style;
  Visuals& v = style.visuals;
  v.dark = dark;
  const Rgba fg = dark ? Rgba{140, 140, 140, 255} : Rgba{80, 80, 80, 255};
  const Rgba stroke = dark ? Rgba{60, 60, 60, 255} : Rgba{190, 190, 190, 255};
  v.noninteractive = {1, stroke, fg, dark ? Rgba{27, 27, 27, 255} : Rgba{248, 248, 248, 255},
                      dark ? Rgba{27, 27, 27, 255} : Rgba{248, 248, 248, 255}, 2};
  v.inactive = {0, {}, fg, dark ? Rgba{60, 60, 60, 255} : Rgba{230, 230, 230, 255},
                dark ? Rgba{60, 60, 60, 255} : Rgba{230, 230, 230, 255}, 2};
  v.hovered = {1, dark ? Rgba{150, 150, 150, 255} : Rgba{105, 105, 105, 255},
               dark ? Rgba{240, 240, 240, 255} : Rgba{0, 0, 0, 255},
               dark ? Rgba{70, 70, 70, 255} : Rgba{220, 220, 220, 255},
               dark ? Rgba{70, 70, 70, 255} : Rgba{220, 220, 220, 255}, 3};
  v.active = {1, dark ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255},
              dark ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255},
              dark ? Rgba{55, 55, 55, 255} : Rgba{165, 165, 165, 255},
              dark ? Rgba{55, 55, 55, 255} : Rgba{165, 165, 165, 255}, 2};
  v.open = v.inactive;
  v.selection_stroke = dark ? Rgba{192, 222, 255, 255} : Rgba{0, 83, 125, 255};
  v.selection_fill = dark ? Rgba{0, 92, 128, 255} : Rgba{144, 209, 255, 255};
  v.link = dark ? Rgba{90, 170, 255, 255} : Rgba{0, 155, 255, 255};
  v.faint_background = dark ? Rgba{5, 5, 5, 255} : Rgba{245, 245, 245, 255};
  v.darkest_background = dark ? Rgba{10, 10, 10, 255} : Rgba{255, 255, 255, 255};
  v.window_rounding = 6;
  v.window_fill = dark ? Rgba{27, 27, 27, 255} : Rgba{248, 248, 248, 255};
  v.window_stroke = stroke;
  v.window_shadow = {10, 20, 15, 0, Rgba{0, 0, 0, static_cast<std::uint8_t>(dark ? 96 : 25)}};
  v.menu_rounding = 6;
  v.panel_fill = v.window_fill;
  v.popup_shadow = {6, 10, 8, 0, Rgba{0, 0, 0, static_cast<std::uint8_t>(dark ? 96 : 25)}};
  v.text_alpha = dark ? TextAlphaCurve::TwiceMinusSquare : TextAlphaCurve::Linear;
  return style;
}

void set_style(Context& context, const Style& style) {
  context.data().insert(InstalledStyles{style, style});
  write_imgui_style(style);
}

std::optional<Style> current_style(const Context& context) {
  auto styles = context.data().get<InstalledStyles>();
  if (!styles) return std::nullopt;
  return std::move(styles->light);
}

void set_theme_preference(Context& context, ThemePreference preference) {
  context.data().insert(preference);
}

ThemePreference theme_preference(const Context& context) {
  return context.data().get<ThemePreference>().value_or(ThemePreference::System);
}

}  // namespace pdfdrell::ui::toolkit
