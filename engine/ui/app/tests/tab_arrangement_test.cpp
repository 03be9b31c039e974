#include <gtest/gtest.h>

#include "engine/engine/tests/fake_dispatcher.h"
#include "engine/ui/app/app_state.h"
#include "engine/ui/app/tests/pdf_fixture.h"

namespace pdfdrell::ui::app {
namespace {

// Tabs on documents opened from memory; two tabs may show one document.
class Tabs : public ::testing::Test {
 protected:
  std::uint64_t open(int pages) {
    const std::string text = testing::pdf_with_pages(pages);
    auto bytes = std::make_shared<const ByteVector>(as_bytes(text).begin(), as_bytes(text).end());
    EXPECT_TRUE(app_.open_bytes_now("doc.pdf", bytes, std::nullopt, true));
    return app_.tabs().back().document_id;
  }
  void second_tab_on(std::uint64_t document) {
    DocTab tab;
    tab.document_id = document;
    tab.name = "doc.pdf";
    tab.page_count = app_.engine().find(document)->page_count();
    app_.tabs_for_testing().push_back(std::move(tab));
  }

  AppState app_;
};

TEST_F(Tabs, TheOnlyTabMovedToTheSecondPaneComesBack) {
  open(1);
  app_.normalize_tabs();
  EXPECT_TRUE(app_.tabs_in_pane(1).empty());
  ASSERT_TRUE(app_.move_tab_to_pane(0, 1));
  EXPECT_TRUE(app_.split_view());
  EXPECT_FLOAT_EQ(app_.split_ratio(), 0.5f);
  EXPECT_EQ(app_.tabs_in_pane(1), std::vector<std::size_t>{0});
  app_.normalize_tabs();
  EXPECT_FALSE(app_.split_view());
  EXPECT_EQ(app_.tabs_in_pane(0), std::vector<std::size_t>{0});
  EXPECT_FALSE(app_.move_tab_to_pane(5, 1));
}

TEST_F(Tabs, MovingToThePaneThatShowsTheDocumentClosesTheMovedTab) {
  const std::uint64_t a = open(1);
  open(2);
  ASSERT_TRUE(app_.move_tab_to_pane(1, 1));  // b to the second pane
  app_.normalize_tabs();                     // the frame after: the second pane was active last
  second_tab_on(a);                          // a again, placed by the last active pane
  app_.normalize_tabs();
  ASSERT_EQ(app_.tabs().size(), 3u);
  EXPECT_EQ(app_.tabs()[2].pane, 1);
  const std::uint64_t kept = app_.tabs()[0].uid;
  ASSERT_TRUE(app_.move_tab_to_pane(2, 0));
  ASSERT_EQ(app_.tabs().size(), 2u);
  ASSERT_TRUE(app_.active_tab());
  EXPECT_EQ(app_.tabs()[*app_.active_tab()].uid, kept);
}

TEST_F(Tabs, AnEditThroughOneTabRenewsTheOther) {
  const std::uint64_t a = open(3);
  second_tab_on(a);
  app_.set_active_tab(1);
  app_.normalize_tabs();
  app_.engine().set_dispatcher(std::make_shared<engine::testing::FakeDispatcher>());
  ASSERT_TRUE(app_.engine().apply_batch(a, engine::EditOp(engine::ops::SetDocumentInfo{"Title", "x"})));
  app_.normalize_tabs();
  EXPECT_TRUE(app_.tabs()[0].reloaded) << "the other tab is renewed";
  EXPECT_FALSE(app_.tabs()[1].reloaded) << "the active tab is left alone";
}

TEST_F(Tabs, ActivatingTheSameTabEveryFrameKeepsTheCounter) {
  EXPECT_TRUE(app_.tabs_in_pane(0).empty());
  open(1);
  open(1);
  app_.normalize_tabs();
  const std::uint64_t counter = app_.activation_counter();
  for (int i = 0; i < 5; ++i) app_.normalize_tabs();
  EXPECT_EQ(app_.activation_counter(), counter);
  app_.set_active_tab(0);
  app_.normalize_tabs();
  EXPECT_EQ(app_.activation_counter(), counter + 1);
  EXPECT_GT(app_.tabs()[0].activation_stamp, app_.tabs()[1].activation_stamp);
}

}  // namespace
}  // namespace pdfdrell::ui::app
