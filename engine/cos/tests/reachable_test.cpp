#include "engine/cos/writer/reachable.h"

#include <gtest/gtest.h>

#include "engine/cos/document.h"
#include "engine/cos/names.h"
#include "engine/cos/serialize.h"
#include "engine/cos/tests/writer_fixtures.h"

namespace pdfdrell::cos {
namespace {

using writer_testing::document_over_built;

Object parse(std::string_view text) {
  auto o = parse_object(as_bytes(text));
  return o ? *o : Object();
}

TEST(Reachable, BreadthFirstFromRootThenInfo) {
  testing::PdfBuilder b;
  b.object(7, "<< /Type /Catalog /Pages 5 0 R /Outlines 4 0 R >>");
  b.object(5, "<< /Type /Pages /Kids [6 0 R] /Count 1 >>");
  b.object(6, "<< /Type /Page /Parent 5 0 R /Contents 9 0 R >>");
  b.object(4, "<< /Count 0 >>");
  b.object(3, "<< /Producer (x) /Link 8 0 R >>");
  b.object(8, "[1 2]");
  b.object(10, "(unreached)");
  b.trailer("/Root 7 0 R /Info 3 0 R");
  const std::string file = b.build();
  Document d = document_over_built(b, file, {3, 4, 5, 6, 7, 8, 10});
  DocumentFork fork = d.fork();
  auto walk = collect_reachable_objects(fork, d.trailer, true);
  ASSERT_TRUE(walk.has_value());
  std::vector<std::uint32_t> order;
  for (const ReachableRecord& r : walk->records) order.push_back(r.number);
  // 9 does not exist: it takes no number and is written as null.
  EXPECT_EQ(order, (std::vector<std::uint32_t>{7, 3, 5, 4, 8, 6}));
  EXPECT_EQ(walk->preloaded.size(), order.size());
  for (const SharedObject& o : walk->preloaded) EXPECT_TRUE(o);
  SharedObject page = walk->preloaded[5];
  EXPECT_EQ(serialize_to_string(renumber_references(*page, walk->renumbering)),
            "<</Type /Page/Parent 3 0 R/Contents null>>");
}

TEST(Reachable, TrailerKeysOutsideTheCrossReferenceOnesAreFollowed) {
  testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog >>");
  b.object(2, "[(a) (b)]");
  b.object(3, "<< /Kept true >>");
  b.trailer("/Root 1 0 R /ID 2 0 R /Foo 3 0 R");
  const std::string file = b.build();
  Document d = document_over_built(b, file, {1, 2, 3});
  auto numbers = reachable_objects(d);
  ASSERT_TRUE(numbers.has_value());
  EXPECT_EQ(*numbers, (std::vector<std::uint32_t>{1, 3}));
}

TEST(Reachable, AnObjectReferredToTwiceIsNumberedOnce) {
  Document d = Document::create();
  const std::uint32_t shared = d.add_object(Dictionary{{names::Type, Object(Name("Font"))}});
  Dictionary resources{{"F1", Object(ObjectId{shared, 0})}, {"F2", Object(ObjectId{shared, 0})}};
  const std::uint32_t res = d.add_object(std::move(resources));
  d.trailer.set("Extra", Object(ObjectId{res, 0}));
  DocumentFork fork = d.fork();
  auto walk = collect_reachable_objects(fork, d.trailer, false);
  ASSERT_TRUE(walk.has_value());
  ASSERT_EQ(walk->records.size(), 4u);  // catalog, pages, resources, font
  EXPECT_EQ(walk->records[3].number, shared);
  for (const SharedObject& o : walk->preloaded) EXPECT_FALSE(o);
}

TEST(Reachable, CrossReferenceTrailerKeys) {
  for (std::string_view k : {"W", "ID", "Info", "Prev", "Root", "Size", "Type", "Index", "Filter",
                             "Length", "Encrypt", "XRefStm", "DecodeParms"}) {
    EXPECT_TRUE(is_xref_trailer_key(k)) << k;
  }
  for (std::string_view k : {"Foo", "", "size", "Lengths"}) EXPECT_FALSE(is_xref_trailer_key(k)) << k;
}

TEST(Renumber, RewritesEveryReferenceAndSharesStreamData) {
  Renumbering map{{ObjectId{7, 0}, 1}, {ObjectId{7, 1}, 1}, {ObjectId{9, 0}, 2}};
  const Object in = parse("<< /A 7 1 R /B [9 0 R 8 0 R << /C 7 0 R >>] /D (s) >>");
  EXPECT_EQ(serialize_to_string(renumber_references(in, map)),
            "<</A 1 0 R/B [2 0 R null <</C 1 0 R>>]/D (s)>>");
  Stream s = Stream::make(Dictionary{{names::Length, Object(ObjectId{9, 0})}}, ByteVector{1, 2, 3});
  const Object stream_in(s);
  const Object out = renumber_references(stream_in, map);
  EXPECT_EQ(out.stream().data.get(), s.data.get());
  EXPECT_EQ(*out.stream().dict.find_reference(names::Length), (ObjectId{2, 0}));
}

}  // namespace
}  // namespace pdfdrell::cos
