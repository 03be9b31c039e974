#include <gtest/gtest.h>

#include "engine/engine/dispatcher.h"
#include "engine/ui/app/app_state.h"
#include "engine/ui/app/tests/pdf_fixture.h"

namespace pdfdrell::ui::app {
namespace {

using panes::WidgetEventKind;

// Accepts every operation except form values, which it refuses.
class FormRefusingDispatcher final : public engine::OperationDispatcher {
 public:
  Expected<void, engine::EngineError> check_edit_permission(const cos::Document&,
                                                            const engine::EditOp& op) override {
    if (op.as<engine::ops::FillField>() != nullptr) {
      return make_unexpected(engine::EngineError::message("the value doesn't fit the field"));
    }
    return {};
  }
  Expected<void, engine::EngineError> apply_edit_ops(cos::Document&, const engine::EditOp&,
                                                     engine::EditContext&) override {
    return {};
  }
};

// Records the form-field events instead of running scripts.
class EventApp : public AppState {
 public:
  std::vector<panes::WidgetEvent> events;

 protected:
  Expected<bool, std::string> run_widget_event(std::uint64_t, const panes::WidgetEvent& event) override {
    events.push_back(event);
    return false;
  }
};

void open_documents(AppState& app, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string pdf = testing::pdf_with_pages(3);
    auto bytes = std::make_shared<const ByteVector>(pdf.begin(), pdf.end());
    ASSERT_TRUE(app.open_pdf_bytes_now("doc" + std::to_string(i) + ".pdf", std::nullopt, bytes,
                                       std::nullopt, true));
  }
  app.engine().set_dispatcher(std::make_shared<FormRefusingDispatcher>());
}

panes::FormFieldEditor editor_for(std::string name, std::string typed) {
  panes::FormFieldEditor editor;
  editor.field_name = std::move(name);
  editor.value = {std::move(typed), ""};
  return editor;
}

// The page view turned a typed value into the pending edit.
void leave_typed_value(DocTab& tab, const std::string& field) {
  tab.committing_field_editor = editor_for(field, "typed");
  tab.pending_edit = engine::EditOp(engine::ops::FillField{field, nullptr});
}

std::size_t undo_depth(AppState& app, std::size_t tab) {
  return app.engine().find(app.tabs()[tab].document_id)->undo_stack().size();
}

TEST(PendingActions, NothingActiveNothingDone) {
  AppState app;
  app.deferred_commands().push_back({"file.save", 1});
  EXPECT_TRUE(app.apply_pending_actions());
  EXPECT_EQ(app.deferred_commands().size(), 1u);
}

TEST(PendingActions, ARefusedValueInTheOtherPaneBringsItsTabForwardWithTheTypedValue) {
  AppState app;
  open_documents(app, 2);
  auto& tabs = app.tabs_for_testing();
  tabs[1].pane = 1;
  app.split_view() = 0.5f;
  app.set_active_tab(1);
  app.set_active_tab(0);
  leave_typed_value(tabs[1], "name");
  app.deferred_commands().push_back({"file.save", tabs[0].document_id});

  EXPECT_FALSE(app.apply_pending_actions());
  EXPECT_EQ(app.active_tab(), std::optional<std::size_t>(1));
  ASSERT_TRUE(tabs[1].form_field_editor);
  EXPECT_EQ(tabs[1].form_field_editor->value.text, "typed");
  EXPECT_TRUE(tabs[1].form_field_editor->refused);
  EXPECT_FALSE(tabs[1].pending_edit);
  EXPECT_TRUE(app.deferred_commands().empty());
  ASSERT_TRUE(app.notice());
  EXPECT_NE(app.notice()->text.find("the value doesn't fit the field"), std::string::npos);
}

TEST(PendingActions, AnOtherPaneEditThatWorksReloadsTheTabsOfItsDocumentAndStaysBehind) {
  AppState app;
  open_documents(app, 1);
  auto& tabs = app.tabs_for_testing();
  // A second tab of the same document in the other pane.
  DocTab second;
  second.document_id = tabs[0].document_id;
  second.name = tabs[0].name;
  second.page_count = tabs[0].page_count;
  second.pane = 1;
  second.uid = 99;
  tabs.push_back(std::move(second));
  app.split_view() = 0.5f;
  app.set_active_tab(1);
  app.set_active_tab(0);
  tabs[1].pending_edit = engine::EditOp(engine::ops::RotatePages{{0}, 90});
  EXPECT_TRUE(app.apply_pending_actions());
  EXPECT_EQ(app.active_tab(), std::optional<std::size_t>(0));
  EXPECT_TRUE(tabs[0].pages_changed);
  EXPECT_EQ(undo_depth(app, 0), 1u);
}

TEST(PendingActions, ARefusedValueDropsTheButtonsMouseUpButNotItsMouseDown) {
  EventApp app;
  open_documents(app, 1);
  DocTab& tab = app.tabs_for_testing()[0];
  leave_typed_value(tab, "amount");
  tab.queued_widget_events = {{"submit", 7 * 65536, 0, WidgetEventKind::MouseDown},
                              {"submit", 7 * 65536, 0, WidgetEventKind::MouseUp}};
  EXPECT_FALSE(app.apply_pending_actions());
  ASSERT_EQ(app.events.size(), 2u);
  // The editor came back, so the field had the focus: its Focus event runs first.
  EXPECT_EQ(app.events[0].kind, WidgetEventKind::Focus);
  EXPECT_EQ(app.events[1].kind, WidgetEventKind::MouseDown);
  EXPECT_TRUE(tab.queued_widget_events.empty());
}

TEST(PendingActions, StoredValueLetsTheMouseUpRun) {
  EventApp app;
  open_documents(app, 1);
  DocTab& tab = app.tabs_for_testing()[0];
  tab.pending_edit = engine::EditOp(engine::ops::RotatePages{{0}, 90});
  tab.queued_widget_events = {{"submit", 7 * 65536, 0, WidgetEventKind::MouseUp}};
  EXPECT_TRUE(app.apply_pending_actions());
  ASSERT_EQ(app.events.size(), 1u);
  EXPECT_EQ(app.events[0].kind, WidgetEventKind::MouseUp);
}

TEST(PendingActions, FocusMovesBetweenFieldsAsBlurThenFocus) {
  EventApp app;
  open_documents(app, 1);
  DocTab& tab = app.tabs_for_testing()[0];
  tab.form_field_editor = editor_for("a", "");
  app.dispatch_field_focus_events(0);
  tab.form_field_editor = editor_for("b", "");
  app.dispatch_field_focus_events(0);
  app.dispatch_field_focus_events(0);
  ASSERT_EQ(app.events.size(), 3u);
  EXPECT_EQ(app.events[0].field_name, "a");
  EXPECT_EQ(app.events[0].kind, WidgetEventKind::Focus);
  EXPECT_EQ(app.events[1].field_name, "a");
  EXPECT_EQ(app.events[1].kind, WidgetEventKind::Blur);
  EXPECT_EQ(app.events[2].field_name, "b");
  EXPECT_EQ(app.events[2].kind, WidgetEventKind::Focus);
}

TEST(PendingActions, TheTurnActionRotatesThePageAsOneStep) {
  AppState app;
  open_documents(app, 1);
  app.tabs_for_testing()[0].pending_tab_action = panes::TabAction{11, 1, {}, 0};
  EXPECT_TRUE(app.apply_pending_actions());
  EXPECT_EQ(undo_depth(app, 0), 1u);
  EXPECT_FALSE(app.tabs()[0].pending_tab_action);
}

TEST(InPlaceEdits, ModifiedTabs) {
  AppState app;
  open_documents(app, 1);
  DocTab& tab = app.tabs_for_testing()[0];
  EXPECT_FALSE(app.tab_is_modified(0));
  tab.added_text_editor = panes::AddedTextEditor{{"   ", ""}, true};
  EXPECT_FALSE(app.tab_is_modified(0));
  tab.added_text_editor->text = "  a ";
  EXPECT_TRUE(app.tab_is_modified(0));
  tab.added_text_editor->is_new = false;
  EXPECT_FALSE(app.tab_is_modified(0));
  tab.fill_rado_text = canvas::FillRadoText{"x"};
  EXPECT_TRUE(app.tab_is_modified(0));
  tab.fill_rado_text.reset();
  tab.text_line_editor = panes::InPlaceText{"same", "same"};
  EXPECT_FALSE(app.tab_is_modified(0));
  tab.text_line_editor->text = "other";
  EXPECT_TRUE(app.tab_is_modified(0));
  EXPECT_FALSE(app.tab_is_modified(5));
}

TEST(InPlaceEdits, UndoTakesBackPolygonVerticesBeforeTheDocument) {
  AppState app;
  open_documents(app, 1);
  ASSERT_TRUE(app.engine().apply_batch(app.tabs()[0].document_id, engine::ops::RotatePages{{0}, 90}));
  DocTab& tab = app.tabs_for_testing()[0];
  tab.shape_in_progress = panes::ShapeInProgress{panes::ShapeInProgress::Kind::Polygon, {{0, 0}, {1, 1}, {2, 0}}};
  app.undo_in_editors();
  EXPECT_EQ(tab.shape_in_progress->points.size(), 2u);
  app.undo_in_editors();
  EXPECT_EQ(tab.shape_in_progress->points.size(), 1u);
  app.undo_in_editors();
  EXPECT_FALSE(tab.shape_in_progress);
  EXPECT_EQ(undo_depth(app, 0), 1u);
  app.undo_in_editors();
  EXPECT_EQ(undo_depth(app, 0), 0u);
}

TEST(InPlaceEdits, CommittingAFieldThatTheDocumentRefusesKeepsTheEditorOpen) {
  class ValueApp : public AppState {
   protected:
    std::optional<engine::EditOp> build_field_value_edit(const panes::FormFieldEditor& editor) const override {
      if (!editor.value.changed()) return std::nullopt;
      return engine::EditOp(engine::ops::FillField{editor.field_name, nullptr});
    }
  };
  ValueApp app;
  open_documents(app, 1);
  DocTab& tab = app.tabs_for_testing()[0];
  tab.form_field_editor = editor_for("name", "typed");
  EXPECT_TRUE(app.tab_is_modified(0));
  EXPECT_FALSE(app.commit_field_edit());
  ASSERT_TRUE(tab.form_field_editor);
  EXPECT_EQ(tab.form_field_editor->value.text, "typed");
  EXPECT_TRUE(tab.form_field_editor->refused);
  // A command that changes the document does not run past the refusal.
  int saves = 0;
  app.set_command_handler("file.save", [&saves](AppState&) { return ++saves > 0; });
  EXPECT_FALSE(app.execute_command("file.save"));
  EXPECT_EQ(saves, 0);
}

}  // namespace
}  // namespace pdfdrell::ui::app
