#include "engine/cos/object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <string>

#include "engine/cos/names.h"

namespace pdfdrell::cos {
namespace {

std::vector<std::string> keys_of(const Dictionary& d) {
  std::vector<std::string> out;
  for (const auto& e : d) out.emplace_back(e.key());
  return out;
}

TEST(Object, KindsAndAccessorsMissOnOtherKinds) {
  Object null;
  Object b = true;
  Object i = 42;
  Object r = 2.5;
  Object s = PdfString{"hi", true};
  Object n = names::Page;
  Object a = Array{1, 2};
  Object d = Dictionary{{names::Type, names::Page}};
  Object st = Stream::make({}, {1, 2, 3});
  Object ref = ObjectId{12, 0};
  const ObjectKind expected[] = {ObjectKind::Null,  ObjectKind::Boolean, ObjectKind::Integer,
                                 ObjectKind::Real,  ObjectKind::String,  ObjectKind::Name,
                                 ObjectKind::Array, ObjectKind::Dictionary, ObjectKind::Stream,
                                 ObjectKind::Reference};
  const Object* all[] = {&null, &b, &i, &r, &s, &n, &a, &d, &st, &ref};
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(all[k]->kind(), expected[k]);
    // Exactly one typed accessor answers for each kind.
    EXPECT_EQ(all[k]->as_bool().has_value(), k == 1);
    EXPECT_EQ(all[k]->as_integer().has_value(), k == 2);
    EXPECT_EQ(all[k]->as_real().has_value(), k == 3);
    EXPECT_EQ(all[k]->as_string() != nullptr, k == 4);
    EXPECT_EQ(all[k]->as_name().has_value(), k == 5);
    EXPECT_EQ(all[k]->as_array() != nullptr, k == 6);
    EXPECT_EQ(all[k]->as_dictionary() != nullptr, k == 7);
    EXPECT_EQ(all[k]->as_stream() != nullptr, k == 8);
    EXPECT_EQ(all[k]->as_reference().has_value(), k == 9);
    EXPECT_EQ(all[k]->any_dictionary() != nullptr, k == 7 || k == 8);
  }
  EXPECT_EQ(i.as_number(), 42.0);
  EXPECT_EQ(ref.as_reference()->to_string(), "12 0 R");
  EXPECT_THROW((void)null.dictionary(), std::logic_error);
}

TEST(Object, NamesInlineAndOnTheHeapCopyAsValues) {
  for (std::string bytes : {std::string(""), std::string("Page"), std::string(14, 'x'),
                            std::string(15, 'y'), std::string("A\0B", 3), std::string(300, 'z')}) {
    SCOPED_TRACE(bytes.size());
    Object n = Object::new_name(bytes);
    Object copy = n;
    Object moved = std::move(n);
    EXPECT_EQ(copy.as_name(), bytes);
    EXPECT_EQ(moved.as_name(), bytes);
    EXPECT_TRUE(n.is_null());  // NOLINT: a moved-from Object is Null
    copy = Object(names::Type);
    EXPECT_EQ(moved.as_name(), bytes);
  }
}

TEST(Object, CopiesAreDeepButStreamBytesAreShared) {
  Object page = Dictionary{{names::Type, names::Page}, {names::Kids, Array{ObjectId{3, 0}}}};
  Object copy = page;
  copy.dictionary().set(names::Rotate, 90);
  copy.dictionary().find(names::Kids)->array().push_back(1);
  EXPECT_FALSE(page.dictionary().contains(names::Rotate));
  EXPECT_EQ(page.dictionary().find_array(names::Kids)->size(), 1u);

  Object s = Stream::make(Dictionary{{names::Length, 3}}, {'a', 'b', 'c'});
  std::weak_ptr<const ByteVector> buffer = s.stream().data;
  {
    Object c = s.clone();
    EXPECT_EQ(c.stream().data, s.stream().data);
    c.stream().dict.set(names::Filter, names::FlateDecode);
    EXPECT_FALSE(s.stream().dict.contains(names::Filter));
    s = Object();
    EXPECT_FALSE(buffer.expired());  // the copy still holds it
    EXPECT_EQ(as_chars(c.stream().raw_bytes()), "abc");
  }
  EXPECT_TRUE(buffer.expired());
}

TEST(Object, CollectReferencesInWritingOrder) {
  Object o = Array{Array{ObjectId{1, 0}},
                   Dictionary{{"A", ObjectId{2, 0}}, {"B", ObjectId{1, 0}}},
                   ObjectId{3, 0}};
  std::vector<ObjectId> list;
  o.collect_references(list);
  EXPECT_EQ(list, (std::vector<ObjectId>{{1, 0}, {2, 0}, {1, 0}, {3, 0}}));

  std::deque<ObjectId> queue{{9, 9}};
  Object s = Stream::make({{names::Type, names::XObject}}, {'1', ' ', '0', ' ', 'R'});
  s.collect_references(queue);
  EXPECT_EQ(queue.size(), 1u);
}

TEST(Object, EqualityFollowsKindAndValue) {
  struct Case {
    const char* what;
    Object a, b;
    bool equal;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Stream s1 = Stream::make({}, {'x', 'y'});
  Stream s2 = Stream::make({}, {'x', 'y'});
  Stream s3 = s1;
  s3.start = 1;
  const Case cases[] = {
      {"integer vs real", 1, 1.0, false},
      {"nan", nan, nan, false},
      {"signed zeros", 0.0, -0.0, true},
      {"literal vs hex", PdfString{"ab", false}, PdfString{"ab", true}, false},
      {"order counts", Dictionary{{"A", 1}, {"B", 2}}, Dictionary{{"B", 2}, {"A", 1}}, false},
      {"same dict", Dictionary{{"A", 1}, {"B", 2}}, Dictionary{{"A", 1}, {"B", 2}}, true},
      {"streams in different buffers", s1, s2, true},
      {"stream spans differ", s1, s3, false},
      {"reference vs integer", ObjectId{1, 0}, 1, false},
      {"generation", ObjectId{1, 0}, ObjectId{1, 1}, false},
      {"arrays", Array{1, names::Type}, Array{1, Name{"Type"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a.equals(c.b), c.equal);
  }
}

TEST(Dictionary, SetKeepsPlaceAndRemoveKeepsOrder) {
  Dictionary d;
  d.set("A", 1);
  d.set("B", 2);
  d.set("C", 3);
  d.set("B", 20);
  EXPECT_EQ(keys_of(d), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(d.find_integer("B"), 20);
  EXPECT_EQ(d.remove("B")->as_integer(), 20);
  EXPECT_EQ(keys_of(d), (std::vector<std::string>{"A", "C"}));
  EXPECT_FALSE(d.remove("B").has_value());
  EXPECT_EQ(dict_get(d, "C"), 1u);
}

std::string key_name(int i) { return "Key" + std::to_string(i) + (i % 3 ? "_long_enough_for_heap" : ""); }

TEST(Dictionary, IndexIsBuiltPastThirtyOneEntriesAndFollowsRemovals) {
  Dictionary d;
  for (int i = 0; i < 31; ++i) d.set(key_name(i), i);
  EXPECT_FALSE(d.has_index());
  d.set(key_name(0), 100);  // replacing does not grow the dictionary
  EXPECT_FALSE(d.has_index());
  d.set(key_name(31), 31);
  EXPECT_TRUE(d.has_index());
  for (int i = 0; i < 200; ++i) d.set(key_name(i), i);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(d.position(key_name(i)), std::size_t(i));

  Dictionary copy = d;
  EXPECT_TRUE(copy.has_index());
  copy.set("Extra", 1);
  EXPECT_FALSE(d.contains("Extra"));

  // Remove from the front, middle and back until three remain.
  std::vector<int> live;
  for (int i = 0; i < 200; ++i) live.push_back(i);
  std::size_t pick = 0;
  while (live.size() > 3) {
    pick = (pick * 7 + 13) % live.size();
    ASSERT_EQ(d.remove(key_name(live[pick]))->as_integer(), live[pick]);
    live.erase(live.begin() + pick);
    for (std::size_t j = 0; j < live.size(); ++j) ASSERT_EQ(d.position(key_name(live[j])), j);
  }
  EXPECT_TRUE(d.has_index());
  EXPECT_FALSE(d.contains(key_name(-1)));
  EXPECT_EQ(copy.size(), 201u);  // the copy's index is its own
  for (int i = 0; i < 200; ++i) ASSERT_EQ(copy.position(key_name(i)), std::size_t(i));
}

TEST(Dictionary, TypedLookups) {
  const double inf = std::numeric_limits<double>::infinity();
  Dictionary d{{"I", 7},           {"R3", 3.0},  {"R35", 3.5},
               {"Big", 1e300},     {"Small", -1e300}, {"Inf", inf},
               {"NaN", std::nan("")}, {"Ref", ObjectId{4, 0}}, {"S", PdfString{"x", false}},
               {"N", names::Page}, {"D", Dictionary{}},   {"NegZero", -0.0}};
  struct Case {
    const char* key;
    std::optional<std::int64_t> want;
  };
  const Case cases[] = {{"I", 7},          {"R3", 3},           {"R35", std::nullopt},
                        {"Big", INT64_MAX}, {"Small", INT64_MIN}, {"Inf", std::nullopt},
                        {"NaN", std::nullopt}, {"Ref", std::nullopt}, {"Absent", std::nullopt},
                        {"NegZero", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(dict_get_integer(d, c.key), c.want);
  }
  EXPECT_FALSE(dict_get_name(d, "S").has_value());
  EXPECT_EQ(dict_get_name(d, "N"), "Page");
  EXPECT_FALSE(dict_get_reference(d, "D").has_value());
  EXPECT_EQ(dict_get_reference(d, "Ref"), (ObjectId{4, 0}));
}

TEST(Stream, RawBytesOfABadSpanAreEmpty) {
  Stream s = Stream::make({}, {'a', 'b', 'c', 'd'});
  s.start = 1;
  s.end = 3;
  EXPECT_EQ(as_chars(s.raw_bytes()), "bc");
  s.end = 5;
  EXPECT_TRUE(s.raw_bytes().empty());
  s.start = 3;
  s.end = 2;
  EXPECT_TRUE(s.raw_bytes().empty());
  EXPECT_TRUE(Stream{}.raw_bytes().empty());
}

TEST(Stream, DetachCopiesOnlyPartialForeignSpans) {
  auto file = std::make_shared<const ByteVector>(ByteVector{'x', 'a', 'b', 'y'});
  Stream in_file;
  in_file.data = file;
  in_file.start = 1;
  in_file.end = 3;

  Object own_file = detach_stream_data(file.get(), in_file);
  EXPECT_EQ(own_file.stream().data, file);

  ByteVector other{'q'};
  Object foreign = detach_stream_data(&other, in_file);
  EXPECT_NE(foreign.stream().data, file);
  EXPECT_EQ(foreign.stream().data->size(), 2u);
  EXPECT_EQ(as_chars(foreign.stream().raw_bytes()), "ab");

  Object whole = Stream::make({}, {'z'});
  auto before = whole.stream().data;
  EXPECT_EQ(detach_stream_data(&other, whole).stream().data, before);
  EXPECT_EQ(detach_stream_data(&other, Object(5)), Object(5));
}

TEST(CosError, Texts) {
  struct Case {
    CosError error;
    const char* text;
  };
  const Case cases[] = {
      {CosError::not_pdf(), "not a PDF file (no %PDF- header)"},
      {CosError::syntax("bad", 1234), "syntax error at byte 1234: bad"},
      {CosError::missing_object(12), "object 12 is missing"},
      {CosError::not_dictionary({7, 0}), "object 7 0 R is not a dictionary"},
      {CosError::decode("x"), "stream data could not be decoded: x"},
      {CosError::password_required(), "the document is protected by a password"},
      {CosError::wrong_password(), "the password is incorrect"},
      {CosError::unsupported_security("y"), "unsupported security: y"},
      {CosError::lock_poisoned(), "internal lock poisoned"},
      {CosError::read_only(),
       "this document was opened read-only with a decode limit and cannot be saved"},
  };
  for (const Case& c : cases) EXPECT_EQ(message(c.error), c.text);
  CosError copy = cases[1].error;
  EXPECT_EQ(copy, cases[1].error);
}

}  // namespace
}  // namespace pdfdrell::cos
