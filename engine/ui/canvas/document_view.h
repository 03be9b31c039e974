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
#include "engine/ui/canvas/cache_pump.h"
#include "engine/ui/canvas/page_painting.h"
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
};

inline constexpr std::string_view kNoPagesText = "This document has no pages.";

// `session` is the tab's document, or null when it is not open.
void show_document_view(toolkit::Context& context, panes::DocTab& tab, engine::Session* session,
                        toolkit::PaintRect area, const DocumentViewSettings& settings);

// One frame of the canvas for the window: the page-image cache pump first,
// then the document view of the active tab over `area`. Answers the text of
// a finished copy job, for the clipboard.
std::optional<std::string> draw_document_canvas(toolkit::Context& context, engine::Engine& engine,
                                                std::span<panes::DocTab> tabs,
                                                std::optional<std::size_t> active_tab, toolkit::PaintRect area,
                                                const DocumentViewSettings& settings,
                                                std::optional<CopyJob>* copy_job = nullptr,
                                                bool clipboard_command_pending = false);

// The title a tab is shown under: its document's display title, or nothing
// when the index is not a tab or its document is not open.
std::optional<std::string> tab_title(std::span<const panes::DocTab> tabs, std::size_t index,
                                     const engine::Engine& engine);

}  // namespace pdfdrell::ui::canvas
