// One document tab: the view state of one open document in the window.
// It refers to its engine session by document id and belongs to a pane.
// The canvas, the panels and the application object all read and write it;
// the fields are grouped by who looks after them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pdfdrell::ui::panes {

// How a document is laid out: 0 one page at a time, 1 two pages side by
// side, 2 keep the tab's layout; and continuous scrolling.
struct PageLayoutChoice {
  std::uint8_t two_pages = 2;
  bool continuous = true;
  bool keeps() const { return two_pages == 2; }
  friend bool operator==(const PageLayoutChoice&, const PageLayoutChoice&) = default;
};

struct DocTab {
  std::uint64_t document_id = 0;
  std::string name;
  std::uint8_t pane = 0;  // main 0, second 1

  // Pages and layout.
  std::uint64_t page_count = 0;
  bool two_pages = false;
  bool continuous = true;
  std::uint64_t current_page = 0;

  // View state the window fit reads; the canvas keeps it.
  bool cover_page = false;       // two-page view: the first page stands alone
  bool fixed_zoom = false;       // a fixed percentage rather than a fit mode
  float zoom = 1;                // the factor of a fixed zoom
  bool page_gaps = true;         // gaps are drawn between pages
  std::uint16_t view_rotation = 0;  // clockwise degrees added by the view
  float canvas_width = 0, canvas_height = 0;  // the page area last laid out, points

  // Pages the user selected (ascending, no repeats).
  std::vector<std::uint64_t> selected_pages;
  // The selected pages, or the current page alone when none is selected.
  std::vector<std::uint64_t> pages_to_act_on() const;

  // Writes each part of the layout that differs; a choice that keeps the
  // two-page value leaves it alone.
  void set_page_layout(PageLayoutChoice choice);
};

}  // namespace pdfdrell::ui::panes
