// The one source of the UI's colours, in a light and a dark variant. The
// theme step installs the variant in use; every part that paints something
// of its own reads it back with current_palette.
#pragma once

#include <cstdint>

#include "engine/ui/toolkit/context.h"
#include "engine/ui/toolkit/style.h"

namespace pdfdrell::ui::app {

using Colour = toolkit::Rgba;  // premultiplied; alpha 255 is opaque

struct Palette {
  Colour background;     // behind tab rows and panes
  Colour panel;          // side panels
  Colour card;           // cards and lists
  Colour central;        // the area that holds the documents
  Colour popup;          // floating windows, menus and dialogs
  Colour border;         // outlines of windows and controls
  Colour separator;      // separator lines
  Colour text;           // body text and widget foregrounds
  Colour text_muted;     // secondary text
  Colour text_faint;     // hints
  Colour text_soft;      // one step softer than text
  Colour hover;          // hovered controls
  Colour pressed;        // controls being pressed
  Colour selected;       // selected items
  Colour accent;         // selected states, focus rings
  Colour accent_strong;  // links, accent text on accent tints
  Colour accent_soft;    // accent tints
  Colour input;          // text fields and check boxes
  Colour accent_alt;     // a second accent shade
  Colour shadow;         // shadows of raised surfaces
  std::uint8_t corner_radius = 6;  // points
  bool dark = false;
  friend bool operator==(const Palette&, const Palette&) = default;
};

Palette light_palette();
Palette dark_palette();

// The toolkit style the palette gives, with the right-to-left flag.
toolkit::Style theme_style(const Palette& palette, bool right_to_left);

// Builds the variant, installs its look into the toolkit, stores the palette
// in the context and the right-to-left flag under kRightToLeftKey.
void apply_theme(toolkit::Context& context, bool dark);
// A copy of the stored palette; the light one before the first apply_theme.
Palette current_palette(const toolkit::Context& context);

// The key under which apply_theme leaves the right-to-left flag of the
// current UI language for the layout of the panes and tabs.
inline constexpr std::string_view kRightToLeftKey = "pdfdrell-right-to-left";

}  // namespace pdfdrell::ui::app
