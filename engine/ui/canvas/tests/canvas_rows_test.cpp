// The small rows the canvas draws into menus, panels and dialogs.
#include <gtest/gtest.h>

#include <limits>

#include "engine/ui/canvas/link_rows.h"
#include "engine/ui/canvas/page_options.h"
#include "engine/ui/canvas/quick_tools.h"
#include "engine/ui/canvas/tests/fake_row_widgets.h"
#include "engine/ui/canvas/view_preferences.h"
#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {
namespace {

using testing::FakeRowWidgets;

TEST(QuickToolRow, ButtonsInOrder) {
  FakeRowWidgets ui;
  std::optional<std::uint8_t> slot;
  draw_quick_tool_row(ui, slot, true);
  const std::vector<std::string> expected = {
      "spacing 4",
      "icon rotate-ccw 24 Rotate view counterclockwise|Rotate view counterclockwise",
      "icon printer 24 Print|Print",
      "icon mouse-pointer-2 24 Select Tool|Select Tool",
      "icon hand 24 Hand Tool|Hand Tool",
      "icon zoom-in 24 Marquee Zoom|Marquee Zoom",
  };
  EXPECT_EQ(ui.calls, expected);
  EXPECT_FALSE(slot) << "no click, no action";
  EXPECT_FALSE(ui.menu_closed);
  EXPECT_TRUE(ui.disabled.empty());
}

TEST(QuickToolRow, AClickLeavesItsCodeAndClosesTheMenu) {
  struct Case {
    const char* icon;
    std::uint8_t code;
  };
  for (const Case c : {Case{"rotate-ccw", 0}, Case{"printer", 2}, Case{"mouse-pointer-2", 3}, Case{"hand", 4},
                       Case{"zoom-in", 5}}) {
    SCOPED_TRACE(c.icon);
    FakeRowWidgets ui;
    ui.clicks[c.icon] = true;
    std::optional<std::uint8_t> slot;
    draw_quick_tool_row(ui, slot, true);
    EXPECT_EQ(slot, c.code);
    EXPECT_TRUE(ui.menu_closed);
  }
}

TEST(QuickToolRow, PrintingNotAllowedGreysOutOnlyPrint) {
  FakeRowWidgets ui;
  ui.clicks["printer"] = true;
  std::optional<std::uint8_t> slot;
  draw_quick_tool_row(ui, slot, false);
  EXPECT_EQ(ui.disabled, std::vector<std::string>{"printer"});
  EXPECT_FALSE(slot);
  EXPECT_FALSE(ui.menu_closed);
}

TEST(QuickToolRow, TheDocumentViewCarriesOutTheCode) {
  panes::DocTab tab;
  tab.current_page = 4;
  EXPECT_FALSE(carry_out_quick_action(tab, kQuickRotateViewCounterclockwise));
  EXPECT_EQ(tab.rotation, 270);
  EXPECT_TRUE(tab.layout_dirty);
  ASSERT_TRUE(tab.pending_page_reveal);
  EXPECT_EQ(tab.pending_page_reveal->page, 4u);
  carry_out_quick_action(tab, kQuickRotateViewCounterclockwise);
  EXPECT_EQ(tab.rotation, 180);

  EXPECT_FALSE(carry_out_quick_action(tab, kQuickPrint));
  ASSERT_TRUE(tab.pending_tab_action);
  EXPECT_EQ(tab.pending_tab_action->code, 13);
  EXPECT_EQ(tab.pending_tab_action->text, "print.dialog");

  EXPECT_EQ(carry_out_quick_action(tab, kQuickHandTool), kQuickHandTool) << "the tools are the application's";
}

render::PageInfo page(float x0, float y0, float x1, float y1) {
  render::PageInfo info;
  info.crop_box = {x0, y0, x1, y1};
  return info;
}

TEST(PageOptions, EntriesAndTheirRequests) {
  const render::PageInfo pages[] = {page(0, 0, 595, 842), page(10, 20, 410, 320)};
  FakeRowWidgets ui;
  std::optional<PagesPanelRequest> request;
  draw_page_options_buttons(ui, pages, 0, request);
  const std::vector<std::string> expected = {"menu Insert a blank page after the selection",
                                             "menu Insert pages from a file\xE2\x80\xA6", "menu Duplicate pages"};
  EXPECT_EQ(ui.calls, expected);
  EXPECT_FALSE(request);

  ui.clicks["Insert a blank page after the selection"] = true;
  request = PagesPanelRequest{PagesPanelRequest::RunCommand{"stale"}};
  draw_page_options_buttons(ui, pages, 1, request);
  ASSERT_TRUE(request);
  const auto* edit = std::get_if<PagesPanelRequest::ApplyEdit>(&request->value);
  ASSERT_NE(edit, nullptr);
  const auto* blank = edit->op.as<engine::ops::InsertBlankPage>();
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->position, 2u);
  EXPECT_EQ(blank->width, 400);
  EXPECT_EQ(blank->height, 300);

  ui.clicks.clear();
  ui.clicks["Insert pages from a file\xE2\x80\xA6"] = true;
  draw_page_options_buttons(ui, pages, 1, request);
  EXPECT_TRUE(std::holds_alternative<PagesPanelRequest::InsertFromFile>(request->value));

  ui.clicks.clear();
  ui.clicks["Duplicate pages"] = true;
  draw_page_options_buttons(ui, pages, 1, request);
  const auto* run = std::get_if<PagesPanelRequest::RunCommand>(&request->value);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->id, "page.duplicate");
}

TEST(PageOptions, BlankPageSizeAndPlace) {
  const render::PageInfo pages[] = {page(0, 0, 595, 842), page(300, 50, 300, 50.25f), page(612, 792, 0, 0)};
  struct Case {
    std::uint64_t anchor;
    std::uint64_t position;
    double width, height;
  };
  const Case cases[] = {
      {0, 1, 595, 842},
      {1, 2, 1, 1},  // degenerate in both directions: 1 point each
      {2, 3, 612, 792},  // corners in either order
      {3, 4, 612, 792},  // past the last page: US Letter
      {std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::uint64_t>::max(), 612, 792},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anchor);
    const auto blank = blank_page_after(pages, c.anchor);
    EXPECT_EQ(blank.position, c.position);
    EXPECT_EQ(blank.width, c.width);
    EXPECT_EQ(blank.height, c.height);
  }
}

TEST(LinkRows, ZoomRow) {
  FakeRowWidgets ui;
  LinkZoomChoice choice{InitialZoom::Kind::Percent, 100};
  draw_link_zoom_row(ui, "link-dialog/dest", choice);
  const std::vector<std::string> expected = {"space 24", "label Zoom", "combo link-dialog/dest/zoom Actual Size"};
  EXPECT_EQ(ui.calls, expected);
  const std::vector<std::string> names = {"Fit Page", "Fit Width", "Fit Height", "Fit Visible",
                                          "Actual Size", "Inherit Zoom", "50%", "75%",
                                          "125%", "150%", "200%", "400%"};
  EXPECT_EQ(ui.combo_items, names);
  ui.combo_pick = 9;
  draw_link_zoom_row(ui, "link-dialog/dest", choice);
  EXPECT_EQ(choice, (LinkZoomChoice{InitialZoom::Kind::Percent, 150}));
  ui.combo_pick = 1;
  draw_link_zoom_row(ui, "link-dialog/dest", choice);
  EXPECT_EQ(ui.calls.back(), "combo link-dialog/dest/zoom 150%");
  EXPECT_EQ(choice.kind, InitialZoom::Kind::FitWidth);
}

TEST(LinkRows, UrlRowKeepsAnEmptyValueUntilTyping) {
  FakeRowWidgets ui;
  std::string url;
  draw_link_url_row(ui, url);
  const std::vector<std::string> expected = {"space 24", "text 360 https://www.example.com/ Link URL ="};
  EXPECT_EQ(ui.calls, expected);
  EXPECT_EQ(url, "") << "the hint is not a value";
  ui.typed = "https://quib.example/";
  draw_link_url_row(ui, url);
  EXPECT_EQ(url, "https://quib.example/");
}

TEST(ViewPreferences, SearchMatches) {
  EXPECT_EQ(settings_search_matches("Zoom to page level", "o"), 3u);
  EXPECT_EQ(settings_search_matches("Zoom to page level", "ZOOM"), 1u);
  EXPECT_EQ(settings_search_matches("aaaa", "aa"), 2u) << "matches do not overlap";
  EXPECT_EQ(settings_search_matches("mm", ""), 0u);
  EXPECT_EQ(settings_search_matches("m", "mm"), 0u);
}

TEST(ViewPreferences, DefaultZoomRow) {
  FakeRowWidgets ui;
  SettingsSearch search;
  DefaultZoomSetting zoom{0, 1.25f};
  draw_default_zoom_row(ui, search, {}, zoom);
  const std::vector<std::string> expected = {"setting Default zoom 13 ?", "options current 0 frame 1 2",
                                             "drag 125 8..6400 by 1%"};
  EXPECT_EQ(ui.calls, expected);
  ASSERT_EQ(ui.options.size(), 3u);
  EXPECT_EQ(ui.options[0].label, "Fit to width");
  EXPECT_EQ(ui.options[1].label, "Zoom to page level");
  EXPECT_EQ(ui.options[2].label, "Custom");
  EXPECT_EQ(ui.options[2].value, 3u) << "2 is not offered";
  EXPECT_FALSE(zoom.view_defaults_changed || zoom.custom_zoom_changed);

  ui.option_pick = 1;
  draw_default_zoom_row(ui, search, {}, zoom);
  EXPECT_EQ(zoom.mode, 1);
  EXPECT_TRUE(zoom.view_defaults_changed);
  EXPECT_FALSE(zoom.custom_zoom_changed);

  // Typing 150 while a fit mode is chosen switches to custom at 1.5.
  FakeRowWidgets typing;
  DefaultZoomSetting fit{0, 1};
  typing.drag_answer = 150;
  draw_default_zoom_row(typing, search, {}, fit);
  EXPECT_EQ(fit.mode, 3);
  EXPECT_FLOAT_EQ(fit.custom_zoom, 1.5f);
  EXPECT_TRUE(fit.custom_zoom_changed);
  EXPECT_FALSE(fit.view_defaults_changed);

  for (const double out_of_range : {2.0, 9000.0}) {
    typing.drag_answer = out_of_range;
    draw_default_zoom_row(typing, search, {}, fit);
    EXPECT_GE(fit.custom_zoom, 0.08f);
    EXPECT_LE(fit.custom_zoom, 64.0f);
  }
  FakeRowWidgets shown;
  DefaultZoomSetting huge{3, 500};
  draw_default_zoom_row(shown, search, {}, huge);
  EXPECT_EQ(shown.calls.back(), "drag 6400 8..6400 by 1%");
}

TEST(ViewPreferences, UnitsRowAndSearchScrolling) {
  FakeRowWidgets ui;
  SettingsSearch search{"mm", 0, true, false};
  std::uint8_t unit = 0;
  DefaultZoomSetting zoom;
  draw_default_zoom_row(ui, search, {}, zoom);
  draw_units_row(ui, search, {}, unit);
  EXPECT_EQ(search.matches, 1u);
  EXPECT_TRUE(search.scrolled);
  // Scrolled: zoom label, zoom options, units label, units options.
  EXPECT_EQ(ui.scrolled, (std::vector<bool>{false, false, false, true}));
  ASSERT_EQ(ui.options.size(), 4u);
  EXPECT_EQ(ui.options[1].label, "mm");

  // A later match in the same search scrolls nothing more.
  FakeRowWidgets again;
  draw_units_row(again, search, {}, unit);
  EXPECT_EQ(again.scrolled, (std::vector<bool>{false, false}));
  EXPECT_EQ(search.matches, 2u);

  again.option_pick = 3;
  draw_units_row(again, search, {}, unit);
  EXPECT_EQ(unit, 3);

  FakeRowWidgets label_first;
  SettingsSearch units{"units", 0, true, false};
  draw_units_row(label_first, units, {}, unit);
  EXPECT_EQ(label_first.scrolled, (std::vector<bool>{true, false})) << "the label matched first";
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
