#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/base/panic.h"
#include "engine/engine/dispatcher.h"
#include "engine/ui/app/app_state.h"
#include "engine/ui/app/run_command.h"
#include "engine/ui/app/tests/pdf_fixture.h"

namespace pdfdrell::ui::app {
namespace {

// Carries out every operation by leaving the document as it is, so that
// each applied operation is one undo step.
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

class PickerApp : public AppState {
 public:
  std::vector<DocumentPickerRequest> shown;

 protected:
  void spawn_document_picker(const DocumentPickerRequest& request) override { shown.push_back(request); }
};

std::string notice_text(const AppState& app) { return app.notice() ? app.notice()->text : ""; }

void open_document(AppState& app, int pages = 2) {
  const std::string pdf = testing::pdf_with_pages(pages);
  auto bytes = std::make_shared<const ByteVector>(pdf.begin(), pdf.end());
  ASSERT_TRUE(app.open_pdf_bytes_now("doc.pdf", std::nullopt, bytes, std::nullopt, true));
  ASSERT_EQ(app.active_tab(), std::optional<std::size_t>(app.tabs().size() - 1));
  app.engine().set_dispatcher(std::make_shared<AcceptingDispatcher>());
}

DocTab& active(AppState& app) { return app.tabs_for_testing()[*app.active_tab()]; }

bool enabled(const AppState& app, std::string_view id) {
  const auto* row = commands::find_command(id);
  EXPECT_NE(row, nullptr) << id;
  return row != nullptr && app.is_command_enabled(*row);
}

TEST(CommandAvailability, UndoFollowsAnEditedLineBeforeTheDocumentHasHistory) {
  AppState app;
  open_document(app);
  EXPECT_FALSE(enabled(app, "edit.undo"));
  active(app).text_line_editor = panes::InPlaceText{"changed", "original"};
  EXPECT_TRUE(enabled(app, "edit.undo"));
  active(app).text_line_editor = panes::InPlaceText{"original", "original"};
  EXPECT_FALSE(enabled(app, "edit.undo"));
  // An unchanged line does not hide an edited text box.
  active(app).added_text_editor = panes::AddedTextEditor{{"typed", ""}, true};
  EXPECT_TRUE(enabled(app, "edit.undo"));
  EXPECT_FALSE(enabled(app, "edit.redo"));
}

TEST(CommandAvailability, TheCombineTabAnswersForUndoAndRedoAlone) {
  AppState app;
  open_document(app);
  ASSERT_TRUE(app.engine().apply_batch(app.tabs()[0].document_id, engine::ops::RotatePages{{0}, 90}));
  app.set_active_tab(std::nullopt);
  app.combine_tab() = CombineTabState{true, true, 0, 2};
  EXPECT_FALSE(enabled(app, "edit.undo"));
  EXPECT_TRUE(enabled(app, "edit.redo"));
  app.combine_tab().undo_depth = 1;
  EXPECT_TRUE(enabled(app, "edit.undo"));
  // Other commands are judged with no document.
  EXPECT_FALSE(enabled(app, "file.save"));
  EXPECT_TRUE(enabled(app, "file.open"));
}

TEST(CommandAvailability, RulesById) {
  AppState app;
  EXPECT_FALSE(enabled(app, "edit.copy"));
  app.comment_clipboard() = "<xfdf/>";
  EXPECT_FALSE(enabled(app, "comment.paste"));  // pasting needs a document first
  open_document(app);
  EXPECT_TRUE(enabled(app, "comment.paste"));
  app.comment_clipboard().reset();
  EXPECT_FALSE(enabled(app, "comment.paste"));
  DocTab& tab = active(app);
  EXPECT_FALSE(enabled(app, "edit.copy"));
  tab.selected_text = "";
  EXPECT_FALSE(enabled(app, "edit.copy"));
  tab.all_text_selected = true;
  EXPECT_TRUE(enabled(app, "edit.copy"));
  tab.organize_view_shown = true;
  EXPECT_FALSE(enabled(app, "edit.copy"));
  EXPECT_FALSE(enabled(app, "view.layout.cover"));
  tab.two_pages = true;
  EXPECT_TRUE(enabled(app, "view.layout.cover"));
  EXPECT_FALSE(enabled(app, "comment.copy"));
  tab.selected_comment = 7;
  EXPECT_TRUE(enabled(app, "comment.copy"));
  EXPECT_FALSE(enabled(app, "view.next_view"));
  EXPECT_FALSE(enabled(app, "view.previous_view"));
  tab.back_history.push_back({});
  EXPECT_TRUE(enabled(app, "view.previous_view"));
}

TEST(CommandInvocation, ADocumentToolWithoutADocumentAsksForOneAndQueuesTheSecondAsk) {
  PickerApp app;
  app.invoke_command("export.docx");
  ASSERT_EQ(app.shown.size(), 1u);
  EXPECT_EQ(app.shown[0].title, "Export to Word");
  EXPECT_EQ(app.shown[0].command, "export.docx");
  EXPECT_TRUE(app.user_asked_to_open());
  EXPECT_EQ(notice_text(app), "");
  app.invoke_command("export.docx");
  EXPECT_EQ(app.shown.size(), 1u);
  EXPECT_EQ(app.waiting_document_pickers().size(), 1u);
  EXPECT_EQ(notice_text(app), "Another file dialog is still open. This one will open when it closes.");
  // Closing the first dialog without a choice starts the waiting one.
  app.document_picker_closed(std::nullopt, "export.docx");
  EXPECT_EQ(app.shown.size(), 2u);
  EXPECT_TRUE(app.waiting_document_pickers().empty());
}

TEST(CommandInvocation, IdsThatAreNotCommandsAreExplained) {
  struct Case {
    std::string_view id, notice;
  };
  const Case cases[] = {
      {"ai.ask", "`ai.ask` needs an AI provider (off by default)"},
      {"export.ps", "`export.ps` ships in milestone M10"},
      {"js.console", "`js.console` ships in milestone M6"},
      {"no.such.thing", "`no.such.thing` is not available yet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    PickerApp app;
    app.invoke_command(c.id);
    EXPECT_EQ(notice_text(app), c.notice);
    EXPECT_TRUE(app.shown.empty());
  }
}

TEST(CommandInvocation, ACommandThatFaultsIsCaughtAndKeepsTheActiveTabValid) {
  AppState app;
  open_document(app);
  app.set_command_handler("file.save", [](AppState& a) -> bool {
    a.set_active_tab(5);
    throw InternalError("save exploded");
  });
  EXPECT_TRUE(app.execute_command("file.save"));
  EXPECT_EQ(notice_text(app),
            "That didn't work: an internal error stopped it (save exploded). Your documents are unchanged.");
  EXPECT_EQ(app.active_tab(), std::optional<std::size_t>(0));
}

TEST(CommandInvocation, RefusalsAndUnknownIds) {
  AppState app;
  EXPECT_FALSE(app.execute_command("no.such.command"));
  EXPECT_EQ(notice_text(app), "");
  EXPECT_FALSE(app.execute_command("file.save"));
  EXPECT_EQ(notice_text(app), "Open a document first");
  open_document(app);
  EXPECT_FALSE(app.execute_command("edit.undo"));
  EXPECT_EQ(notice_text(app), "Nothing to undo");
  EXPECT_FALSE(app.execute_command("page.delete"));
  EXPECT_EQ(notice_text(app), "`page.delete` is not available yet");
}

TEST(CommandInvocation, UndoAndRedoRunThroughTheEngine) {
  AppState app;
  open_document(app);
  ASSERT_TRUE(app.engine().apply_batch(app.tabs()[0].document_id, engine::ops::RotatePages{{0}, 90}));
  EXPECT_TRUE(app.execute_command("edit.undo"));
  EXPECT_EQ(notice_text(app), "Undid Rotate page");
  EXPECT_TRUE(enabled(app, "edit.redo"));
  EXPECT_TRUE(app.execute_command("edit.redo"));
  EXPECT_EQ(notice_text(app), "Redid Rotate page");
}

TEST(CommandInvocation, ShortcutsWaitWhileAFormFieldIsTyped) {
  AppState app;
  toolkit::Context context;
  open_document(app);
  int runs = 0;
  app.set_command_handler("file.save", [&runs](AppState&) { return ++runs > 0; });
  panes::FormFieldEditor editor;
  editor.field_name = "name";
  editor.value = {"typed", ""};
  active(app).form_field_editor = editor;
  app.run_or_defer_command(context, "file.save");
  EXPECT_EQ(runs, 0);
  ASSERT_EQ(app.deferred_commands().size(), 1u);
  EXPECT_EQ(app.deferred_commands()[0], (DeferredCommand{"file.save", app.tabs()[0].document_id}));
  active(app).form_field_editor.reset();
  app.run_or_defer_command(context, "file.save");
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace pdfdrell::ui::app
