// Selecting text on the pages with the pointer and copying it, in the real
// window under Xvfb: the pointer drags over a paragraph, double and triple
// clicks and Shift-clicks; Ctrl+C puts the text on the window system's
// clipboard, and it reads as the probe's page text gives that paragraph.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/render_document.h"
#include "engine/ui/app/app_state.h"
#include "engine/ui/canvas/page_text_input.h"
#include "engine/ui/toolkit/clipboard.h"
#include "engine/ui/toolkit/shell.h"
#include "engine/ui/toolkit/tests/xvfb_server.h"
#include "tools/testing/pdf_builder.h"

namespace pdfdrell::ui::app {
namespace {

namespace fs = std::filesystem;
using Point = std::array<float, 2>;

// The page's text as `pdfdrell-inspect text` prints it, in lines.
std::vector<std::string> probe_lines(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  auto bytes = std::make_shared<ByteVector>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  auto document = render::RenderDocument::open(bytes, {});
  auto text = document.visit_page_text(0);
  std::vector<std::string> lines;
  if (!text) return lines;
  std::istringstream s(text->text());
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

std::string joined(const std::vector<std::string>& lines, std::size_t first, std::size_t last) {
  std::string out;
  for (std::size_t i = first; i <= last && i < lines.size(); ++i) {
    if (i != first) out += '\n';
    out += lines[i];
  }
  return out;
}

// One pass of scripted input, and what to look at after the pass drew.
struct Step {
  std::optional<Point> pointer;
  std::optional<bool> primary;
  bool shift = false;
  bool copy = false;
  std::function<void(AppState&)> after;
};

// Where things are on the page, once its text and placement are known.
struct PageView {
  const render::PageText* text = nullptr;
  canvas::PagePlacement placement;
  // The middle of glyph `column` of text line `line`, on the screen.
  Point glyph(std::uint32_t line, std::int64_t column) const {
    std::vector<std::uint64_t> of_line;
    for (std::uint64_t i = 0; i < text->glyphs.size(); ++i) {
      if (text->lines[i] == line) of_line.push_back(i);
    }
    const std::uint64_t i = column < 0 ? of_line.at(of_line.size() + column) : of_line.at(column);
    const render::TextRect& b = text->glyphs[i].bbox;
    const float x = (b.x0 + b.x1) / 2, y = (b.y0 + b.y1) / 2;
    const canvas::SurfaceRect s = canvas::page_text_to_screen(placement, {x, y, x, y});
    return {s.x0, s.y0};
  }
  // The text line whose text starts with `prefix`.
  std::uint32_t line_starting(std::string_view prefix) const {
    std::string line_text;
    for (std::uint64_t i = 0; i < text->glyphs.size(); ++i) {
      const std::uint64_t first = i;
      while (i + 1 < text->glyphs.size() && text->lines[i + 1] == text->lines[first]) ++i;
      if (text->text_range(first, i + 1).starts_with(prefix)) return text->lines[first];
    }
    ADD_FAILURE() << "no line starts with " << prefix;
    return 0;
  }
};

class ScriptedApp : public AppState {
 public:
  using Script = std::function<std::vector<Step>(const PageView&)>;
  explicit ScriptedApp(Script script) : script_(std::move(script)) {}

  void raw_input_hook(toolkit::Context& context, toolkit::RawInput& input) override {
    AppState::raw_input_hook(context, input);
    if (!steps_) {
      const auto view = page_view();
      if (!view) return;
      steps_ = script_(*view);
    }
    if (next_ >= steps_->size()) return;
    const Step& step = (*steps_)[next_];
    input.pointer_position = step.pointer;
    input.pointer_buttons[0] = step.primary;
    input.modifiers = toolkit::KeyModifiers{false, false, step.shift, false, false};
    if (step.copy) {
      const toolkit::KeyModifiers ctrl{false, true, false, false, true};
      context.input().push({toolkit::InputEvent::Kind::Copy, toolkit::Key::C, true, false, ctrl});
    }
  }

 protected:
  void frame_logic(toolkit::Context& context) override {
    AppState::frame_logic(context);
    handle_keys(context);
  }
  void draw_frame(toolkit::Context& context) override {
    AppState::draw_frame(context);
    context.request_repaint();
    if (!steps_) return;
    if (next_ < steps_->size()) {
      if ((*steps_)[next_].after) (*steps_)[next_].after(*this);
      ++next_;
      return;
    }
    context.send({toolkit::ViewportCommand::Kind::Close, {}, 0, 0, false, {}});
  }

 private:
  std::optional<PageView> page_view() {
    auto& tabs = tabs_for_testing();
    if (tabs.empty()) return std::nullopt;
    const auto& cache = tabs[0].image_cache;
    const auto text = cache.page_texts.find(0);
    if (text == cache.page_texts.end() || !text->second || !cache.pages.contains(0)) return std::nullopt;
    for (const canvas::PlacedPage& placed : tabs[0].page_placements) {
      if (placed.page == 0) return PageView{text->second.get(), placed.placement};
    }
    return std::nullopt;
  }

  Script script_;
  std::optional<std::vector<Step>> steps_;
  std::size_t next_ = 0;
};

// Press, move in a few steps, release.
void add_drag(std::vector<Step>& steps, Point from, Point to, bool shift = false) {
  steps.push_back({from, false, shift, false, {}});
  steps.push_back({from, true, shift, false, {}});
  for (int i = 1; i <= 4; ++i) {
    const float t = static_cast<float>(i) / 4;
    steps.push_back({Point{from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t}, true, shift, false, {}});
  }
  steps.push_back({to, false, shift, false, {}});
}

void add_clicks(std::vector<Step>& steps, Point at, int count, bool shift = false) {
  steps.push_back({at, false, shift, false, {}});
  for (int i = 0; i < count; ++i) {
    steps.push_back({at, true, shift, false, {}});
    steps.push_back({at, false, shift, false, {}});
  }
}

struct Seen {
  std::vector<std::string> copied;
  std::vector<std::string> selected;
};

void add_copy(std::vector<Step>& steps, Seen& seen) {
  steps.push_back({std::nullopt, std::nullopt, false, true, [&seen](AppState&) {
                     seen.copied.push_back(toolkit::clipboard_text().value_or("<nothing>"));
                   }});
}

void add_look(std::vector<Step>& steps, Seen& seen) {
  steps.push_back({std::nullopt, std::nullopt, false, false, [&seen](AppState& app) {
                     seen.selected.push_back(app.tabs_for_testing()[0].collect_selected_text().value_or("<none>"));
                   }});
}

bool run_window(const std::string& file, ScriptedApp::Script script) {
  toolkit::WindowOptions options;
  options.title = "Quib Rado";
  options.inner_width = 1000;
  options.inner_height = 800;
  options.max_passes = 4000;
  auto run = toolkit::run_native("Quib Rado", options, [&](toolkit::CreationContext&)
      -> Expected<std::unique_ptr<toolkit::App>, std::string> {
    auto app = std::make_unique<ScriptedApp>(script);
    app->open_file_with_fragment(file, std::nullopt, {});
    return std::unique_ptr<toolkit::App>(std::move(app));
  });
  EXPECT_TRUE(run) << run.error().debug_description();
  return static_cast<bool>(run);
}

std::string paragraphs_pdf() {
  testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  b.object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
              "/Contents 5 0 R >>");
  b.stream(5, "",
           "BT /F1 12 Tf 16 TL 72 720 Td\n"
           "(First paragraph opens the page with) Tj T*\n"
           "(a second line of plain words and) Tj T*\n"
           "(ends on its third line here.) Tj\n"
           "0 -48 Td (Second paragraph starts on this line) Tj T*\n"
           "(it carries a second line of words) Tj T*\n"
           "(and a third line to finish it off.) Tj\n"
           "0 -48 Td (Third paragraph has a single line.) Tj\n"
           "ET");
  b.trailer("/Root 1 0 R");
  return b.build();
}

struct TextCopy : ::testing::Test {
  void SetUp() override {
    if (!toolkit::testing::XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb.start());
  }
  toolkit::testing::XvfbServer xvfb;
};

TEST_F(TextCopy, ParagraphsWordsAndLinesOfAGeneratedPage) {
  const fs::path file = fs::temp_directory_path() / ("text-copy-" + std::to_string(::getpid()) + ".pdf");
  {
    std::ofstream out(file, std::ios::binary);
    out << paragraphs_pdf();
  }
  const std::vector<std::string> lines = probe_lines(file.string());
  ASSERT_EQ(lines.size(), 7u);
  Seen seen;
  run_window(file.string(), [&](const PageView& view) {
    std::vector<Step> steps;
    const std::uint32_t second = view.line_starting("Second paragraph");
    const std::uint32_t first = view.line_starting("First paragraph");
    // The second paragraph by a drag from its first to its last character.
    add_drag(steps, view.glyph(second, 0), view.glyph(second + 2, -1));
    add_copy(steps, seen);
    // A double click on "carries", a triple click on the line of "plain".
    add_clicks(steps, view.glyph(second + 1, 5), 2);
    add_look(steps, seen);
    add_clicks(steps, view.glyph(first + 1, 16), 3);
    add_look(steps, seen);
    add_copy(steps, seen);
    // The first word of the first paragraph, then Shift-click on its end.
    add_drag(steps, view.glyph(first, 0), view.glyph(first, 4));
    add_look(steps, seen);
    add_clicks(steps, view.glyph(first + 2, -1), 1, true);
    add_look(steps, seen);
    add_copy(steps, seen);
    // A plain click drops the selection.
    add_clicks(steps, view.glyph(first + 1, 3), 1);
    add_look(steps, seen);
    return steps;
  });
  fs::remove(file);
  ASSERT_EQ(seen.copied.size(), 3u);
  ASSERT_EQ(seen.selected.size(), 5u);
  EXPECT_EQ(seen.copied[0], joined(lines, 3, 5));
  EXPECT_EQ(seen.selected[0], "carries");
  EXPECT_EQ(seen.selected[1], lines[1]);
  EXPECT_EQ(seen.copied[1], lines[1]);
  EXPECT_EQ(seen.selected[2], "First");
  EXPECT_EQ(seen.selected[3], joined(lines, 0, 2));
  EXPECT_EQ(seen.copied[2], joined(lines, 0, 2));
  EXPECT_EQ(seen.selected[4], "<none>");
}

TEST_F(TextCopy, AParagraphOfARealDocument) {
  const std::string file = std::string(PDFDRELL_TESTDATA) + "/pdfium/annotation_stamp_with_ap.pdf";
  const std::vector<std::string> lines = probe_lines(file);
  std::size_t first = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with("Adobe® Portable Document Format")) first = i;
  }
  ASSERT_LT(first + 2, lines.size());
  ASSERT_TRUE(lines[first + 2].ends_with("create it.")) << lines[first + 2];
  Seen seen;
  run_window(file, [&](const PageView& view) {
    std::vector<Step> steps;
    const std::uint32_t line = view.line_starting("Adobe® Portable Document Format");
    add_drag(steps, view.glyph(line, 0), view.glyph(line + 2, -1));
    add_copy(steps, seen);
    return steps;
  });
  ASSERT_EQ(seen.copied.size(), 1u);
  EXPECT_EQ(seen.copied[0], joined(lines, first, first + 2));
}

}  // namespace
}  // namespace pdfdrell::ui::app
