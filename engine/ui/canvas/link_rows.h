// Two rows of the link dialog: the zoom of a "Go to a page view" action and
// the web address of an "Open a web page" action. The dialog owns what they
// edit and builds the rows they are drawn in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/canvas/initial_zoom.h"
#include "engine/ui/canvas/row_widgets.h"

namespace pdfdrell::ui::canvas {

// The zoom a link's destination is shown at: a fit mode, inherit, or a percentage.
using LinkZoomChoice = InitialZoom;

// The choices the zoom row offers, in order.
std::vector<LinkZoomChoice> link_zoom_choices();
// The translated name of a choice ("Fit Width", "Actual Size", "150%").
std::string zoom_choice_name(const LinkZoomChoice& choice);

inline constexpr std::string_view kLinkUrlHint = "https://www.example.com/";

// `row_id` is the identity of the row the dialog allocated.
void draw_link_zoom_row(RowWidgets& ui, std::string_view row_id, LinkZoomChoice& choice);
void draw_link_url_row(RowWidgets& ui, std::string& url);

}  // namespace pdfdrell::ui::canvas
