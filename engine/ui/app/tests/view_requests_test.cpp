// The application carrying out what the banners above the pages ask for.
#include <gtest/gtest.h>

#include <memory>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/tests/pdf_fixture.h"

namespace pdfdrell::ui::app {
namespace {

struct ViewRequests : ::testing::Test {
  AppState app;
  void SetUp() override {
    for (const char* name : {"one.pdf", "two.pdf"}) {
      const std::string pdf = testing::pdf_with_pages(2);
      auto bytes = std::make_shared<ByteVector>(pdf.begin(), pdf.end());
      ASSERT_TRUE(app.open_pdf_bytes_now(name, std::nullopt, bytes, std::nullopt, true));
    }
    ASSERT_EQ(app.tabs().size(), 2u);
  }
  void request(std::size_t tab, canvas::BannerRequest::Kind kind, bool value = false) {
    canvas::DocumentViewResult result;
    result.banner_request = canvas::BannerRequest{kind, value};
    app.carry_out_view_result(tab, result);
  }
};

TEST_F(ViewRequests, BannerButtonsReachTheirSettingsDialogsAndPrompts) {
  using K = canvas::BannerRequest::Kind;
  const std::uint64_t first = app.tabs()[0].document_id;
  request(0, K::Reload);
  EXPECT_EQ(app.file_watch().reload_request, first);

  request(0, K::SetFieldHighlight, true);
  EXPECT_TRUE(app.settings().highlight_fields);
  EXPECT_NE(app.preferences_text().find("\"highlight_fields\":true"), std::string::npos);
  request(0, K::StopSecuredNotice);
  EXPECT_FALSE(app.settings().show_secured_notice);

  request(1, K::OpenAdvancedProperties);
  EXPECT_EQ(app.dialog_request(), DocumentDialogRequest::AdvancedProperties);
  request(1, K::OpenJavaScriptConsole);
  EXPECT_EQ(app.dialog_request(), DocumentDialogRequest::JavaScriptConsole);
  request(1, K::OpenSignaturesPanel);
  EXPECT_EQ(app.settings().docking_right, SidePanelKind::Signatures);

  request(1, K::Unlock);
  ASSERT_TRUE(app.permissions_prompt());
  EXPECT_EQ(app.permissions_prompt()->document_id, app.tabs()[1].document_id);
  EXPECT_EQ(app.permissions_prompt()->name, "two.pdf");
}

TEST_F(ViewRequests, ClosingTabGoesWithItsDocumentAndAGoneTabDoesNothing) {
  const std::uint64_t first = app.tabs()[0].document_id;
  const std::uint64_t second = app.tabs()[1].document_id;
  app.set_active_tab(1);
  canvas::DocumentViewResult close;
  close.close_tab = true;
  app.carry_out_view_result(0, close);
  ASSERT_EQ(app.tabs().size(), 1u);
  EXPECT_EQ(app.tabs()[0].document_id, second);
  EXPECT_EQ(app.active_tab(), 0u);
  EXPECT_EQ(app.engine().find(first), nullptr);

  // A request for a tab index that no longer exists changes nothing.
  canvas::DocumentViewResult reload;
  reload.banner_request = canvas::BannerRequest{canvas::BannerRequest::Kind::Reload};
  app.carry_out_view_result(5, reload);
  EXPECT_FALSE(app.file_watch().reload_request);
  app.carry_out_view_result(std::nullopt, close);
  EXPECT_EQ(app.tabs().size(), 1u);
}

}  // namespace
}  // namespace pdfdrell::ui::app
