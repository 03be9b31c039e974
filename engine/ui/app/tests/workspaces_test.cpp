#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/engine/dispatcher.h"
#include "engine/ui/app/app_state.h"
#include "engine/ui/app/tests/pdf_fixture.h"

namespace pdfdrell::ui::app {
namespace {

class AcceptingDispatcher final : public engine::OperationDispatcher {
 public:
  Expected<void, engine::EngineError> check_edit_permission(const cos::Document&,
                                                            const engine::EditOp&) override {
    return {};
  }
  Expected<void, engine::EngineError> apply_edit_ops(cos::Document&, const engine::EditOp&,
                                                     engine::EditContext&) override {
    return {};
  }
};

// A line of page text becomes a page rotation, standing in for the content edit.
class LineEditApp : public AppState {
 public:
  int lines_stored = 0;

 protected:
  std::optional<engine::EditOp> build_content_edit(const DocTab&, const panes::InPlaceText& line) const override {
    if (!line.changed()) return std::nullopt;
    ++const_cast<LineEditApp*>(this)->lines_stored;
    return engine::EditOp(engine::ops::RotatePages{{0}, 90});
  }
};

void open_documents(AppState& app, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string pdf = testing::pdf_with_pages(6);
    auto bytes = std::make_shared<const ByteVector>(pdf.begin(), pdf.end());
    ASSERT_TRUE(app.open_pdf_bytes_now("d" + std::to_string(i) + ".pdf", std::nullopt, bytes, std::nullopt, true));
  }
  app.engine().set_dispatcher(std::make_shared<AcceptingDispatcher>());
}

TEST(Workspaces, ReadingStoresTheEditedLineEmptiesTheDockAndGivesItBack) {
  LineEditApp app;
  open_documents(app, 1);
  app.dock_right_panel(SidePanelKind::Bookmarks);
  app.set_workspace(Workspace::Edit, true);
  EXPECT_EQ(app.canvas_tool(), canvas_tools::kObjectEditing);
  EXPECT_EQ(app.tool_category(), std::optional<std::string>("edit"));
  app.tabs_for_testing()[0].text_line_editor = panes::InPlaceText{"new", "old"};
  app.set_workspace(Workspace::Read, true);
  EXPECT_EQ(app.lines_stored, 1);
  EXPECT_FALSE(app.tabs()[0].text_line_editor);
  EXPECT_EQ(app.engine().find(app.tabs()[0].document_id)->undo_stack().size(), 1u);
  EXPECT_EQ(app.canvas_tool(), canvas_tools::kSelect);
  EXPECT_FALSE(app.settings().docking_right);
  EXPECT_FALSE(app.tool_category());
  app.set_workspace(Workspace::All, false);
  EXPECT_EQ(app.settings().docking_right, SidePanelKind::Bookmarks);
  EXPECT_FALSE(app.docked_before_read());
}

TEST(Workspaces, ModesHubAndDock) {
  AppState app;
  open_documents(app, 1);
  DocTab& tab = app.tabs_for_testing()[0];
  tab.page_selection = {2, 5};
  tab.current_page = 3;
  app.switch_mode("organize");
  EXPECT_TRUE(tab.organize_view_shown);
  EXPECT_TRUE(tab.page_selection.empty());
  EXPECT_EQ(tab.selection_anchor, std::optional<std::uint64_t>(3));
  EXPECT_EQ(tab.scroll_to_page, std::optional<std::uint64_t>(3));
  tab.page_selection = {2, 5};
  tab.current_page = 5;
  tab.enter_organize_view();
  EXPECT_EQ(tab.page_selection, (std::set<std::uint64_t>{2, 5}));
  app.switch_mode("export");
  EXPECT_FALSE(tab.organize_view_shown);

  app.set_workspace(Workspace::Sign, true);
  app.open_tools_hub();
  EXPECT_EQ(app.workspace(), Workspace::All);
  EXPECT_TRUE(app.tools_hub_open());
  EXPECT_EQ(app.hub_opened_from(), std::optional<std::uint64_t>(tab.document_id));

  app.dock_right_panel(SidePanelKind::Comments);
  app.toggle_right_panel();
  EXPECT_FALSE(app.settings().docking_right);
  EXPECT_TRUE(app.comments_panel_closed());
  EXPECT_TRUE(app.right_panel_closed());
  app.toggle_right_panel();
  EXPECT_EQ(app.settings().docking_right, SidePanelKind::Comments);
  EXPECT_FALSE(app.comments_panel_closed());
}

TEST(Workspaces, TabCyclingPassesThroughTheCombineTab) {
  AppState app;
  app.cycle_tab(true);  // nothing to cycle
  EXPECT_FALSE(app.active_tab());
  open_documents(app, 3);
  app.tabs_for_testing()[1].pane = 1;
  app.set_active_tab(std::nullopt);
  app.cycle_tab(false);
  EXPECT_EQ(app.active_tab(), std::optional<std::size_t>(2));  // the last tab of the main pane

  app.combine_tab().exists = true;
  app.cycle_tab(true);
  EXPECT_FALSE(app.active_tab());
  EXPECT_TRUE(app.combine_tab().shown);
  app.cycle_tab(true);
  EXPECT_EQ(app.active_tab(), std::optional<std::size_t>(0));
  EXPECT_FALSE(app.combine_tab().shown);
  // The second pane cycles on its own.
  app.set_active_tab(1);
  app.cycle_tab(true);
  EXPECT_EQ(app.active_tab(), std::optional<std::size_t>(1));
  EXPECT_TRUE(app.execute_command("view.previous_tab"));
}

TEST(Workspaces, SmallParsersAndTheHiddenInterfaceRecord) {
  EXPECT_EQ(parse_animation_effects("OFF"), AnimationEffects::Off);
  EXPECT_EQ(parse_animation_effects("Off"), AnimationEffects::Off);
  EXPECT_EQ(parse_animation_effects("System"), AnimationEffects::System);
  EXPECT_FALSE(parse_animation_effects("of"));
  EXPECT_FALSE(parse_animation_effects(""));

  AppState app;
  EXPECT_EQ(app.hidden_interface_record(), (prefs::Json{{"toolbar", false}, {"menubar", false}, {"window_ui", false}}));
  open_documents(app, 1);
  app.tabs_for_testing()[0].hide_menubar = true;
  EXPECT_EQ(app.hidden_interface_record(), (prefs::Json{{"toolbar", false}, {"menubar", true}, {"window_ui", false}}));
}

TEST(FullScreen, EveryTabReadsOnePageAtATimeAndComesBackAsItWas) {
  AppState app;
  toolkit::Context context;
  open_documents(app, 2);
  app.canvas_tool() = canvas_tools::kHand;
  DocTab& tab = app.tabs_for_testing()[0];
  tab.zoom = 1.5f;
  tab.zoom_mode = panes::ZoomMode::FitWidth;
  tab.continuous = true;
  tab.selected_text = "picked";
  app.set_full_screen(context, true);
  EXPECT_TRUE(app.full_screen());
  EXPECT_EQ(app.canvas_tool(), canvas_tools::kSelect);
  EXPECT_FALSE(tab.continuous);
  EXPECT_EQ(tab.zoom_mode, panes::ZoomMode::FitPage);
  EXPECT_FALSE(tab.selected_text);
  EXPECT_TRUE(app.tabs()[1].saved_view);
  // Entering again keeps the first saved tool and views.
  app.set_full_screen(context, true);
  tab.current_page = 4;
  app.set_full_screen(context, false);
  EXPECT_EQ(app.canvas_tool(), canvas_tools::kHand);
  EXPECT_TRUE(tab.continuous);
  EXPECT_EQ(tab.zoom_mode, panes::ZoomMode::FitWidth);
  EXPECT_FLOAT_EQ(tab.zoom, 1.5f);
  EXPECT_FALSE(tab.saved_view);
  EXPECT_EQ(tab.pending_page_reveal, (canvas::PageReveal{4, 0}));
  const auto commands = context.take_commands();
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].kind, toolkit::ViewportCommand::Kind::Fullscreen);
  EXPECT_TRUE(commands[0].flag);
  EXPECT_FALSE(commands[2].flag);

  // Restoring a tab without a saved view changes nothing.
  tab.pending_page_reveal = canvas::PageReveal{2, 0.5f};
  tab.restore_view();
  EXPECT_EQ(tab.pending_page_reveal, (canvas::PageReveal{2, 0.5f}));
  // Before the first frame the command changes the layout alone.
  EXPECT_TRUE(app.execute_command("view.full_screen"));
  EXPECT_TRUE(app.full_screen());
}

TEST(FullScreen, ZoomPercentages) {
  struct Case {
    std::string_view text;
    std::optional<float> zoom;
  };
  const Case cases[] = {{"150%", 1.5f},       {" 80 % ", 0.8f},   {"100%%", 1.0f},
                        {"\xC2\xA0" "50%", 0.5f}, {"0", std::nullopt}, {"-20%", std::nullopt},
                        {"abc", std::nullopt}, {"1e39", std::nullopt}, {"nan", std::nullopt},
                        {"inf%", std::nullopt}, {"", std::nullopt},  {"%", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const auto zoom = parse_zoom_percent(c.text);
    ASSERT_EQ(zoom.has_value(), c.zoom.has_value());
    if (zoom) {
      EXPECT_FLOAT_EQ(*zoom, *c.zoom);
    }
  }
  const auto tiny = parse_zoom_percent("1e-40");  // subnormal, still above zero
  EXPECT_TRUE(tiny);
}

}  // namespace
}  // namespace pdfdrell::ui::app
