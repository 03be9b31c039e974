// MuPDF's reading of inline images serves the content component's reader.
#include <gtest/gtest.h>

#include "engine/content/inline_image.h"
#include "engine/content/interpreter_route.h"
#include "engine/render/detail/mupdf/interpreter.h"

namespace pdfdrell::render {
namespace {

using content::FirstInstructionReader;
using namespace std::string_literals;

FirstInstructionReader mupdf_reader() {
  detail::install_interpreter_content_reader();
  return content::installed_first_instruction_reader();
}

TEST(FirstInstruction, RenderInstallsMupdfReader) {
  ASSERT_NE(mupdf_reader(), nullptr);
}

TEST(FirstInstruction, ReaderFindsWhereMupdfEndsTheImage) {
  const FirstInstructionReader reader = mupdf_reader();
  ASSERT_NE(reader, nullptr);
  struct Case {
    std::string_view name;
    std::string content;
    bool image;
    std::string data;
    std::size_t end;
  };
  const std::string rle = "BI /W 4 /H 1 /BPC 8 /CS /G /F /RL ID \x03 EI \x80 EI Q"s;
  const Case cases[] = {
      {"unfiltered by its size", "BI /W 2 /H 1 /BPC 8 /CS /G ID ab EI Q", true, "ab", 35},
      // MuPDF's hex decoder stops in front of its end marker.
      {"hex until its end marker", "BI /W 3 /H 1 /BPC 8 /CS /G /F /AHx ID 616263> EI", true,
       "616263", 48},
      // "EI" inside run-length data: the decoder knows where the data ends
      // (MuPDF stops once it has the samples, before the end marker).
      {"EI inside encoded data", rle, true, "\x03 EI "s, 46},
      {"another operator", "q 1 0 0 1 0 0 cm", false, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = reader(as_bytes(std::string_view(c.content)));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->is_inline_image, c.image);
    EXPECT_EQ(std::string(as_chars(answer->raw_data)), c.data);
    EXPECT_EQ(answer->end, c.end);
  }
  EXPECT_FALSE(reader(as_bytes(std::string_view("BI /W 2 /H 1 /BPC 8 /CS /G ID ab"))));
}

TEST(FirstInstruction, InlineImageReadingTakesTheRoute) {
  mupdf_reader();
  const std::string content = "q BI /W 4 /H 1 /BPC 8 /CS /G /F /RL ID \x03 EI \x80 EI Q"s;
  const auto with = content::read_inline_image(as_bytes(std::string_view(content)), 2, 4);
  ASSERT_TRUE(with.image);
  EXPECT_FALSE(with.fallback);
  EXPECT_EQ(std::string(as_chars(with.image->data)), "\x03 EI "s);
  EXPECT_EQ(with.end, 48u);

  content::ScopedFirstInstructionReader none(nullptr);
  const auto without = content::read_inline_image(as_bytes(std::string_view(content)), 2, 4);
  EXPECT_TRUE(without.fallback);
}

}  // namespace
}  // namespace pdfdrell::render
