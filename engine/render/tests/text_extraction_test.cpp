#include "engine/render/text/extraction.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace pdfdrell::render {
namespace {

std::vector<detail::InterpreterPage> pages(std::size_t n) {
  detail::InterpreterPage p;
  p.media = p.crop = {0, 0, 200, 100};
  return std::vector<detail::InterpreterPage>(n, p);
}

// Shows "Hi" at (10, 20) in the page's own frame.
void show_hi(std::size_t, const TextPageFrame& frame, TextDevice& device) {
  double x = 10;
  for (const char* c : {"H", "i"}) {
    GlyphEvent g;
    g.unicode = c;
    g.transform = frame.to_page;
    g.glyph_transform = {10, 0, 0, 10, x, 20};
    g.font_width = 500;
    device.draw_glyph(g);
    x += 5;
  }
  device.close_replacement_span();
}

TEST(TextExtraction, Device) {
  const auto list = pages(3);
  const auto text = text_extraction_device(list, 0, {}, show_hi);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "Hi");
  const auto past = text_extraction_device(list, 3, {}, show_hi);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error(), "the page could not be read");
}

TEST(TextExtraction, DebugLinesForEveryGlyph) {
  std::vector<std::string> lines;
  const auto list = pages(1);
  ASSERT_TRUE(text_extraction_device(list, 0, {}, show_hi, [&](std::string_view l) { lines.emplace_back(l); }));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("ol \"H\" transform=[", 0), 0u);
}

TEST(TextExtraction, PageJobAnswers) {
  const auto list = pages(3);
  const PageJobOutcome ok = text_page_job(list, 1, show_hi);
  ASSERT_FALSE(ok.error);
  ASSERT_TRUE(ok.text);
  EXPECT_EQ(ok.text->text(), "Hi");
  EXPECT_TRUE(ok.pixels.empty());
  EXPECT_EQ(ok.width, 0u);

  const PageJobOutcome missing = text_page_job(list, 4, show_hi);
  EXPECT_EQ(missing.error, "page 5 does not exist");
  EXPECT_FALSE(missing.crashed);

  const auto crash = [](std::size_t, const TextPageFrame&, TextDevice&) { throw std::runtime_error("boom"); };
  const PageJobOutcome crashed = text_page_job(list, 0, crash);
  EXPECT_EQ(crashed.error, "text extraction crashed on page 1: boom");
  EXPECT_TRUE(crashed.crashed);
  const PageJobOutcome odd = text_page_job(list, 0, [](std::size_t, const TextPageFrame&, TextDevice&) { throw 42; });
  EXPECT_EQ(odd.error, "text extraction crashed on page 1: unknown panic");

  const auto visit = visit_page_text(list, 0, {}, crash);
  ASSERT_FALSE(visit);
  EXPECT_EQ(visit.error(), "text extraction failed: boom");
}

TEST(TextExtraction, DecodeTextBytes) {
  EXPECT_EQ(decode_text_bytes(std::string_view("\xFE\xFF\x00\x41", 4)), "A");
  EXPECT_EQ(decode_text_bytes(""), "");
  EXPECT_EQ(decode_text_bytes("\xEF\xBB\xBFok"), "ok");
  EXPECT_EQ(decode_text_bytes("caf\xE9"), "caf\xC3\xA9");  // PDFDocEncoding
}

}  // namespace
}  // namespace pdfdrell::render
