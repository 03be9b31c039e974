// The widget calls that the small rows of menus, panels and dialogs drawn by
// the canvas make (the context menu's quick tools, the page options, the link
// dialog's destination rows, the view rows of the preferences), so that they
// draw through whichever widget set hosts them: the host's menus and dialogs
// give the real one, tests a recording fake.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/ui/toolkit/painter.h"

namespace pdfdrell::ui::canvas {

struct OptionItem {
  std::string label;
  std::size_t value = 0;
};

struct GroupFrame {
  float stroke_width = 1;
  toolkit::Color32 stroke;
  toolkit::Color32 fill;
  float inner_margin = 2;
};

class RowWidgets {
 public:
  virtual ~RowWidgets() = default;

  // Horizontal spacing between the items drawn next in this row.
  virtual void set_item_spacing_x(float points) = 0;
  virtual void add_space(float points) = 0;
  virtual void label(std::string_view text) = 0;
  // A square icon button; true when clicked (by the pointer or a simulated
  // click). A disabled one is greyed out and never reports a click.
  virtual bool icon_button(std::string_view icon, float size, bool selected, std::string_view text,
                           std::string_view hover_text, bool enabled) = 0;
  // Closes the menu the row is drawn in.
  virtual void close_menu() = 0;
  // A menu-style button; true when clicked or activated from the keyboard.
  virtual bool menu_button(std::string_view label) = 0;
  // A combo box under `id` showing `closed_text`; the index picked, if any.
  virtual std::optional<std::size_t> combo(std::string_view id, std::string_view closed_text,
                                           std::span<const std::string> items) = 0;
  // A one-line text field bound to `value`, `hint` shown while it is empty;
  // true when the text changed.
  virtual bool text_field(std::string& value, float width, std::string_view hint,
                          std::string_view accessible_name) = 0;
  // A settings label of `size` points with the parts matching `query`
  // highlighted; scrolled into view when `scroll_into_view`.
  virtual void settings_label(std::string_view text, float size, toolkit::Color32 colour,
                              std::string_view query, bool scroll_into_view) = 0;
  // Options side by side in a frame; the value picked when it differs from
  // `current`. Scrolled into view, centred, when `scroll_into_view`.
  virtual std::optional<std::size_t> option_group(std::span<const OptionItem> options, std::size_t current,
                                                  const GroupFrame& frame, bool scroll_into_view) = 0;
  // A number dragged or typed within [min, max], `speed` per point of drag;
  // the new value when it changed.
  virtual std::optional<double> drag_value(double value, double min, double max, double speed,
                                           std::string_view suffix) = 0;
};

}  // namespace pdfdrell::ui::canvas
