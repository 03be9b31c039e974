#include "engine/ui/canvas/area_snapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/engine/engine.h"
#include "engine/ui/panes/doc_tab.h"
#include "tools/testing/pdf_builder.h"

namespace pdfdrell::ui::canvas {
namespace {

using panes::DocTab;

TEST(AreaRender, ScaleAndTile) {
  // 300 pixels per inch beats 4/3 at one pixel per point.
  const AreaRect square{0, 0, 100, 100};
  const float s = area_render_scale(square, 1, 1.0f);
  EXPECT_FLOAT_EQ(s, 300.0f / 72.0f);
  EXPECT_EQ(*area_pixel_tile(square, s), (render::TileRect{0, 0, 417, 417}));
  // A finer screen wins: zoom 4 at 2 pixels per point.
  EXPECT_FLOAT_EQ(area_render_scale(square, 4, 2.0f), 4 * 4.0f / 3.0f * 2);
  // An unknown window counts as 2 pixels per point.
  EXPECT_FLOAT_EQ(area_render_scale(square, 2, std::nullopt), 2 * 4.0f / 3.0f * 2);
  // The long side stays at 4095 pixels.
  const AreaRect strip{0, 0, 5000, 10};
  EXPECT_FLOAT_EQ(area_render_scale(strip, 1, 1.0f), 0.819f);
  // Fractional positions widen outwards.
  const AreaRect odd{10.3f, 20.7f, 30.1f, 40.2f};
  EXPECT_EQ(*area_pixel_tile(odd, 2), (render::TileRect{20, 41, 40, 39}));
  // The smallest scale cannot keep a huge area under the pixel limit.
  const AreaRect huge{0, 0, 1e6f, 1e6f};
  const float tiny = area_render_scale(huge, 1, 1.0f);
  EXPECT_FLOAT_EQ(tiny, 0.01f);
  EXPECT_EQ(area_pixel_tile(huge, tiny).error(), kAreaTooLarge);
}

TEST(AreaRender, NamesAndPrintArea) {
  EXPECT_EQ(snapshot_image_name("Report.pdf"), "Report area.png");
  EXPECT_EQ(snapshot_image_name("report.pdf.pdf"), "report area.png");
  EXPECT_EQ(snapshot_image_name("scan.Pdf"), "scan.Pdf area.png");
  EXPECT_EQ(snapshot_image_name("a.pdf.PDF"), "a.pdf area.png");  // ".PDF" only after ".pdf"
  EXPECT_EQ(snapshot_image_name(""), " area.png");
  EXPECT_EQ(print_area_of({100, 600, 300, 700}, 792), (std::array<double, 4>{100, 92, 300, 192}));
  EXPECT_EQ(print_area_of({300, 700, 100, 600}, 792), (std::array<double, 4>{100, 92, 300, 192}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(print_area_of({100, 600, nan, nan}, 792), (std::array<double, 4>{100, 192, 100, 192}));
}

TEST(AreaRender, PngKeepsSizeAndStraightensAlpha) {
  const std::vector<std::uint32_t> pixels = {0xff0000ffu, 0x80000080u, 0, 0xffffffffu};
  const auto png = pixmap_to_png(2, 2, pixels);
  ASSERT_TRUE(png) << png.error();
  ASSERT_GT(png->size(), 24u);
  EXPECT_EQ(int((*png)[1]), 'P');
  EXPECT_EQ(int((*png)[19]), 2);  // IHDR width
  EXPECT_EQ(int((*png)[23]), 2);  // IHDR height
  EXPECT_FALSE(pixmap_to_png(3, 2, pixels));
}

struct SessionFixture : ::testing::Test {
  engine::Engine engine;
  engine::Session* session = nullptr;
  void SetUp() override {
    const std::string pdf = pdfdrell::testing::text_pages_pdf(2);
    auto bytes = std::make_shared<ByteVector>(pdf.begin(), pdf.end());
    const auto id = engine.open_bytes("two.pdf", std::nullopt, bytes, std::nullopt);
    ASSERT_TRUE(id) << id.error().text();
    session = engine.find(*id);
  }
};

TEST_F(SessionFixture, RendersAnAreaOfThePage) {
  const AreaRect area{10, 20, 110, 70};
  const auto image = render_page_area(session, 1, 1.0f, 0, area);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 417u);
  EXPECT_EQ(image->height, 209u);
  EXPECT_EQ(image->pixels.size(), 417u * 209u);
  EXPECT_EQ(render_page_area(nullptr, 1, 1.0f, 0, area).error(), kNoDocument);
  // Past the time limit the render gives up with the workers' words.
  const auto late = render_page_area(session, 1, 1.0f, 0, area, std::chrono::nanoseconds(1));
  if (!late) {
    EXPECT_EQ(late.error(),
              "page 1 took longer than 1 s and was skipped; the page may be damaged or extremely complex");
  }
  // The PDF rectangle of a page maps to the page view from its top-left.
  const auto& info = session->pages()[0];
  const AreaRect mapped = page_rect_to_area(info, {10, info.height - 70, 110, info.height - 20});
  EXPECT_NEAR(mapped.left, 10, 1e-3);
  EXPECT_NEAR(mapped.top, 20, 1e-3);
  EXPECT_NEAR(mapped.right, 110, 1e-3);
  EXPECT_NEAR(mapped.bottom, 70, 1e-3);
}

class FakeHost final : public SnapshotHost {
 public:
  bool copy_allowed = true;
  std::optional<std::string> copy_error;
  std::optional<std::string> render_error;
  std::optional<std::string> preset;
  std::optional<SnapshotPixels> pixels;
  const engine::Session* session = nullptr;
  std::vector<std::string> notices;
  int copies = 0, renders = 0;
  std::optional<std::pair<std::uint64_t, std::array<double, 4>>> print_area;
  std::vector<std::pair<std::string, std::size_t>> saved;            // path, bytes
  std::vector<std::pair<std::string, std::string>> dialogs;          // title, name

  bool check_copy_allowed(std::uint64_t) override {
    if (!copy_allowed) notices.push_back("The document's security settings don't allow copying text and images");
    return copy_allowed;
  }
  Expected<std::array<std::uint32_t, 2>, std::string> copy_area_snapshot(const DocTab& tab, std::uint64_t page,
                                                                         const std::array<float, 4>& rect) override {
    ++copies;
    if (copy_error) return make_unexpected(*copy_error);
    pixels = SnapshotPixels{tab.document_id, page, rect, AreaImage{2, 1, {0xff0000ffu, 0xff00ff00u}}};
    return std::array<std::uint32_t, 2>{834, 417};
  }
  Expected<AreaImage, std::string> render_area(const DocTab&, std::uint64_t, const std::array<float, 4>&) override {
    ++renders;
    if (render_error) return make_unexpected(*render_error);
    return AreaImage{1, 1, {0xffffffffu}};
  }
  const SnapshotPixels* last_snapshot_pixels() const override { return pixels ? &*pixels : nullptr; }
  void show_notice(std::string_view english, std::vector<std::pair<std::string, std::string>> values) override {
    std::string text(english);
    for (const auto& [key, value] : values) {
      const std::string mark = "{" + key + "}";
      if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
    }
    notices.push_back(text);
  }
  bool open_print_dialog_with_area(std::uint64_t page, const std::array<double, 4>& area) override {
    print_area = {page, area};
    return true;
  }
  const engine::Session* session_of(const DocTab&) const override { return session; }
  std::optional<std::string> preset_output_path() const override { return preset; }
  void save_bytes(const std::string& path, ByteVector bytes) override { saved.emplace_back(path, bytes.size()); }
  void save_dialog(std::string title, std::string name, ByteVector) override { dialogs.emplace_back(title, name); }
};

FinishedDrag drag(std::array<float, 4> page_rect, std::array<float, 4> screen = {0, 0, 0, 0}) {
  return FinishedDrag{screen, 0, page_rect};
}

TEST(SnapshotDrag, SizeCopyAndNotices) {
  DocTab tab;
  tab.document_id = 5;
  FakeHost host;
  tab.snapshot.finished_drag = drag({10, 10, 11.9f, 20});
  handle_finished_drag(tab, kSnapshotTool, &host);
  EXPECT_FALSE(tab.snapshot.finished_drag);
  EXPECT_EQ(host.copies, 0);
  EXPECT_TRUE(host.notices.empty());

  tab.snapshot.finished_drag = drag({10, 10, 12, 12});
  handle_finished_drag(tab, kSnapshotTool, &host);
  EXPECT_EQ(host.copies, 1);
  ASSERT_EQ(host.notices.size(), 1u);
  EXPECT_EQ(host.notices[0], "The selected area has been copied (834 × 417 pixels)");
  EXPECT_EQ(tab.snapshot.last_area, (SnapshotArea{0, {10, 10, 12, 12}}));

  host.copy_error = "the area is too large at this zoom";
  tab.snapshot.finished_drag = drag({50, 50, 90, 90});
  handle_finished_drag(tab, kSnapshotTool, &host);
  EXPECT_EQ(host.notices.back(), "Couldn't take the snapshot: the area is too large at this zoom");
  EXPECT_EQ(tab.snapshot.last_area, (SnapshotArea{0, {10, 10, 12, 12}}));  // unchanged

  host.copy_allowed = false;
  tab.snapshot.finished_drag = drag({50, 50, 90, 90});
  handle_finished_drag(tab, kSnapshotTool, &host);
  EXPECT_EQ(host.copies, 2);

  // Any other tool drops the rectangle.
  tab.snapshot.finished_drag = drag({50, 50, 90, 90});
  handle_finished_drag(tab, 0, &host);
  EXPECT_FALSE(tab.snapshot.finished_drag);
  EXPECT_EQ(host.copies, 2);
}

TEST(SnapshotDrag, MarqueeZoomsInOrToTheRectangle) {
  DocTab tab;
  tab.zoom = 2;
  tab.snapshot.finished_drag = drag({}, {100, 100, 105.9f, 200});
  handle_finished_drag(tab, kMarqueeZoomTool, nullptr);
  EXPECT_FLOAT_EQ(tab.zoom, 3);
  EXPECT_EQ(tab.zoom_mode, ZoomMode::Fixed);
  tab.zoom = 50;
  tab.snapshot.finished_drag = drag({}, {100, 100, 101, 101});
  handle_finished_drag(tab, kMarqueeZoomTool, nullptr);
  EXPECT_FLOAT_EQ(tab.zoom, 64);
}

TEST(SnapshotDrag, LeavingTheToolForgetsEveryArea) {
  std::vector<DocTab> tabs(2);
  tabs[0].snapshot.last_area = SnapshotArea{};
  tabs[1].snapshot.last_area = SnapshotArea{};
  forget_snapshot_areas(tabs, kSnapshotTool);
  EXPECT_TRUE(tabs[1].snapshot.last_area);
  forget_snapshot_areas(tabs, kMarqueeZoomTool);
  EXPECT_FALSE(tabs[0].snapshot.last_area);
  EXPECT_FALSE(tabs[1].snapshot.last_area);
  // A later request does nothing.
  FakeHost host;
  tabs[0].snapshot.request = kSaveSnapshotArea;
  handle_snapshot_area_request(tabs[0], host);
  EXPECT_EQ(tabs[0].snapshot.request, kNoSnapshotRequest);
  EXPECT_TRUE(host.dialogs.empty());
  EXPECT_EQ(host.renders, 0);
}

TEST_F(SessionFixture, SaveAndPrintTheSnapshotArea) {
  DocTab tab;
  tab.document_id = session->id();
  FakeHost host;
  host.session = session;
  tab.snapshot.finished_drag = drag({100, 600, 300, 700});
  handle_finished_drag(tab, kSnapshotTool, &host);

  // Save right after the snapshot reuses its pixels.
  tab.snapshot.request = kSaveSnapshotArea;
  handle_snapshot_area_request(tab, host);
  EXPECT_EQ(host.renders, 0);
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs[0], (std::pair<std::string, std::string>{"Save as image", "two area.png"}));

  // Pixels of another document are not reused; a preset path skips the dialog.
  host.pixels->document += 1;
  host.preset = "/tmp/out.png";
  tab.snapshot.request = kSaveSnapshotArea;
  handle_snapshot_area_request(tab, host);
  EXPECT_EQ(host.renders, 1);
  ASSERT_EQ(host.saved.size(), 1u);
  EXPECT_EQ(host.saved[0].first, "/tmp/out.png");
  EXPECT_EQ(host.dialogs.size(), 1u);

  host.render_error = "no document";
  tab.snapshot.request = kSaveSnapshotArea;
  handle_snapshot_area_request(tab, host);
  EXPECT_EQ(host.notices.back(), "Couldn't save the image: no document");
  EXPECT_EQ(host.saved.size(), 1u);

  tab.snapshot.request = kPrintSnapshotArea;
  handle_snapshot_area_request(tab, host);
  ASSERT_TRUE(host.print_area);
  EXPECT_EQ(host.print_area->first, 0u);
  EXPECT_EQ(host.print_area->second, (std::array<double, 4>{100, 92, 300, 192}));
}

TEST_F(SessionFixture, SessionSnapshotKeepsItsKey) {
  DocTab tab;
  tab.document_id = session->id();
  const auto& info = session->pages()[1];
  const auto out = snapshot_area(session, tab, 1, 1, {0, info.height - 50, 100, info.height});
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(out->size, (std::array<std::uint32_t, 2>{417, 209}));
  EXPECT_EQ(out->pixels.page, 1u);
  EXPECT_EQ(out->pixels.document, session->id());
  EXPECT_FALSE(snapshot_area(session, tab, 1, 9, {0, 0, 10, 10}));
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
