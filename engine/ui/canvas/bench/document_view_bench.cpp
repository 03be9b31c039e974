// One frame of the document view with 4 pages in view (two rows of the
// two-up layout), their images held as textures: layout, wheel and momentum
// steps, painting and the render requests of the frame, measured in CPU
// time without a window (the toolkit's passes run headless; GPU upload and
// drawing are not part of it). The budget for such a frame is 4 ms of CPU.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/engine/engine.h"
#include "engine/ui/canvas/document_view.h"
#include "engine/ui/panes/doc_tab.h"
#include "engine/ui/toolkit/headless.h"
#include "tools/testing/pdf_builder.h"

namespace pdfdrell::ui::canvas {
namespace {

// Hands out texture names without a GPU.
class CountingUploader final : public toolkit::TextureUploader {
 public:
  std::optional<toolkit::TextureId> upload(std::string_view, std::uint32_t, std::uint32_t,
                                           std::span<const std::uint32_t>) override {
    return ++next_;
  }
  void release(toolkit::TextureId) override {}
  std::uint32_t max_texture_side() const override { return 16384; }

 private:
  toolkit::TextureId next_ = 0;
};

void DocumentViewFrameFourPages(benchmark::State& state) {
  const std::string file = std::string(PDFDRELL_TESTDATA) + "/qpdf/qpdf/qtest/qpdf/page-labels-and-outlines.pdf";
  std::ifstream in(file, std::ios::binary);
  auto bytes = std::make_shared<ByteVector>(std::istreambuf_iterator<char>(in),
                                            std::istreambuf_iterator<char>());
  engine::Engine engine;
  const auto id = engine.open_bytes("page-labels-and-outlines.pdf", file, bytes, std::nullopt);
  if (!id) {
    state.SkipWithError(id.error().text().c_str());
    return;
  }
  engine::Session* session = engine.find(*id);

  toolkit::HeadlessPasses passes(1200, 900);
  toolkit::Context context;
  auto uploader = std::make_shared<CountingUploader>();
  context.set_textures(uploader);
  context.set_window({0, 0, 1200, 900, 1, false, false, true, false});

  panes::DocTab tab;
  tab.document_id = *id;
  tab.two_pages = true;
  tab.zoom_mode = ZoomMode::Fixed;
  tab.zoom = 0.5f;
  const DocumentViewSettings settings;
  const toolkit::PaintRect area{0, 0, 1200, 900};
  // A first frame finds the scale; then every visible page gets its image.
  passes.begin();
  show_document_view(context, tab, session, area, settings);
  passes.end();
  const std::vector<std::uint32_t> pixels(1, 0xffffffff);
  for (const std::uint64_t page : tab.image_cache.visible_pages) {
    const auto size = session->pages()[page];
    const auto w = static_cast<std::uint32_t>(size.width * tab.last_render_scale);
    const auto h = static_cast<std::uint32_t>(size.height * tab.last_render_scale);
    tab.image_cache.pages[page] = CachedImage{
        toolkit::Texture(uploader, *uploader->upload("page", w, h, pixels), w, h, "page"),
        tab.render_scale_key};
  }
  std::size_t visible = 0;
  for (auto _ : state) {
    context.set_pass_number(context.pass_number() + 1);
    passes.begin();
    show_document_view(context, tab, session, area, settings);
    benchmark::DoNotOptimize(passes.end());
    visible = tab.image_cache.visible_pages.size();
  }
  state.counters["visible_pages"] = static_cast<double>(visible);
  state.counters["requests"] = static_cast<double>(tab.image_cache.frame_render_requests.size());
}
BENCHMARK(DocumentViewFrameFourPages)->Unit(benchmark::kMicrosecond);

// One frame of the organize view with 50 thumbnails in view (ten cards in
// each of five rows at grid zoom 0.5), every one held as a texture: cards,
// thumbnails, page numbers, insertion gaps, keys and the grid's texture
// budget. The budget for such a frame is 4 ms of CPU.
void DocumentViewFrameFiftyThumbnails(benchmark::State& state) {
  const std::string pdf = pdfdrell::testing::text_pages_pdf(200);
  auto bytes = std::make_shared<ByteVector>(pdf.begin(), pdf.end());
  engine::Engine engine;
  const auto id = engine.open_bytes("pages.pdf", std::nullopt, bytes, std::nullopt);
  if (!id) {
    state.SkipWithError(id.error().text().c_str());
    return;
  }
  engine::Session* session = engine.find(*id);

  toolkit::HeadlessPasses passes(1500, 1000);
  toolkit::Context context;
  auto uploader = std::make_shared<CountingUploader>();
  context.set_textures(uploader);
  toolkit::WindowInfo info;
  info.width = 1500;
  info.height = 1000;
  info.focused = true;
  context.set_window(info);

  panes::DocTab tab;
  tab.document_id = *id;
  tab.organize_view_shown = true;
  tab.grid_scale = 0.5f;
  float grid_zoom = 0.5f;
  DocumentViewSettings settings;
  settings.grid_zoom_preference = &grid_zoom;
  const toolkit::PaintRect area{0, 0, 1500, 1000};
  passes.begin();
  show_document_view(context, tab, session, area, settings);
  passes.end();
  const std::vector<std::uint32_t> pixels(1, 0xffffffff);
  for (const auto& [page, on_screen] : tab.image_cache.thumbnail_wants) {
    tab.image_cache.thumbnails[page] = CachedImage{
        toolkit::Texture(uploader, *uploader->upload("thumb", 120, 155, pixels), 120, 155, "thumb"), 1};
  }
  std::size_t thumbnails = 0;
  for (auto _ : state) {
    context.set_pass_number(context.pass_number() + 1);
    tab.image_cache.thumbnail_wants.clear();
    tab.image_cache.frame_render_requests.clear();
    passes.begin();
    show_document_view(context, tab, session, area, settings);
    benchmark::DoNotOptimize(passes.end());
    thumbnails = tab.image_cache.thumbnail_wants.size();
  }
  state.counters["visible_thumbnails"] = static_cast<double>(thumbnails);
}
BENCHMARK(DocumentViewFrameFiftyThumbnails)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pdfdrell::ui::canvas

BENCHMARK_MAIN();
