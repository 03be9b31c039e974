// What a person sees of the page view, in a real window under a private Xvfb
// (Mesa's software renderer, so the GPU share is slower than on real
// hardware):
// - from the open request to the first page drawn on screen with its own
//   render, for a 1-page and a 1,000-page file;
// - frames per second while a 1,000-page file scrolls at 100% zoom, each
//   frame moving the view by 40 points, with the share of frames in which
//   every page in view already showed its render (the workers keeping up).
// No peer tool draws pages in a window, so no ratio is printed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/ui/app/app_state.h"
#include "engine/ui/toolkit/shell.h"
#include "engine/ui/toolkit/tests/xvfb_server.h"
#include "tools/testing/bench_support.h"
#include "tools/testing/pdf_builder.h"

namespace {

namespace fs = std::filesystem;
using namespace pdfdrell;
using Clock = std::chrono::steady_clock;

testing::BenchFolder& scratch() { return testing::BenchFolder::shared(); }

ui::toolkit::testing::XvfbServer* xvfb() { return ui::toolkit::testing::process_xvfb_server(); }

// Whether every page the view shows has its render at the view's scale.
bool all_visible_pages_drawn(const ui::panes::DocTab& tab) {
  if (tab.image_cache.visible_pages.empty()) return false;
  for (const std::uint64_t page : tab.image_cache.visible_pages) {
    const auto found = tab.image_cache.pages.find(page);
    if (found == tab.image_cache.pages.end() || found->second.key != tab.render_scale_key) return false;
  }
  return true;
}

struct Measured {
  std::optional<double> first_page_seconds;
  int frames = 0;
  int frames_all_drawn = 0;
  double scroll_seconds = 0;
};

// The application as the program runs it, watched frame by frame.
class WatchedApp : public ui::app::AppState {
 public:
  WatchedApp(Measured& measured, int scroll_frames) : measured_(measured), scroll_frames_(scroll_frames) {}
  void start(const fs::path& file) {
    started_ = Clock::now();
    open_file_with_fragment(file.string(), std::nullopt, {});
  }

 protected:
  void draw_frame(ui::toolkit::Context& context) override {
    auto& tabs = tabs_for_testing();
    if (!tabs.empty() && tabs[0].zoom_mode != ui::canvas::ZoomMode::Fixed) {
      tabs[0].zoom_mode = ui::canvas::ZoomMode::Fixed;
      tabs[0].zoom = 1.0f;
    }
    ui::app::AppState::draw_frame(context);
    context.request_repaint();
    if (tabs.empty()) return;
    if (!measured_.first_page_seconds) {
      const auto page = tabs[0].image_cache.pages.find(0);
      if (page == tabs[0].image_cache.pages.end() || page->second.key != tabs[0].render_scale_key) return;
      measured_.first_page_seconds = std::chrono::duration<double>(Clock::now() - started_).count();
      scroll_started_ = Clock::now();
      if (scroll_frames_ == 0) context.send({ui::toolkit::ViewportCommand::Kind::Close, {}, 0, 0, false, {}});
      return;
    }
    if (measured_.frames >= scroll_frames_) return;
    ++measured_.frames;
    if (all_visible_pages_drawn(tabs[0])) ++measured_.frames_all_drawn;
    tabs[0].pending_scroll[1] += 40;
    if (measured_.frames == scroll_frames_) {
      measured_.scroll_seconds = std::chrono::duration<double>(Clock::now() - scroll_started_).count();
      context.send({ui::toolkit::ViewportCommand::Kind::Close, {}, 0, 0, false, {}});
    }
  }

 private:
  Measured& measured_;
  int scroll_frames_;
  Clock::time_point started_;
  Clock::time_point scroll_started_;
};

std::optional<Measured> run_window(const fs::path& file, int scroll_frames) {
  Measured measured;
  ui::toolkit::WindowOptions options;
  options.title = "Quib Rado";
  options.inner_width = 1000;
  options.inner_height = 760;
  options.max_passes = 20000;
  auto run = ui::toolkit::run_native("Quib Rado", options, [&](ui::toolkit::CreationContext&)
      -> Expected<std::unique_ptr<ui::toolkit::App>, std::string> {
    auto app = std::make_unique<WatchedApp>(measured, scroll_frames);
    app->start(file);
    return std::unique_ptr<ui::toolkit::App>(std::move(app));
  });
  if (!run || !measured.first_page_seconds) return std::nullopt;
  return measured;
}

void BM_OpenRequestToFirstPageDrawn(benchmark::State& state) {
  if (xvfb() == nullptr) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  const fs::path file = scratch().pages_file(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const auto measured = run_window(file, 0);
    if (!measured) {
      state.SkipWithError("the first page was never drawn");
      return;
    }
    state.SetIterationTime(*measured->first_page_seconds);
  }
}
BENCHMARK(BM_OpenRequestToFirstPageDrawn)->Arg(1)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_ScrollThousandPagesAt100Percent(benchmark::State& state) {
  if (xvfb() == nullptr) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  const fs::path file = scratch().pages_file(1000);
  constexpr int kFrames = 600;
  double frames = 0, seconds = 0, drawn = 0;
  for (auto _ : state) {
    const auto measured = run_window(file, kFrames);
    if (!measured || measured->frames < kFrames) {
      state.SkipWithError("the view did not scroll through its frames");
      return;
    }
    state.SetIterationTime(measured->scroll_seconds / kFrames);
    frames += measured->frames;
    seconds += measured->scroll_seconds;
    drawn += measured->frames_all_drawn;
  }
  state.counters["fps"] = benchmark::Counter(seconds > 0 ? frames / seconds : 0);
  state.counters["frames_all_drawn_%"] = benchmark::Counter(frames > 0 ? 100 * drawn / frames : 0);
}
BENCHMARK(BM_ScrollThousandPagesAt100Percent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
