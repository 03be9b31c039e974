#include "engine/ui/app/window_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/tests/pdf_fixture.h"
#include "tools/testing/pdf_builder.h"

namespace pdfdrell::ui::app {
namespace {

using Kind = toolkit::ViewportCommand::Kind;

std::vector<render::PageInfo> pages_of(std::initializer_list<std::pair<float, float>> sizes) {
  std::vector<render::PageInfo> pages;
  for (auto [w, h] : sizes) {
    render::PageInfo p;
    p.width = w;
    p.height = h;
    pages.push_back(p);
  }
  return pages;
}

TEST(WindowFit, PagesShownFollowTheTwoPageViewAndItsCoverPage) {
  struct Case {
    bool two_pages, cover;
    std::uint64_t current, count;
    std::vector<std::uint64_t> shown;
  };
  const Case cases[] = {
      {false, false, 3, 5, {3}},    {true, false, 3, 5, {2, 3}}, {true, false, 4, 5, {4}},
      {true, true, 0, 5, {0}},      {true, true, 1, 5, {1, 2}},  {true, true, 4, 5, {3, 4}},
      {true, true, 2, 3, {1, 2}},   {false, false, 5, 5, {}},
  };
  for (const Case& c : cases) {
    panes::DocTab tab;
    tab.two_pages = c.two_pages;
    tab.cover_page = c.cover;
    tab.current_page = c.current;
    EXPECT_EQ(pages_shown_with(tab, c.count), c.shown) << c.current << " of " << c.count;
  }
}

TEST(WindowFit, RequestMeasuresTheShownPagesWithTheViewRotation) {
  const auto pages = pages_of({{600, 300}, {300, std::nanf("")}, {450, 900}});
  panes::DocTab tab;
  tab.two_pages = true;
  tab.current_page = 1;
  auto request = viewer_fit_request(tab, pages);
  ASSERT_TRUE(request);
  EXPECT_FALSE(request->explicit_zoom);
  EXPECT_FLOAT_EQ(request->zoom_or_gap, 14);
  EXPECT_FLOAT_EQ(request->content_width, 900 * 1.3333334f);
  EXPECT_FLOAT_EQ(request->content_height, 300 * 1.3333334f);  // the NaN height is skipped
  EXPECT_FLOAT_EQ(request->extra_width, 154);
  EXPECT_FLOAT_EQ(request->extra_height, 56);

  tab.two_pages = false;
  tab.current_page = 2;
  tab.view_rotation = 270;
  tab.fixed_zoom = true;
  tab.zoom = 1.5f;
  tab.page_gaps = false;
  request = viewer_fit_request(tab, pages);
  ASSERT_TRUE(request);
  EXPECT_TRUE(request->explicit_zoom);
  EXPECT_FLOAT_EQ(request->zoom_or_gap, 1.5f);
  EXPECT_FLOAT_EQ(request->content_width, 900 * 1.3333334f);
  EXPECT_FLOAT_EQ(request->content_height, 450 * 1.3333334f);
  EXPECT_FLOAT_EQ(request->extra_width, 140);

  tab.current_page = 3;
  EXPECT_FALSE(viewer_fit_request(tab, pages));
}

WindowGeometry window_800x600() {
  WindowGeometry w;
  w.inner_size = {800, 600};
  w.page_area_size = {700, 500};  // 100 × 100 of chrome
  w.monitor_size = std::array<float, 2>{1920, 1080};
  w.outer_rect = std::array<float, 4>{10, 20, 810, 630};  // 10 × 30 of decorations
  return w;
}

TEST(WindowFit, PlannedSizesAndPositions) {
  ViewerFitRequest letter{false, 14, 816, 1056, 140, 56};
  ViewerFitRequest tiny{true, 1, 10, 10, 140, 56};
  ViewerFitRequest huge{false, 14, 20000, 500, 140, 56};
  ViewerFitRequest zoomed{true, 1.5f, 816, 1056, 140, 56};
  ViewerFitRequest zero_zoom{true, 0, 816, 1056, 140, 56};
  struct Case {
    const char* name;
    ViewerFitRequest request;
    bool fit, centre;
    std::vector<std::array<float, 2>> sizes;      // inner-size commands
    std::vector<std::array<float, 2>> positions;  // position commands
  };
  // Letter, page area 500 high: scale (500 - 56) / 1056; width 100 + 140 + 816 × scale.
  const float letter_w = std::round(100 + 140 + 816 * ((500.0f - 56) / 1056));
  const Case cases[] = {
      {"fit", letter, true, false, {{letter_w, 600}}, {}},
      {"tiny page", tiny, true, false, {{480, 360}}, {}},
      {"huge page", huge, true, false, {{std::round(1920 * 0.9f), 600}}, {}},
      {"explicit zoom", zoomed, true, false, {{std::round(100 + 140 + 816 * 1.5f), std::round(std::min(100 + 1056 * 1.5f + 56, 1080 * 0.9f))}}, {}},
      {"zero zoom", zero_zoom, true, false, {}, {}},
      {"centre only", letter, false, true, {}, {{std::round((1920 - 810) / 2.0f), std::round((1080 - 630) / 2.0f)}}},
      {"fit and centre", tiny, true, true, {{480, 360}}, {{std::round((1920 - 490) / 2.0f), std::round((1080 - 390) / 2.0f)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto commands = plan_viewer_fit_commands(window_800x600(), c.request, c.fit, c.centre);
    std::vector<std::array<float, 2>> sizes, positions;
    for (const auto& command : commands) {
      if (command.kind == Kind::InnerSize) {
        EXPECT_TRUE(positions.empty()) << "the size comes first";
        sizes.push_back({command.x, command.y});
      } else {
        ASSERT_EQ(command.kind, Kind::Position);
        positions.push_back({command.x, command.y});
      }
    }
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(positions, c.positions);
  }
}

TEST(WindowFit, NothingIsPlannedForAMaximizedFullScreenOrUnmeasuredWindow) {
  const ViewerFitRequest tiny{true, 1, 10, 10, 140, 56};
  auto maximized = window_800x600();
  maximized.maximized = true;
  auto fullscreen = window_800x600();
  fullscreen.fullscreen = true;
  auto no_area = window_800x600();
  no_area.page_area_size = {0, 500};
  for (const auto& w : {maximized, fullscreen, no_area}) {
    EXPECT_TRUE(plan_viewer_fit_commands(w, tiny, true, true).empty());
  }
  // A window already of the planned size and place gets no commands.
  auto settled = window_800x600();
  settled.inner_size = {480, 360};
  settled.page_area_size = {380, 260};
  settled.outer_rect = std::array<float, 4>{715, 345, 490, 390};
  EXPECT_TRUE(plan_viewer_fit_commands(settled, tiny, true, true).empty());
}

std::string pdf_asking_for_fit() {
  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R "
              "/ViewerPreferences << /FitWindow true /CenterWindow true >> >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  b.trailer("/Root 1 0 R");
  return b.build();
}

TEST(WindowFit, TheFrameFitsOnceThePageAreaIsLaidOutAndGivesUpAfterThirtyFrames) {
  const std::string text = pdf_asking_for_fit();
  auto bytes = std::make_shared<const ByteVector>(text.begin(), text.end());
  AppState app;
  ASSERT_TRUE(app.open_pdf_bytes_now("fit.pdf", std::nullopt, bytes, std::nullopt, true));
  ASSERT_EQ(app.tabs().size(), 1u);
  ASSERT_TRUE(app.pending_window_fit().pending());
  toolkit::Context context;
  toolkit::WindowInfo info;
  info.width = 800;
  info.height = 600;
  context.set_window(info);
  app.window_fit_step(context);
  app.window_fit_step(context);
  EXPECT_TRUE(context.take_commands().empty());
  EXPECT_EQ(app.pending_window_fit().frames_left, 28);
  // Third frame: the canvas has laid the page area out.
  app.tabs_for_testing()[0].canvas_width = 700;
  app.tabs_for_testing()[0].canvas_height = 500;
  app.window_fit_step(context);
  const auto commands = context.take_commands();
  ASSERT_EQ(commands.size(), 1u);  // no monitor or outer rectangle known: no centring
  EXPECT_EQ(commands[0].kind, Kind::InnerSize);
  EXPECT_FALSE(app.pending_window_fit().pending());

  // A page area that never gets a size: given up after 30 more frames.
  app.record_window_fit(app.tabs()[0].document_id, true, false);
  app.tabs_for_testing()[0].canvas_width = 0;
  for (int i = 0; i < 30; ++i) {
    app.window_fit_step(context);
    ASSERT_TRUE(app.pending_window_fit().pending()) << i;
  }
  app.window_fit_step(context);
  EXPECT_FALSE(app.pending_window_fit().pending());
  EXPECT_TRUE(context.take_commands().empty());
}

TEST(WindowFit, ASecondTabDropsTheFit) {
  const std::string text = pdf_asking_for_fit();
  const std::string plain = testing::pdf_with_pages(2);
  AppState app;
  ASSERT_TRUE(app.open_pdf_bytes_now("fit.pdf", std::nullopt,
                                     std::make_shared<const ByteVector>(text.begin(), text.end()),
                                     std::nullopt, true));
  ASSERT_TRUE(app.pending_window_fit().pending());
  ASSERT_TRUE(app.open_pdf_bytes_now("plain.pdf", std::nullopt,
                                     std::make_shared<const ByteVector>(plain.begin(), plain.end()),
                                     std::nullopt, false));
  for (auto& tab : app.tabs_for_testing()) {
    tab.canvas_width = 700;
    tab.canvas_height = 500;
  }
  toolkit::Context context;
  app.window_fit_step(context);
  EXPECT_FALSE(app.pending_window_fit().pending());
  EXPECT_TRUE(context.take_commands().empty());
}

}  // namespace
}  // namespace pdfdrell::ui::app
