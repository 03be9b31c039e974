// Shapes and text on the window, in points: filled, outlined and shadowed
// rectangles and text laid out in a width. Colours are premultiplied RGBA
// and straightened when the vertices are made.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <string_view>

namespace pdfdrell::ui::toolkit {

struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;  // premultiplied
  static constexpr Color32 rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {r, g, b, 255};
  }
  // A straight colour with alpha, premultiplied.
  static Color32 rgba_unmultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                   std::uint8_t a);
  // Every channel times `factor` (0..1), rounded.
  Color32 scaled(float factor) const;
  friend bool operator==(const Color32&, const Color32&) = default;
};

struct PaintRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  friend bool operator==(const PaintRect&, const PaintRect&) = default;
};

enum class TextAlign : std::uint8_t { Left, Centre };

// Draws into the draw list of the Dear ImGui window that is current when the
// painter is made, within its clip rectangle. Only during a pass.
class Painter {
 public:
  Painter();

  void fill_rect(PaintRect rect, Color32 colour);
  // An outline of `width` points centred on the rectangle's edge.
  void stroke_rect(PaintRect rect, float width, Color32 colour);
  void fill_triangle(std::array<float, 2> a, std::array<float, 2> b, std::array<float, 2> c,
                     Color32 colour);
  // Discs, circle outlines, line segments and rectangles with round corners
  // (`radius` points), all anti-aliased.
  void fill_circle(std::array<float, 2> centre, float radius, Color32 colour);
  void stroke_circle(std::array<float, 2> centre, float radius, float width, Color32 colour);
  void line(std::array<float, 2> from, std::array<float, 2> to, float width, Color32 colour);
  void fill_rounded_rect(PaintRect rect, float radius, Color32 colour);
  void stroke_rounded_rect(PaintRect rect, float radius, float width, Color32 colour);
  // A soft shadow: the rectangle filled with `colour`, fading out over
  // `blur` points around it.
  void shadow_rect(PaintRect rect, Color32 colour, float blur);
  // Text at `size` points, wrapped at `wrap_width` (0: no wrapping); the
  // block's top edge at y, centred on x or starting at x.
  void text(float x, float y, std::string_view text, float size, Color32 colour,
            float wrap_width = 0, TextAlign align = TextAlign::Left);
  // The size the text takes.
  static std::pair<float, float> text_size(std::string_view text, float size, float wrap_width = 0);

  PaintRect clip_rect() const;

 private:
  void* list_;  // the window's ImDrawList
};

}  // namespace pdfdrell::ui::toolkit
