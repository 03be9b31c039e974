// The document view run headless over a real engine session: what a frame
// leaves on the tab (placements, render requests) and what the wheel does.
#include "engine/ui/canvas/document_view.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/ui/app/tests/pdf_fixture.h"
#include "engine/ui/panes/doc_tab.h"
#include "engine/ui/toolkit/headless.h"

namespace pdfdrell::ui::canvas {
namespace {

struct DocumentView : ::testing::Test {
  engine::Engine engine;
  engine::Session* session = nullptr;
  panes::DocTab tab;
  toolkit::HeadlessPasses passes{1000, 800};
  toolkit::Context context;
  const toolkit::PaintRect area{0, 0, 1000, 800};

  void SetUp() override {
    const std::string pdf = app::testing::pdf_with_pages(6);
    auto bytes = std::make_shared<ByteVector>(pdf.begin(), pdf.end());
    const auto id = engine.open_bytes("six.pdf", std::nullopt, bytes, std::nullopt);
    ASSERT_TRUE(id) << id.error().text();
    session = engine.find(*id);
    tab.document_id = *id;
    context.set_window({0, 0, 1000, 800, 1, false, false, true, false});
  }
  void frame() {
    context.set_pass_number(context.pass_number() + 1);
    passes.begin();
    show_document_view(context, tab, session, area, {});
    passes.end();
  }
};

TEST_F(DocumentView, FrameLaysOutPaintsAndAsksForTheVisiblePages) {
  frame();
  EXPECT_EQ(tab.page_count, 6u);
  EXPECT_EQ(tab.zoom_mode, ZoomMode::FitWidth);
  ASSERT_FALSE(tab.page_placements.empty());
  EXPECT_EQ(tab.page_placements[0].page, 0u);
  // Fit width: the page fills the view less 70 points each side.
  EXPECT_NEAR(tab.page_placements[0].placement.rect.width(), tab.view_width - 140, 0.5f);
  const auto& requests = tab.image_cache.frame_render_requests;
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].page, 0u);
  EXPECT_EQ(requests[0].render_options, tab.render_scale_key);
  EXPECT_TRUE(tab.image_cache.visible_pages.contains(0));
  EXPECT_TRUE(tab.page_view_shown);
}

TEST_F(DocumentView, TheFormulaHintIsDrawnOverThePagesWhenAskedFor) {
  auto model = std::make_shared<FormulaModel>();
  model->links = {{"Price", FieldReference{"Total"}}};
  tab.formula_model = model;
  tab.formula_model_revision = session->revision();
  tab.selected_field_for_hint = FieldReference{"Total"};
  const auto vertices = [&](bool wanted) {
    DocumentViewSettings settings;
    settings.formula_hint_wanted = wanted;
    int n = 0;
    for (int i = 0; i < 3; ++i) {  // the same pages, settled
      context.set_pass_number(context.pass_number() + 1);
      passes.begin();
      show_document_view(context, tab, session, area, settings);
      n = passes.end();
    }
    return n;
  };
  const int without = vertices(false);
  EXPECT_GT(vertices(true), without);
  tab.formula_model_revision = session->revision() + 1;
  EXPECT_EQ(vertices(true), without) << "a model of another revision is not shown";
}

TEST_F(DocumentView, WheelScrollsContinuousPagesAndTurnsSinglePages) {
  passes.set_pointer(std::array<float, 2>{500, 400});
  frame();
  frame();
  passes.set_wheel(0, -3);
  frame();
  passes.set_wheel(0, 0);
  for (int i = 0; i < 30; ++i) frame();  // the glide runs out
  EXPECT_GT(tab.last_scroll_offset[1], 100);

  panes::DocTab& t = tab;
  t.continuous = false;
  t.zoom_mode = ZoomMode::FitPage;
  t.current_page = 0;
  frame();
  frame();
  passes.set_wheel(0, -1);
  frame();
  passes.set_wheel(0, 0);
  frame();
  EXPECT_EQ(t.current_page, 1u);
}

TEST_F(DocumentView, CtrlWheelZoomsAboutThePointer) {
  tab.zoom_mode = ZoomMode::Fixed;
  tab.zoom = 1;
  passes.set_pointer(std::array<float, 2>{500, 300});
  frame();
  frame();
  passes.set_wheel(0, 1, true);
  frame();
  passes.set_wheel(0, 0, false);
  frame();
  EXPECT_FLOAT_EQ(tab.zoom, 1.1f);
  EXPECT_EQ(tab.zoom_mode, ZoomMode::Fixed);
}

TEST_F(DocumentView, MiddleButtonDragPansTheView) {
  passes.set_pointer(std::array<float, 2>{500, 600});
  frame();
  frame();
  passes.set_button(2, true);
  frame();
  passes.set_pointer(std::array<float, 2>{500, 400});
  frame();
  passes.set_button(2, false);
  frame();
  // The pages follow the pointer: 200 points up shows 200 points further down.
  EXPECT_NEAR(tab.last_scroll_offset[1], 200, 0.5f);
}

TEST_F(DocumentView, NoSessionDrawsNothing) {
  passes.begin();
  show_document_view(context, tab, nullptr, area, {});
  passes.end();
  EXPECT_TRUE(tab.page_placements.empty());
  EXPECT_TRUE(tab.image_cache.frame_render_requests.empty());
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
