// The banners drawn by the document view over a real session: the pages
// start below them, and their buttons are pressed with the pointer.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/ui/app/tests/pdf_fixture.h"
#include "engine/ui/canvas/document_view.h"
#include "engine/ui/panes/doc_tab.h"
#include "engine/ui/toolkit/headless.h"
#include "engine/ui/toolkit/regions.h"

namespace pdfdrell::ui::canvas {
namespace {

// Signature validation answered by the test.
class FakeStatus final : public DocumentStatusSource {
 public:
  std::optional<std::vector<SignatureStatus>> statuses;
  std::optional<std::vector<SignatureStatus>> signature_statuses(const engine::Session&) const override {
    return statuses;
  }
  XfaKind xfa_kind(const engine::Session&) const override { return XfaKind::None; }
  std::optional<XfaLayoutSummary> xfa_layout(const engine::Session&) const override { return std::nullopt; }
  bool scripts_stopped(const engine::Session&) const override { return false; }
};

struct BannersView : ::testing::Test {
  engine::Engine engine;
  engine::Session* session = nullptr;
  panes::DocTab tab;
  toolkit::HeadlessPasses passes{1000, 800};
  toolkit::Context context;
  const toolkit::PaintRect area{0, 0, 1000, 800};
  FakeStatus status;
  DocumentViewSettings settings;

  void SetUp() override {
    const std::string pdf = app::testing::pdf_with_pages(3);
    auto bytes = std::make_shared<ByteVector>(pdf.begin(), pdf.end());
    const auto id = engine.open_bytes("three.pdf", std::nullopt, bytes, std::nullopt);
    ASSERT_TRUE(id) << id.error().text();
    session = engine.find(*id);
    tab.document_id = *id;
    tab.zoom_mode = ZoomMode::Fixed;
    toolkit::WindowInfo window;
    window.width = 1000;
    window.height = 800;
    window.focused = true;
    context.set_window(window);
    settings.document_status = &status;
  }
  DocumentViewResult frame() {
    context.set_pass_number(context.pass_number() + 1);
    passes.begin();
    const DocumentViewResult result = show_document_view(context, tab, session, area, settings);
    passes.end();
    return result;
  }
  // A press and release at the point; the results of the two frames.
  std::vector<DocumentViewResult> click(float x, float y) {
    passes.set_pointer(std::array<float, 2>{x, y});
    std::vector<DocumentViewResult> out{frame()};
    passes.set_pointer(std::array<float, 2>{x, y}, true);
    out.push_back(frame());
    passes.set_pointer(std::array<float, 2>{x, y}, false);
    out.push_back(frame());
    return out;
  }
  float first_page_top() const { return tab.page_placements.at(0).placement.rect.y0; }
};

// The rightmost button of the first banner, where the rows put it.
constexpr float kLastButtonX = 1000 - 14 - 6;
constexpr float kFirstRowMiddle = 7 + 14;

TEST_F(BannersView, PagesStartBelowTheBannersAndCloseClosesNextFrame) {
  frame();
  const float top_without = first_page_top();
  tab.revision_view = RevisionView{2, "original.pdf", false};
  frame();
  frame();
  EXPECT_GE(first_page_top(), top_without + 42 - 0.5f);

  const auto results = click(kLastButtonX, kFirstRowMiddle);
  ASSERT_TRUE(tab.close_requested);
  const auto& pressed = results.back();
  ASSERT_TRUE(pressed.banner_request);
  EXPECT_EQ(pressed.banner_request->kind, BannerRequest::Kind::CloseTab);
  EXPECT_FALSE(pressed.close_tab);

  tab.page_placements.clear();
  const DocumentViewResult next = frame();
  EXPECT_TRUE(next.close_tab);
  EXPECT_FALSE(tab.close_requested);
  EXPECT_TRUE(tab.page_placements.empty());  // nothing drawn in the closing frame
}

TEST_F(BannersView, ReloadAndDismissOfAChangedFile) {
  tab.changed_on_disk = true;
  tab.revision_view = RevisionView{2, "original.pdf", false};
  frame();
  auto results = click(kLastButtonX, kFirstRowMiddle);
  ASSERT_TRUE(results.back().banner_request);
  EXPECT_EQ(results.back().banner_request->kind, BannerRequest::Kind::Reload);
  EXPECT_TRUE(tab.changed_on_disk);

  // The dismiss button sits left of Reload.
  const float reload_width = toolkit::Painter::text_size("Reload", 13).first + 24;
  results = click(1000 - 14 - reload_width - 6 - 11, kFirstRowMiddle);
  EXPECT_FALSE(results.back().banner_request);
  EXPECT_FALSE(tab.changed_on_disk);
  EXPECT_FALSE(tab.close_requested);  // the revision banner came back, unpressed
}

TEST_F(BannersView, SignedDocumentOpensTheSignaturesPanel) {
  SignatureStatus s;
  s.is_signed = true;
  status.statuses = std::vector<SignatureStatus>{s};
  frame();
  const auto results = click(kLastButtonX, kFirstRowMiddle);
  ASSERT_TRUE(results.back().banner_request);
  EXPECT_EQ(results.back().banner_request->kind, BannerRequest::Kind::OpenSignaturesPanel);

  // Without validation there is nothing to sum up, and no bar.
  status.statuses.reset();
  frame();
  const float top = first_page_top();
  tab.changed_on_disk = false;
  status.statuses = std::vector<SignatureStatus>{s};
  frame();
  frame();
  EXPECT_GT(first_page_top(), top + 40);
}

TEST_F(BannersView, PagesTheRendererCutShortAreHeavyForTheTabsLife) {
  frame();
  const float top = first_page_top();
  tab.image_cache.cut_pages = {1};
  frame();
  frame();
  EXPECT_EQ(tab.heavy_pages, (std::set<std::uint64_t>{1}));
  EXPECT_GT(first_page_top(), top + 40);
  // A new rendering forgets its cut pages; the tab does not.
  tab.image_cache.cut_pages.clear();
  frame();
  EXPECT_EQ(tab.heavy_pages, (std::set<std::uint64_t>{1}));
}

TEST_F(BannersView, NarrowBannersPutTheirButtonsOnARowOfTheirOwn) {
  Banner banner;
  banner.message = "Short.";
  banner.buttons = {{BannerButton::Dismiss, "Dismiss", false}, {BannerButton::Reload, "Reload", false}};
  const auto height_at = [&](float width) {
    float height = 0;
    passes.begin();
    toolkit::show_area("narrow", {0, 0, 1000, 800}, [&] {
      height = draw_banner("narrow-banner", 0, 0, width, banner, BannerColours{}).height;
    });
    passes.end();
    return height;
  };
  EXPECT_FLOAT_EQ(height_at(600), 28 + 14);
  EXPECT_FLOAT_EQ(height_at(150), 28 + 28 + 14);
  EXPECT_FLOAT_EQ(height_at(99), 28 + 14);  // below 100 everything shares one row again
}

TEST_F(BannersView, TabWithoutSessionShowsNoBanners) {
  panes::DocTab other;
  other.changed_on_disk = true;
  passes.begin();
  const DocumentViewResult result = show_document_view(context, other, nullptr, area, settings);
  passes.end();
  EXPECT_FALSE(result.banner_request);
  EXPECT_TRUE(other.changed_on_disk);
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
