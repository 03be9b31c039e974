#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/control_plugin.h"
#include "engine/ui/app/tests/pdf_fixture.h"

namespace pdfdrell::ui::app {
namespace {

toolkit::PassOutput with_tree(std::vector<std::uint64_t> ids, bool has_tree) {
  toolkit::PassOutput output;
  output.access.emplace();
  for (const std::uint64_t id : ids) {
    toolkit::AccessNode node;
    node.id = id;
    node.label = "n" + std::to_string(id);
    output.access->nodes.push_back(node);
  }
  output.access->has_tree = has_tree;
  output.access->root = 7;
  output.access->focus = 9;
  return output;
}

TEST(ControlPlugin, InstalledOnceAndFilledAfterEachPass) {
  toolkit::Context context;
  const auto state = install_control_plugin(context);
  const auto second = install_control_plugin(context);
  EXPECT_EQ(context.plugins().all().size(), 1u);
  EXPECT_EQ(context.plugins().find<ControlPlugin>()->state(), state);
  EXPECT_NE(second, state);

  state->pass_flag = 1;
  context.run_end_pass_hooks(with_tree({3, 4, 3}, true));
  {
    std::lock_guard lock(state->mutex);
    EXPECT_EQ(state->pass_flag, 0);
    EXPECT_EQ(state->frames, 1u);
    EXPECT_TRUE(state->snapshot_taken);
    EXPECT_TRUE(state->tree_present);
    EXPECT_EQ(state->nodes.size(), 2u);  // the later node 3 replaced the earlier
    EXPECT_EQ(state->root, 7u);
    EXPECT_EQ(state->focus, 9u);
  }
  // A pass without a description leaves the stored one; a pass that asks for
  // another pass of its frame does not end the frame.
  toolkit::PassOutput more;
  more.wants_another_pass = true;
  context.run_end_pass_hooks(more);
  more.completed_passes = kPassesPerFrame;
  context.run_end_pass_hooks(more);
  std::lock_guard lock(state->mutex);
  EXPECT_EQ(state->frames, 2u);
  EXPECT_EQ(state->nodes.size(), 2u);
  EXPECT_TRUE(state->tree_present);
  EXPECT_TRUE(second->nodes.empty());
}

TEST(ControlPlugin, TabListsSkipTabsWithoutAnOpenDocument) {
  AppState app;
  const std::string pdf = testing::pdf_with_pages(3);
  const auto bytes = std::make_shared<const ByteVector>(pdf.begin(), pdf.end());
  ASSERT_TRUE(app.open_pdf_bytes_now("first.pdf", std::nullopt, bytes, std::nullopt, true));
  DocTab orphan;
  orphan.document_id = 999999;
  app.tabs_for_testing().push_back(std::move(orphan));
  ASSERT_TRUE(app.open_pdf_bytes_now("third.pdf", std::string("/tmp/third.pdf"), bytes, std::nullopt, true));
  ASSERT_EQ(app.tabs().size(), 3u);
  const std::size_t active = *app.active_tab();

  const auto entries = control_tab_entries(app);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["tab"], 0);
  EXPECT_EQ(entries[0]["name"], "first.pdf");
  EXPECT_TRUE(entries[0]["path"].is_null());
  EXPECT_EQ(entries[0]["pages"], 3);
  EXPECT_EQ(entries[0]["dirty"], false);
  EXPECT_EQ(entries[1]["tab"], 2);  // indices are not renumbered
  EXPECT_EQ(entries[1]["path"], "/tmp/third.pdf");
  EXPECT_EQ(entries[1]["active"], active == 2);
  EXPECT_EQ(entries[0].dump().substr(0, 14), "{\"tab\":0,\"doc\"");

  const auto menu = window_menu_document_entries(app);
  ASSERT_EQ(menu.size(), 2u);
  EXPECT_EQ(menu[1].command, "window.document");
  EXPECT_EQ(menu[1].arguments, (nlohmann::json{{"index", 2}}));
  EXPECT_EQ(menu[1].label, "third.pdf");
  EXPECT_EQ(menu[0].checked, active == 0);
  EXPECT_EQ(menu[1].checked, active == 2);
  EXPECT_FALSE(app.tab_title(1));
  EXPECT_FALSE(app.tab_title(3));
}

}  // namespace
}  // namespace pdfdrell::ui::app
