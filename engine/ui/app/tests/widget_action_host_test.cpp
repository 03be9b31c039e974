// Form button and link actions carried out by the application after the
// canvas drew: notices in the window's words, page jumps, and a reset of the
// form left as the tab's pending edit.
#include "engine/ui/app/widget_action_host.h"

#include <gtest/gtest.h>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/tests/pdf_fixture.h"

namespace pdfdrell::ui::app {
namespace {

namespace wa = canvas::widget_actions;

struct WidgetActionsInTheApp : ::testing::Test {
  AppState app;
  void SetUp() override {
    const std::string pdf = testing::pdf_with_pages(5);
    auto bytes = std::make_shared<const ByteVector>(pdf.begin(), pdf.end());
    ASSERT_TRUE(app.open_pdf_bytes_now("form.pdf", std::nullopt, bytes, std::nullopt, true));
  }
  DocTab& tab() { return app.tabs_for_testing()[0]; }
  void click(canvas::WidgetAction action) {
    tab().pending_widget_action = canvas::PendingWidgetAction{"Order", 0, std::move(action)};
    app.run_tab_widget_action(0);
  }
  std::string notice() { return app.notice() ? app.notice()->text : "<none>"; }
};

TEST_F(WidgetActionsInTheApp, NoticesJumpsAndResets) {
  click(wa::Named{"GoBack"});
  EXPECT_EQ(notice(), "Order: the GoBack action isn't supported yet");
  click(wa::Message{"Thank you\u202e!"});
  EXPECT_EQ(notice(), "Thank you!");
  click(wa::GoTo{40});
  EXPECT_EQ(tab().current_page, 4u);
  click(wa::ImageField{});
  EXPECT_EQ(notice(), kFormChangesUnavailable);
  click(wa::ResetForm{});
  ASSERT_TRUE(tab().pending_edit);
  const auto* clear = tab().pending_edit->as<engine::ops::ClearForm>();
  ASSERT_NE(clear, nullptr);
  EXPECT_FALSE(clear->fields) << "every field";
  EXPECT_FALSE(tab().pending_widget_action);
}

TEST_F(WidgetActionsInTheApp, TheFormsSeamAnswersThatChangesAreNotAvailable) {
  AppWidgetActionHost host(app, tab().document_id);
  const std::vector<std::string> names = {"a"};
  const auto answer = host.field_hidden_change(names, true);
  ASSERT_TRUE(std::holds_alternative<std::string>(answer));
  EXPECT_EQ(std::get<std::string>(answer), kFormChangesUnavailable);
  EXPECT_TRUE(host.form_field_names().empty()) << "no fields in this document";
}

}  // namespace
}  // namespace pdfdrell::ui::app
