// The floating things laid over the pages of one tab, once per frame after
// the page view is drawn: the hover tip, the find bar, the page-size readout,
// the clean-up tool's option strip, the comment composer, the comment
// pop-up windows and the in-place editors of page text, form fields,
// Duze & Dido text and added text boxes. Every editor writes its result into
// the tab, most often as the tab's pending edit, never into the document.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/engine/session.h"
#include "engine/render/geometry.h"
#include "engine/ui/canvas/editor_services.h"
#include "engine/ui/canvas/page_transforms.h"
#include "engine/ui/toolkit/context.h"
#include "engine/ui/toolkit/painter.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

enum class SizeUnit : std::uint8_t { Inches, Millimetres, Centimetres, Points };

// The colours of the floating bars: the palette's fifth (fill), sixth
// (stroke) and eighth (text) entries, and the window look of pop-ups.
struct OverlayPalette {
  toolkit::Color32 bar_fill = toolkit::Color32::rgb(255, 255, 255);
  toolkit::Color32 bar_stroke = toolkit::Color32::rgb(218, 218, 222);
  toolkit::Color32 bar_text = toolkit::Color32::rgb(28, 28, 32);
  toolkit::Color32 window_fill = toolkit::Color32::rgb(250, 250, 251);
  toolkit::Color32 window_stroke = toolkit::Color32::rgb(218, 218, 222);
  toolkit::Color32 popup_shadow = toolkit::Color32{0, 0, 0, 40};
  bool dark = false;
};

// What the document view hands the page input for one frame.
struct PageInputContext {
  std::span<const render::PageInfo> pages;
  // The document's comments, in document order.
  std::span<const render::CommentRecord> comments;
  std::span<const FieldView> fields;
  std::string author;
  // Numeric settings of the comment tools, when set.
  std::optional<double> text_box_font_size;
  std::optional<double> callout_font_size;
  std::optional<double> text_box_line_width;
  OverlayPalette palette;
  SurfaceRect canvas;
  std::array<int, 3> today{2000, 1, 1};  // year, month, day
  bool may_annotate = true;
  bool comments_hidden = false;
  bool keyboard_taken = false;
  bool show_page_size = false;
  bool cleanup_tool = false;
  bool edit_text_extra = false;
  SizeUnit unit = SizeUnit::Inches;
  EditorServices* services = nullptr;  // null: the unavailable ones
  const engine::Session* session = nullptr;
  EditorServices& editor_services() const { return services ? *services : unavailable_editor_services(); }
};

struct HoverTip {
  std::array<float, 2> position{0, 0};
  std::optional<std::string> text;
};

// What the document view needs to run the editors of a frame: the page
// input's context, the hover tip, and whether content editing is on (the
// Edit panel open, or the Add text or Edit text and objects tool).
struct EditorFrame {
  PageInputContext page_input;
  HoverTip tip;
  bool content_editing = false;
};

// Runs the overlays of the tab in their fixed order. True when the added
// text box editor took the pointer this frame: the Add text tool must not
// start a new box with the same click.
bool canvas_page_input(toolkit::Context& context, panes::DocTab& tab, const PageInputContext& page_context,
                       bool canvas_flag, const HoverTip& tip);

// The page size as the readout prints it ("8.50 × 11.00 in").
std::string page_size_text(float width, float height, SizeUnit unit);
// Whether the readout shows for a pointer at (x, y): the lower-left quarter
// of the canvas, the vertical middle line and the horizontal one excluded.
bool page_size_readout_wanted(const SurfaceRect& canvas, float x, float y);

// The page of the tab's last frame, when it was on screen.
const PlacedPage* visible_page(const panes::DocTab& tab, std::uint64_t page);
// A page point on the screen through the page's placement.
std::optional<std::array<float, 2>> page_to_screen_point(const panes::DocTab& tab,
                                                         std::span<const render::PageInfo> pages,
                                                         std::uint64_t page, engine::OpPoint point);
// The PDF point under a screen point of a placed page, and a screen
// rectangle in page space (both corners mapped, then ordered).
std::optional<engine::OpPoint> screen_to_page_point(const PlacedPage& placed,
                                                    std::span<const render::PageInfo> pages, float x, float y);
std::optional<engine::OpRect> screen_rect_to_page_rect(const PlacedPage& placed,
                                                       std::span<const render::PageInfo> pages,
                                                       const SurfaceRect& rect);
// Pixels per point of a placed page: its screen width (height when turned
// by a quarter) over its view width in points (at least 1).
float page_scale(const PlacedPage& placed, std::span<const render::PageInfo> pages);

// Floating-area ids: a fixed word and the tab's id.
std::string overlay_id(std::string_view word, std::uint64_t tab);

}  // namespace pdfdrell::ui::canvas
