// The organize view's rules and one headless frame of the grid over a real
// session.
#include "engine/ui/canvas/organize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/engine/engine.h"
#include "engine/ui/canvas/document_view.h"
#include "engine/ui/canvas/render_key.h"
#include "engine/ui/canvas/tests/fake_textures.h"
#include "engine/ui/panes/doc_tab.h"
#include "engine/ui/toolkit/headless.h"
#include "tools/testing/pdf_builder.h"

namespace pdfdrell::ui::canvas {
namespace {

using panes::DocTab;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(NearestDropSlot, BeforeOrAfterTheNearestCard) {
  // Two cards in a row, a gap of 20 between them, and a second row.
  const DropCell cells[] = {{0, {0, 0}, {100, 100}},
                            {1, {120, 0}, {220, 100}},
                            {2, {0, 120}, {100, 220}}};
  struct Case {
    std::array<float, 2> point;
    std::size_t slot;
  };
  const Case cases[] = {
      {{10, 50}, 0},    // left half: before
      {{90, 50}, 1},    // right half: after
      {{50, 50}, 1},    // exactly on the centre counts as right
      {{105, 50}, 1},   // between, nearer card 0, right of its centre
      {{115, 50}, 1},   // nearer card 1, left of its centre
      {{110, 50}, 1},   // half-way: the earlier card wins, right of its centre
      {{30, 400}, 2},   // below the last row goes to its nearest card
      {{260, 400}, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nearest_drop_slot(cells, c.point), c.slot) << c.point[0] << "," << c.point[1];
  }
  EXPECT_FALSE(nearest_drop_slot({}, {0, 0}));
  // A card whose minimum passes its maximum is infinitely far.
  const DropCell broken[] = {{0, {50, 50}, {0, 0}}, {5, {500, 500}, {600, 600}}};
  EXPECT_EQ(nearest_drop_slot(broken, {10, 10}), 5u);
}

TEST(GridRules, ZoomPreferenceCellSizeAndPermission) {
  EXPECT_EQ(grid_zoom_from_preference(1.5f, 10), 3.0f);
  EXPECT_EQ(grid_zoom_from_preference(1.5f, 0.1f), 0.5f);
  EXPECT_EQ(grid_zoom_from_preference(1.5f, kNaN), 1.5f);
  EXPECT_EQ(grid_zoom_from_preference(1.5f, std::numeric_limits<float>::infinity()), 1.5f);
  EXPECT_EQ(grid_cell_size(1), (std::array<float, 2>{190, 282}));

  crypt::Permissions no_assemble{3, ~(1u << 10), false};
  crypt::Permissions old_modify{2, 1u << 3, false};
  crypt::Permissions old_no_modify{2, ~(1u << 3), false};
  crypt::Permissions owner{4, 0, true};
  EXPECT_TRUE(may_reorganize(true, std::nullopt));
  EXPECT_FALSE(may_reorganize(false, std::nullopt));
  EXPECT_FALSE(may_reorganize(true, no_assemble));
  EXPECT_TRUE(may_reorganize(true, old_modify));
  EXPECT_FALSE(may_reorganize(true, old_no_modify));
  EXPECT_TRUE(may_reorganize(true, owner));
}

DocTab tab_with_pages(std::uint64_t n) {
  DocTab tab;
  tab.page_count = n;
  return tab;
}

const engine::ops::DeletePages* pending_delete(const DocTab& tab) {
  if (!tab.pending_edit) return nullptr;
  return tab.pending_edit->as<engine::ops::DeletePages>();
}

TEST(GridRules, OrganizeKeys) {
  DocTab all = tab_with_pages(3);
  all.page_selection = {0, 1, 2};
  apply_organize_keys(all, {.delete_key = true});
  EXPECT_FALSE(all.pending_edit);  // never every page

  DocTab none = tab_with_pages(3);
  none.current_page = 2;
  apply_organize_keys(none, {.backspace = true});
  ASSERT_NE(pending_delete(none), nullptr);
  EXPECT_EQ(pending_delete(none)->pages, (engine::PageList{2}));

  DocTab single = tab_with_pages(1);
  apply_organize_keys(single, {.delete_key = true});
  EXPECT_FALSE(single.pending_edit);

  DocTab both = tab_with_pages(5);
  both.page_selection = {1, 3};
  apply_organize_keys(both, {.delete_key = true, .escape = true});
  ASSERT_NE(pending_delete(both), nullptr);
  EXPECT_EQ(pending_delete(both)->pages, (engine::PageList{1, 3}));
  EXPECT_TRUE(both.page_selection.empty());

  DocTab clip = tab_with_pages(5);
  apply_organize_keys(clip, {.cut = true});
  EXPECT_EQ(clip.organize.request, kOrganizeCopy);
  EXPECT_TRUE(clip.organize.cut);
  apply_organize_keys(clip, {.copy = true, .paste = true});
  EXPECT_EQ(clip.organize.request, kOrganizePaste);
}

TEST(GridRules, ThumbnailBudgetAndPruning) {
  // 1000 pages at 1 pixel per point: a Letter page may be 67 pixels wide.
  EXPECT_EQ(thumbnail_budget_width(1000, 1, 612, 792), 67u);
  EXPECT_EQ(thumbnail_budget_width(1, 2, 612, 792), 480u);  // 240 wide at scale 2
  EXPECT_EQ(thumbnail_budget_width(0, kNaN, 0, 0), 60u);    // pages as 1 point, scale 0.25
  EXPECT_EQ(thumbnail_budget_width(5, 1, kNaN, 792), 1u);

  std::vector<render::PageInfo> pages(1000);
  for (auto& p : pages) {
    p.width = 612;
    p.height = 792;
  }
  testing::FakeWindow window;
  DocTab tab;
  tab.page_count = 1000;
  for (std::uint64_t page : {3u, 4u, 9u}) {
    tab.image_cache.grid_images[page] =
        GridImage{80, *window.context.load_texture("grid", 80, 100, std::vector<std::uint32_t>(8000))};
  }
  render::RenderRequest r3, r4;
  r3.page = 3;
  r4.page = 4;
  r3.render_options = r4.render_options = kGridKey;
  const SmallGridImage small[] = {{3, 80}, {4, 70}, {5000, 10}};
  prune_grid_textures(tab, pages, 1, small, {r3, r4});
  EXPECT_TRUE(tab.image_cache.grid_images.contains(3));   // 72 > 67
  EXPECT_FALSE(tab.image_cache.grid_images.contains(4));  // 63 <= 67
  EXPECT_FALSE(tab.image_cache.grid_images.contains(9));  // not reported
  ASSERT_EQ(tab.image_cache.frame_render_requests.size(), 1u);
  EXPECT_EQ(tab.image_cache.frame_render_requests[0].page, 3u);
  EXPECT_EQ(window.uploader->live.size(), 1u);
}

TEST(GridRules, PinchZoomKeepsAPageInPlace) {
  const GridCell cells[] = {{0, {0, -150, 100, 50}}, {1, {0, 60, 100, 260}}, {2, {110, 60, 210, 260}}};
  GridZoomInput in;
  in.zoom = 1;
  in.factor = 1.0005f;
  in.pointer_over_grid = true;
  in.pointer = std::array<float, 2>{150, 100};
  in.cells = cells;
  in.grid_top = 0;
  EXPECT_FALSE(grid_zoom_step(in));  // too small a change

  in.factor = 1.5f;
  auto change = grid_zoom_step(in);
  ASSERT_TRUE(change);
  EXPECT_FLOAT_EQ(change->zoom, 1.5f);
  EXPECT_EQ(change->anchor, (GridAnchor{2, 60}));  // the cell under the pointer

  in.pointer = std::array<float, 2>{500, 500};  // over no cell: the first below the top
  change = grid_zoom_step(in);
  ASSERT_TRUE(change);
  EXPECT_EQ(change->anchor, (GridAnchor{0, -150}));

  in.auto_scrolling = true;  // pinch ignored, a pending zoom is taken
  in.pending_zoom = 10.0f;
  change = grid_zoom_step(in);
  ASSERT_TRUE(change);
  EXPECT_EQ(change->zoom, 3.0f);

  in.pending_zoom = kNaN;
  EXPECT_FALSE(grid_zoom_step(in));
}

TEST(GridRules, OpeningAPageLeavesTheGridWithHistory) {
  DocTab tab = tab_with_pages(300);
  tab.organize_view_shown = true;
  tab.current_page = 7;
  tab.forward_history = {9};
  tab.pending_page_point = PagePoint{};
  open_page_from_grid(tab, 500);
  EXPECT_FALSE(tab.organize_view_shown);
  EXPECT_EQ(tab.current_page, 299u);
  EXPECT_EQ(tab.back_history, (std::vector<std::uint64_t>{7}));
  EXPECT_TRUE(tab.forward_history.empty());
  ASSERT_TRUE(tab.pending_page_reveal);
  EXPECT_EQ(tab.pending_page_reveal->page, 299u);
  EXPECT_EQ(tab.pending_page_reveal->fraction, 0.0f);
  EXPECT_FALSE(tab.pending_page_point);

  // The same page again adds no history.
  tab.organize_view_shown = true;
  open_page_from_grid(tab, 299);
  EXPECT_EQ(tab.back_history.size(), 1u);
}

// One frame of the organize view over a real session, headless.
struct OrganizeFrame : ::testing::Test {
  engine::Engine engine;
  engine::Session* session = nullptr;
  DocTab tab;
  toolkit::HeadlessPasses passes{1000, 800};
  testing::FakeWindow window;
  const toolkit::PaintRect area{0, 0, 1000, 800};
  float preference = 1.0f;

  void SetUp() override {
    const std::string pdf = pdfdrell::testing::text_pages_pdf(30);
    auto bytes = std::make_shared<ByteVector>(pdf.begin(), pdf.end());
    const auto id = engine.open_bytes("thirty.pdf", std::nullopt, bytes, std::nullopt);
    ASSERT_TRUE(id) << id.error().text();
    session = engine.find(*id);
    tab.document_id = *id;
    tab.organize_view_shown = true;
    toolkit::WindowInfo info;
    info.width = 1000;
    info.height = 800;
    info.focused = true;
    window.context.set_window(info);
  }
  void frame() {
    window.context.set_pass_number(window.context.pass_number() + 1);
    passes.begin();
    DocumentViewSettings settings;
    settings.grid_zoom_preference = &preference;
    show_document_view(window.context, tab, session, area, settings);
    passes.end();
  }
};

TEST_F(OrganizeFrame, GridAsksForThumbnailsAndOpensADoubleClickedPage) {
  preference = 10;
  frame();
  EXPECT_EQ(tab.grid_scale, 3.0f);
  EXPECT_EQ(preference, 3.0f);
  preference = 1;
  frame();
  EXPECT_FALSE(tab.page_view_shown);  // the page view did not run
  EXPECT_FALSE(tab.image_cache.thumbnail_wants.empty());
  EXPECT_TRUE(tab.image_cache.thumbnail_wants.contains(0));
  EXPECT_FALSE(tab.image_cache.thumbnail_wants.contains(29));  // far below the view
  EXPECT_GT(tab.organize.grid_rect.height(), 700);

  // Card 2 of the first row (cell 190 x 282, margin 16, gap 28).
  const std::array<float, 2> at{16 + 2 * (190 + 28) + 95, 40 + 16 + 140};
  passes.set_pointer(at);
  frame();
  passes.set_pointer(at, true);
  frame();
  EXPECT_EQ(tab.page_selection, (std::set<std::uint64_t>{2}));
  passes.set_pointer(at, false);
  frame();
  passes.set_pointer(at, true);
  frame();
  EXPECT_FALSE(tab.organize_view_shown);
  EXPECT_EQ(tab.current_page, 2u);
}

TEST_F(OrganizeFrame, AClickOnASelectedPageSelectsItAloneUnlessItDrags) {
  tab.page_selection = {0, 2};
  frame();
  const std::array<float, 2> at{16 + 2 * (190 + 28) + 95, 40 + 16 + 140};
  passes.set_pointer(at);
  frame();
  passes.set_pointer(at, true);
  frame();
  EXPECT_EQ(tab.page_selection, (std::set<std::uint64_t>{0, 2}));  // kept for a drag
  passes.set_pointer(at, false);
  frame();
  EXPECT_EQ(tab.page_selection, (std::set<std::uint64_t>{2}));
  EXPECT_FALSE(tab.pending_edit);
}

TEST_F(OrganizeFrame, DraggingAPageLeavesAMove) {
  frame();
  const std::array<float, 2> from{16 + 95, 40 + 16 + 140};
  const std::array<float, 2> to{16 + 3 * (190 + 28) + 170, 40 + 16 + 140};  // right half of card 3
  passes.set_pointer(from);
  frame();
  passes.set_pointer(from, true);
  frame();
  passes.set_pointer(to, true);
  frame();
  frame();
  passes.set_pointer(to, false);
  frame();
  ASSERT_TRUE(tab.pending_edit);
  const auto* move = tab.pending_edit->as<engine::ops::MovePages>();
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->pages, (engine::PageList{0}));
  EXPECT_EQ(move->position, 4u);
  EXPECT_FALSE(tab.organize.drag);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
