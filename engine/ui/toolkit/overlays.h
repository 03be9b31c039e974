// Floating things over the rest of the window: a framed area anchored at a
// point and kept inside a rectangle, a one- or several-line text field that
// reports when it takes and loses the keyboard, and the pointer shapes that
// resize and move grips ask for.
#pragma once

#include "engine/ui/toolkit/context.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ui/toolkit/painter.h"

namespace pdfdrell::ui::toolkit {

// The look of a floating area: fill, outline, a soft shadow below it, the
// margin between the frame and the body and the corner radius.
struct FloatingFrame {
  std::optional<Color32> fill;
  std::optional<Color32> stroke;
  float stroke_width = 1;
  float shadow_x = 0, shadow_y = 0, shadow_blur = 0;
  std::optional<Color32> shadow;
  float margin_left = 0, margin_right = 0, margin_top = 0, margin_bottom = 0;
  float radius = 0;
};

struct FloatingAreaOptions {
  std::string_view id;
  // The anchor and which point of the area sits on it (0, 0 top-left;
  // 1, 0 top-right; 0, 1 bottom-left).
  float x = 0, y = 0;
  float pivot_x = 0, pivot_y = 0;
  // A fixed size of the body; else it takes the size of what it holds.
  std::optional<float> width, height;
  // The area is moved back inside this rectangle when it would leave it.
  std::optional<PaintRect> keep_inside;
  FloatingFrame frame;
};

// Draws the area for this pass; `body` draws inside the margin. The area's
// outer rectangle as placed this pass (its size is last pass's until the
// body has been measured once).
PaintRect show_floating_area(const FloatingAreaOptions& options, const std::function<void()>& body);

struct TextFieldOptions {
  std::string_view id;
  float width = 0;  // 0: what the area has left
  // Rows of a field of several lines; 1 is a single line.
  int rows = 1;
  bool password = false;
  std::optional<std::size_t> max_length;  // in bytes of the text
  std::string_view hint;
  // Text size in points; 0 keeps the body size.
  float text_size = 0;
  std::optional<Color32> text_colour;
  std::optional<Color32> background;  // none: transparent
  bool request_focus = false;
  // With request_focus: the whole text is selected when the field takes focus.
  bool select_all = false;
};

struct TextFieldResponse {
  std::uint64_t id = 0;
  PaintRect rect;
  bool changed = false;
  bool has_focus = false;
  bool lost_focus = false;
  bool hovered = false;
};

// An editable text; `text` holds what is typed.
TextFieldResponse text_field(const TextFieldOptions& options, std::string& text);

// A button with a text label; true when it was clicked this pass.
bool text_button(std::string_view id, std::string_view label);

// Plain text on the current line of the area.
// Wrapped at `wrap_width` points when it is above 0.
void label(std::string_view text, std::optional<Color32> colour = std::nullopt, float size = 0,
           float wrap_width = 0);

// A hover text for the item drawn last.
void item_hover_text(std::string_view text);

// The pointer's shape for this pass.
void set_pointer_shape(PointerShape shape);

// Asks the keyboard for the widget with this id (a text field or a surface).
void request_keyboard_focus(std::uint64_t id);
// Whether the widget with this id holds the keyboard.
bool has_keyboard_focus(std::uint64_t id);

}  // namespace pdfdrell::ui::toolkit
