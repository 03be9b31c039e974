#include "engine/fonts/pdf/nested_streams.h"

#include <gtest/gtest.h>

#include "engine/cos/document/objects.h"

namespace pdfdrell::fonts {
namespace {

using cos::Array;
using cos::Dictionary;
using cos::Object;

Object stream_of(std::string_view data, Dictionary dict = {}) {
  return Object(cos::Stream::make(std::move(dict), ByteVector(data.begin(), data.end())));
}

// The value nested `depth` arrays deep: [[[... value ...]]].
Object in_arrays(Object value, int depth) {
  for (int i = 0; i < depth; ++i) value = Object(Array{std::move(value)});
  return value;
}

std::size_t object_count(const cos::Document& d) { return d.object_numbers().size(); }

TEST(NestedStreams, AppearanceStreamsBecomeObjects) {
  cos::Document document = cos::Document::create();
  Dictionary annotation{{"Subtype", Object::new_name("Widget")},
                        {"AP", Object(Dictionary{{"N", stream_of("q Q")}})}};
  make_nested_streams_indirect(document, annotation);
  EXPECT_EQ(object_count(document), 3u);
  const Object* n = annotation.find_dictionary("AP")->find("N");
  ASSERT_TRUE(n->is_reference());
  cos::SharedObject stored = cos::resolve_reference(document, *n);
  ASSERT_TRUE(stored->is_stream());
  EXPECT_EQ(as_chars(stored->stream().raw_bytes()), "q Q");
  EXPECT_EQ(annotation.entry(0).key(), "Subtype");
  EXPECT_EQ(annotation.entry(1).key(), "AP");
}

TEST(NestedStreams, LevelsBeyondEightStayDirect) {
  for (int depth : {8, 9}) {
    SCOPED_TRACE(depth);
    cos::Document document = cos::Document::create();
    // The value of /K is at level 0; each array adds a level.
    Dictionary holder{{"K", in_arrays(stream_of("x"), depth)}};
    make_nested_streams_indirect(document, holder);
    const Object* v = holder.find("K");
    for (int i = 0; i < depth; ++i) v = &v->as_array()->front();
    EXPECT_EQ(v->is_reference(), depth == 8);
    EXPECT_EQ(object_count(document), depth == 8 ? 3u : 2u);
  }
}

TEST(NestedStreams, InnerStreamsFirstAndReferencesUntouched) {
  cos::Document document = cos::Document::create();
  Object form = stream_of("/Fm0 Do", Dictionary{{"Resources", Object(Dictionary{{"XObject",
      Object(Dictionary{{"Fm0", stream_of("inner")}})}})}});
  Dictionary holder{{"A", form}, {"B", stream_of("later")}, {"R", Object(cos::ObjectId{1, 0})},
                    {"S", Object(Array{Object(cos::ObjectId{2, 0})})}};
  make_nested_streams_indirect(document, holder);
  std::vector<std::uint32_t> numbers = document.object_numbers();
  ASSERT_EQ(numbers.size(), 5u);
  auto data_of = [&](std::uint32_t n) {
    return std::string(as_chars(cos::resolve_reference(document, Object(cos::ObjectId{n, 0}))
                                    ->stream().raw_bytes()));
  };
  EXPECT_EQ(data_of(numbers[2]), "inner");
  EXPECT_EQ(data_of(numbers[3]), "/Fm0 Do");
  EXPECT_EQ(data_of(numbers[4]), "later");
  EXPECT_EQ(holder.find_reference("R"), (cos::ObjectId{1, 0}));

  Dictionary plain{{"A", Object(Array{Object(1)})}, {"B", Object(Dictionary{})}};
  Dictionary before = plain;
  make_nested_streams_indirect(document, plain);
  EXPECT_EQ(plain, before);
  EXPECT_EQ(object_count(document), 5u);
}

}  // namespace
}  // namespace pdfdrell::fonts
