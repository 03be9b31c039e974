// The "Page options" section of the page-editing panel: insert a blank page
// after the selection, insert pages from a file, duplicate pages. Drawing
// changes nothing; a chosen entry leaves one request in the panel's slot.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "engine/engine/edit_op.h"
#include "engine/render/geometry.h"
#include "engine/ui/canvas/row_widgets.h"

namespace pdfdrell::ui::canvas {

struct PagesPanelRequest {
  struct ApplyEdit {
    engine::EditOp op;
  };
  struct InsertFromFile {};
  struct RunCommand {
    std::string id;
  };
  std::variant<ApplyEdit, InsertFromFile, RunCommand> value;
};

// The blank page that goes after `anchor`: the anchor's page size (each side
// at least 1 point), or US Letter when the anchor is not a page.
engine::ops::InsertBlankPage blank_page_after(std::span<const render::PageInfo> pages, std::uint64_t anchor);

// `anchor` is the last selected page, or the current page when none is selected.
void draw_page_options_buttons(RowWidgets& ui, std::span<const render::PageInfo> pages, std::uint64_t anchor,
                               std::optional<PagesPanelRequest>& request);

}  // namespace pdfdrell::ui::canvas
