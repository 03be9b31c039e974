// The document area of a pane for one tab, drawn once per frame: the pages
// laid out in the tab's layout and zoom, scrolled by the wheel, the Hand
// tool and the jumps other parts ask for, painted from the page-image cache,
// and the render requests of the frame left on the tab.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "engine/engine/engine.h"
#include "engine/ui/canvas/formula_hint.h"
#include "engine/ui/canvas/page_input.h"
#include "engine/ui/canvas/cache_pump.h"
#include "engine/ui/canvas/page_painting.h"
#include "engine/ui/canvas/signature_status.h"
#include "engine/ui/canvas/status_banners.h"
#include "engine/ui/toolkit/context.h"
#include "engine/ui/toolkit/painter.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

// What the document view reads of the application for a frame.
class PageOrganizer;
class SnapshotHost;

struct DocumentViewSettings {
  PagePalette palette;
  bool page_edge_shadows = true;
  bool animations = true;           // the "animation_effects" preference as it applies
  bool blocked = false;             // a dialog or prompt blocks the canvas
  bool keyboard_busy = false;
  std::uint8_t tool = 0;            // 0 Select, 1 Hand
  // The organize view: files dragged over the window, the panel and accent
  // colours, the grid zoom preference (read and written) and the page
  // organizer that draws the grid (a basic grid when none is given).
  bool files_hovered = false;
  toolkit::Color32 panel = toolkit::Color32::rgb(246, 246, 248);
  toolkit::Color32 accent = toolkit::Color32::rgb(0x1B, 0x63, 0xE0);
  float* grid_zoom_preference = nullptr;
  PageOrganizer* organizer = nullptr;
  // The application's side of the snapshot and marquee-zoom drags; without
  // one a finished drag only zooms (marquee) or is dropped.
  SnapshotHost* snapshot_host = nullptr;
  std::uint8_t tool_sub_kind = 0;
  bool form_editing = false;        // the Forms panel is open or the form field tool is active
  // The banners above the pages.
  BannerColours banner_colours;
  const DocumentStatusSource* document_status = nullptr;  // null: nothing known beyond the session
  bool show_secured_notice = true;
  bool flatten_fill_rado = false;
  // The documents in which the user placed a signature in this run.
  std::span<const std::uint64_t> signature_added_documents;
  bool formula_hint_wanted = false;  // the calculation-order view is showing
  FormulaHintColours hint_colours;
  // The overlays and in-place editors; none: the view shows none.
  const EditorFrame* editors = nullptr;
};

// What the view leaves for the application to carry out.
struct DocumentViewResult {
  // The tab asked to be closed (its revision banner's Close, last frame):
  // nothing was drawn, and the caller closes it.
  bool close_tab = false;
  std::optional<BannerRequest> banner_request;
  // The text of a copy job that finished this frame.
  std::optional<std::string> copied_text;
};

inline constexpr std::string_view kNoPagesText = "This document has no pages.";

// `session` is the tab's document, or null when it is not open.
DocumentViewResult show_document_view(toolkit::Context& context, panes::DocTab& tab, engine::Session* session,
                                      toolkit::PaintRect area, const DocumentViewSettings& settings);

// One frame of the canvas for the window: the page-image cache pump first,
// then the document view of the active tab over `area`. The result carries
// the text of a finished copy job, for the clipboard.
DocumentViewResult draw_document_canvas(toolkit::Context& context, engine::Engine& engine,
                                        std::span<panes::DocTab> tabs, std::optional<std::size_t> active_tab,
                                        toolkit::PaintRect area, const DocumentViewSettings& settings,
                                        std::optional<CopyJob>* copy_job = nullptr,
                                        bool clipboard_command_pending = false);

// The title a tab is shown under: its document's display title, or nothing
// when the index is not a tab or its document is not open.
std::optional<std::string> tab_title(std::span<const panes::DocTab> tabs, std::size_t index,
                                     const engine::Engine& engine);

}  // namespace pdfdrell::ui::canvas
