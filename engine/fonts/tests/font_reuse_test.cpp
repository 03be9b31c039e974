#include "engine/fonts/pdf/font_reuse.h"

#include <gtest/gtest.h>

#include "engine/cos/document/objects.h"
#include "engine/cos/names.h"
#include "engine/cos/stream_decode.h"

namespace pdfdrell::fonts {
namespace {

using cos::Dictionary;
using cos::Object;

ByteVector program_bytes(std::size_t n, std::uint8_t seed) {
  ByteVector p(n);
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(i * 7 + seed);
  return p;
}

TEST(FontReuse, StreamContentComparison) {
  cos::Document document = cos::Document::create();
  std::string_view text = "endcmap\n";
  Object plain = add_stream_object(document, as_bytes(text));
  Object flate = add_object_reference(
      document, Object(cos::make_flate_stream(Dictionary{}, as_bytes(text))));
  Object longer = add_stream_object(document, as_bytes(std::string_view("endcmap\nend\n")));
  Object broken = add_object_reference(
      document, Object(cos::Stream::make(Dictionary{{"Filter", Object::new_name("FlateDecode")}},
                                         ByteVector{1, 2, 3})));
  struct Case {
    const char* what;
    Object object;
    bool equal;
  };
  const Case kCases[] = {
      {"the same bytes", plain, true},
      {"the same bytes compressed", flate, true},
      {"more bytes than expected", longer, false},
      {"data that does not decode", broken, false},
      {"a missing object", Object(cos::ObjectId{999, 0}), false},
      {"a dictionary", Object(Dictionary{}), false},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(stream_content_equals(document, k.object, as_bytes(text)), k.equal);
  }
}

TEST(FontReuse, ProgramSearchNeedsTheMarkerAndTheLength) {
  cos::Document document = cos::Document::create();
  ByteVector program = program_bytes(3000, 5);
  // Identical data, but not written by the engine as a whole program.
  Dictionary unmarked{{"Length1", Object(3000)}};
  add_object_reference(document, Object(cos::make_flate_stream(std::move(unmarked), program)));
  Dictionary short_length{{"Length1", Object(2999)}, {kFullFontKey, Object(true)}};
  add_object_reference(document, Object(cos::make_flate_stream(std::move(short_length), program)));
  Dictionary no_fonts;
  {
    FullFontFinder matcher(program);
    EXPECT_EQ(find_reusable_font_program(document, no_fonts, matcher), std::nullopt);
  }
  Object written = write_full_font_stream(document, program, false);
  FullFontFinder matcher(program);
  auto found = find_reusable_font_program(document, no_fonts, matcher);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, *written.as_reference());
}

}  // namespace
}  // namespace pdfdrell::fonts
