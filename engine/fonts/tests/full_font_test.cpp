#include "engine/fonts/full_font.h"

#include <gtest/gtest.h>

#include "engine/cos/document/objects.h"
#include "engine/cos/stream_decode.h"

namespace pdfdrell::fonts {
namespace {

using cos::Array;
using cos::Dictionary;
using cos::Object;

ByteVector program_bytes(std::size_t n, std::uint8_t seed) {
  ByteVector p(n);
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(i * 31 + seed);
  return p;
}

Object full_stream(ByteSpan program, Object length1, Object marker = Object(true)) {
  Dictionary dict{{"Length1", std::move(length1)}};
  if (!marker.is_null()) dict.set(kFullFontKey, std::move(marker));
  return Object(cos::make_flate_stream(std::move(dict), program));
}

TEST(FullFont, AWrittenProgramIsFoundAgain) {
  cos::Document document = cos::Document::create();
  ByteVector program = program_bytes(5000, 3);
  Object ref = write_full_font_stream(document, program, true);
  ASSERT_TRUE(ref.is_reference());
  cos::SharedObject stored = cos::resolve_reference(document, ref);
  ASSERT_TRUE(stored->is_stream());
  const Dictionary& dict = stored->stream().dict;
  ASSERT_GE(dict.size(), 4u);
  EXPECT_EQ(dict.entry(0).key(), "Length1");
  EXPECT_EQ(dict.entry(1).key(), "Subtype");
  EXPECT_EQ(dict.entry(2).key(), kFullFontKey);
  EXPECT_EQ(dict.find_integer("Length1"), 5000);
  EXPECT_EQ(dict.find_name("Filter"), "FlateDecode");
  Object plain = write_full_font_stream(document, program, false);
  EXPECT_FALSE(cos::resolve_reference(document, plain)->stream().dict.contains("Subtype"));

  FullFontFinder finder(program);
  EXPECT_TRUE(finder.holds_same_program(document, *ref.as_reference(), *stored));
  ByteVector different = program_bytes(5000, 4);
  FullFontFinder other(different);
  EXPECT_FALSE(other.holds_same_program(document, *ref.as_reference(), *stored));
}

TEST(FullFont, CandidatesQualifyByMarkerAndLength) {
  cos::Document document = cos::Document::create();
  ByteVector program = program_bytes(12345, 1);
  struct Case {
    const char* what;
    Object candidate;
    bool same;
  };
  Case cases[] = {
      {"marker false still counts", full_stream(program, Object(12345), Object(false)), true},
      {"whole real length", full_stream(program, Object(12345.0)), true},
      {"fractional length", full_stream(program, Object(12345.5)), false},
      {"no marker", full_stream(program, Object(12345), Object()), false},
      {"wrong length", full_stream(program, Object(12344)), false},
      {"not a stream", Object(Dictionary{{kFullFontKey, Object(true)}}), false},
  };
  std::uint32_t n = 100;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    FullFontFinder finder(program);
    EXPECT_EQ(finder.holds_same_program(document, {n++, 0}, c.candidate), c.same);
  }
  Object missing = Object(cos::make_flate_stream(Dictionary{{kFullFontKey, Object(true)}}, program));
  FullFontFinder finder(program);
  EXPECT_FALSE(finder.holds_same_program(document, {1, 0}, missing));
}

TEST(FullFont, DecodesAreBoundedAndAnswersCached) {
  cos::Document document = cos::Document::create();
  ByteVector program = program_bytes(100, 9);
  ByteVector other = program_bytes(100, 10);
  Object wrong = full_stream(other, Object(100));
  Object right = full_stream(program, Object(100));
  FullFontFinder finder(program);
  for (std::uint32_t i = 0; i < 16; ++i) {
    EXPECT_FALSE(finder.holds_same_program(document, {i + 1, 0}, wrong));
  }
  EXPECT_EQ(finder.decodes(), 16u);
  // The seventeenth candidate needing a decode is refused without decoding.
  EXPECT_FALSE(finder.holds_same_program(document, {50, 0}, right));
  EXPECT_EQ(finder.decodes(), 16u);
  // An answer once given stays, whatever is passed later.
  EXPECT_FALSE(finder.holds_same_program(document, {1, 0}, right));

  FullFontFinder fresh(program);
  EXPECT_TRUE(fresh.holds_same_program(document, {7, 0}, right));
  EXPECT_TRUE(fresh.holds_same_program(document, {7, 0}, Object()));
}

struct Type0Doc {
  cos::Document document = cos::Document::create();
  Object add(Object o) {
    std::uint32_t n = document.next_object_number();
    document.set_object(n, 0, std::move(o));
    return Object(cos::ObjectId{n, 0});
  }
};

TEST(Type0FontFile, FollowsTheFontDownToItsFile) {
  Type0Doc doc;
  Object file2 = doc.add(full_stream(program_bytes(10, 1), Object(10)));
  Object file3 = doc.add(full_stream(program_bytes(10, 2), Object(10)));
  Object descriptor = doc.add(Object(Dictionary{{"FontFile3", file3}, {"FontFile2", file2}}));
  Object cid = doc.add(Object(Dictionary{{"FontDescriptor", descriptor}}));
  Object font = Object(Dictionary{{"Subtype", Object::new_name("Type0")},
                                  {"DescendantFonts", Object(Array{cid})}});
  auto found = type0_font_file(doc.document, "PDFull1", font);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->resource_name, "PDFull1");
  EXPECT_EQ(found->font_file, *file2.as_reference());

  Object direct_descriptor = doc.add(Object(Dictionary{
      {"FontFile2", full_stream(program_bytes(10, 1), Object(10))}}));
  Object direct_cid = doc.add(Object(Dictionary{{"FontDescriptor", direct_descriptor}}));
  EXPECT_FALSE(type0_font_file(doc.document, "F",
                               Object(Dictionary{{"DescendantFonts", Object(Array{direct_cid})}})));
  EXPECT_FALSE(type0_font_file(doc.document, "F",
                               Object(Dictionary{{"DescendantFonts", Object(Array{})}})));
  EXPECT_FALSE(type0_font_file(doc.document, "F",
                               Object(Dictionary{{"DescendantFonts", doc.add(Object(Dictionary{}))}})));
  EXPECT_FALSE(type0_font_file(doc.document, "F", Object(5)));
}

TEST(Type0FontFile, SmallQuestionsOfValues) {
  Type0Doc doc;
  Object identity = doc.add(Object::new_name("Identity"));
  EXPECT_FALSE(is_not_identity(doc.document, identity));
  EXPECT_FALSE(is_not_identity(doc.document, Object::new_name("Identity")));
  EXPECT_TRUE(is_not_identity(doc.document, Object::new_name("Other")));
  EXPECT_TRUE(is_not_identity(doc.document, Object()));
  Object array = doc.add(Object(Array{Object(cos::ObjectId{9, 0}), Object(2)}));
  EXPECT_EQ(first_array_element(doc.document, array), Object(cos::ObjectId{9, 0}));
  EXPECT_FALSE(first_array_element(doc.document, Object(Array{})));
  EXPECT_FALSE(first_array_element(doc.document, Object(1)));
  Object ref = add_object_reference(doc.document, Object(7));
  EXPECT_EQ(*cos::resolve_reference(doc.document, ref), Object(7));
}

TEST(DecodeFontStream, ChargesTheBudgetAndReportsRefusals) {
  cos::Document document = cos::Document::create();
  ByteVector big = program_bytes(200000, 5);
  cos::Stream stream = cos::make_flate_stream({}, big);
  cos::DecodeBudget budget = cos::DecodeBudget::default_budget();
  FontStreamContext context{document, budget};
  // 128 KiB a filter: this one filter may not give 200,000 bytes.
  EXPECT_FALSE(decode_font_stream(context, stream));
  EXPECT_FALSE(context.budget_refused);
  EXPECT_EQ(decode_font_stream(context, stream, 1 << 20), big);
  EXPECT_LT(budget.remaining(), budget.limit());

  cos::DecodeBudget small = cos::DecodeBudget::create(1000, 0);
  FontStreamContext tight{document, small};
  EXPECT_FALSE(decode_font_stream(tight, stream, 1 << 20));
  EXPECT_TRUE(tight.budget_refused);
  EXPECT_EQ(small.refused(), 1u);
  EXPECT_EQ(small.remaining(), 0u);
}

}  // namespace
}  // namespace pdfdrell::fonts
