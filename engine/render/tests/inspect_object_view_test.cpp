// The object view under strict inspection, the conversion of values, and
// the report's budgeted text decoding.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/inspect/object_view.h"
#include "engine/render/inspect/readers.h"
#include "engine/render/inspect/text.h"
#include "engine/render/tests/inspect_fixture.h"
#include "tools/testing/peer.h"

namespace pdfdrell::render {
namespace {

using testing::build_doc;
using testing::DocSpec;
using testing::shared;

std::string nested_array(int levels) {
  std::string s;
  for (int i = 0; i < levels; ++i) s += "[";
  for (int i = 0; i < levels; ++i) s += "]";
  return s;
}

TEST(ObjectView, ConvertsOnFirstUseAndMarksWhatItCannotRead) {
  DocSpec spec;
  spec.page_extra = {"/PieceInfo << /App << /Private 1 >> >> /UserUnit 0.1 /Rotate 90"};
  spec.objects = {{20, "<< /Deep " + nested_array(128) + " >>"},
                  {22, "<< /Broken [1 2 >>"},
                  {23, "(kept)"}};
  auto view = ObjectView::open(shared(build_doc(spec)), std::nullopt);
  ASSERT_TRUE(view) << view.error();
  EXPECT_FALSE(view->failed());

  const cos::Object* page = view->get(3);
  ASSERT_TRUE(page && page->is_dictionary());
  const cos::Dictionary& d = page->dictionary();
  EXPECT_FALSE(d.contains("PieceInfo"));
  std::vector<std::string> keys;
  for (const cos::DictionaryEntry& e : d) keys.emplace_back(e.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"Type", "Parent", "MediaBox", "UserUnit", "Rotate"}));
  EXPECT_EQ(d.find("UserUnit")->as_real(), static_cast<double>(0.1f));

  EXPECT_TRUE(view->get(20));
  EXPECT_FALSE(view->failed());
  // (The parser already cuts 21's innermost array at its own limit.)
  EXPECT_FALSE(view->get(22));
  EXPECT_TRUE(view->failed());
  ASSERT_TRUE(view->get(23));
  EXPECT_EQ(view->get(23)->as_string()->bytes, "kept");
  EXPECT_FALSE(view->get(999));
}

TEST(ObjectView, RefusesRepairedFilesAndGivesTheEnginesTexts) {
  DocSpec spec;
  const std::string intact = build_doc(spec);
  EXPECT_TRUE(ObjectView::open(shared(intact), std::nullopt));
  // The cross-reference offsets no longer match: the index is rebuilt from
  // object headers, which the view does not accept.
  std::string damaged = intact;
  damaged.insert(damaged.find("1 0 obj"), "% shifted\n");
  auto repaired = ObjectView::open(shared(damaged), std::nullopt);
  ASSERT_FALSE(repaired);
  EXPECT_EQ(repaired.error(), "the structure requires compatibility repair");
  // The strict inspection falls back to the tolerant one, which still reads it.
  EXPECT_FALSE(open_for_inspection(shared(damaged), std::nullopt));
  EXPECT_TRUE(open_reader_source(shared(damaged), std::nullopt));

  const std::filesystem::path encrypted =
      pdfdrell::testing::testdata_dir() / "qpdf/qpdf/qtest/qpdf/enc-XI-R6,V5,U=view,O=master.pdf";
  if (std::filesystem::exists(encrypted)) {
    const std::string bytes = pdfdrell::testing::read_file(encrypted);
    const std::string wrong = "wrong";
    auto refused = ObjectView::open(shared(bytes), as_bytes(wrong));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "the password is incorrect");
    const std::string right = "view";
    EXPECT_TRUE(ObjectView::open(shared(bytes), as_bytes(right)));
  }
}

TEST(ObjectView, ValuesNestedPastTheLimitFailTheirWholeObject) {
  for (const int levels : {128, 129}) {
    SCOPED_TRACE(levels);
    cos::Object value(cos::Array{});
    for (int i = 1; i < levels; ++i) value = cos::Object(cos::Array{std::move(value)});
    const cos::Object object(cos::Dictionary{{"A", std::move(value)}});
    auto converted = convert_object(object, 0);
    EXPECT_EQ(converted.has_value(), levels == 128);
    if (!converted) {
      EXPECT_EQ(converted.error().kind(), SourceError::Kind::NestingLimit);
    }
  }
}

TEST(ObjectView, StreamsCopyTheirRawBytes) {
  auto data = std::make_shared<const ByteVector>(ByteVector{'a', 'b', 'c', 'd'});
  struct Case {
    std::size_t start, end;
    std::string expected;
  };
  for (const Case& c : {Case{1, 3, "bc"}, Case{1, 9, ""}, Case{3, 1, ""}, Case{2, 2, ""}}) {
    cos::Stream stream{cos::Dictionary{{"Length", cos::Object(99)}, {"PieceInfo", cos::Object(1)}}, data, c.start, c.end};
    auto converted = convert_object(cos::Object(stream), 0);
    ASSERT_TRUE(converted);
    const cos::Stream& out = converted->stream();
    const ByteSpan raw = out.raw_bytes();
    EXPECT_EQ(std::string(raw.begin(), raw.end()), c.expected);
    EXPECT_EQ(out.dict.find("Length")->as_integer(), static_cast<std::int64_t>(c.expected.size()));
    EXPECT_FALSE(out.dict.contains("PieceInfo"));
  }
}

TEST(ObjectView, DictionaryEntriesStopAtTheNestingLimit) {
  // A dictionary nested 130 levels deep: the entry conversion fails where
  // the limit is passed, and the failure names it.
  cos::Object value(cos::Dictionary{});
  for (int i = 0; i < 129; ++i) value = cos::Object(cos::Dictionary{{"K", std::move(value)}});
  const cos::Dictionary outer{{"K", std::move(value)}};
  std::optional<SourceError> failure;
  EXPECT_FALSE(convert_dictionary_entry(*outer.begin(), 0, failure));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message(),
            "object graph traversal reached the nesting-depth limit, may indicate a reference cycle");

  const cos::Dictionary shallow{{"K", cos::Object(1.5)}};
  failure.reset();
  auto entry = convert_dictionary_entry(*shallow.begin(), 127, failure);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->first, "K");
  EXPECT_FALSE(failure);
  EXPECT_FALSE(convert_dictionary_entry(*shallow.begin(), 128, failure));
}

TEST(BudgetedText, ChargesTheLargerLengthOrNothing) {
  struct Case {
    std::string bytes;
    std::uint64_t budget;
    bool text;  // else utf-8
    std::optional<std::string> expected;
    std::uint64_t left;
  };
  const std::string ten_ff(10, '\xFF');
  std::string replaced;
  for (int i = 0; i < 10; ++i) replaced += "\xEF\xBF\xBD";
  const Case cases[] = {
      {"abc", 3, false, "abc", 0},
      {"abcd", 3, false, std::nullopt, 3},
      {ten_ff, 20, false, std::nullopt, 10},
      {ten_ff, 30, false, replaced, 0},
      {"", 5, false, "", 5},
      {std::string("\xFE\xFF\x00\x41\x00\x42", 6), 10, true, "AB", 4},
      {"caf\xE9", 10, true, "caf\xC3\xA9", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::uint64_t budget = c.budget;
    const auto got = c.text ? decode_text_within_budget(c.bytes, budget) : decode_utf8_within_budget(c.bytes, budget);
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(budget, c.left);
  }
}

TEST(BudgetedText, AnElementDictionaryMatchesThroughReferences) {
  DocSpec spec;
  spec.objects = {{20, "<< /S /JavaScript >>"}, {21, "[1 2]"}};
  auto source = testing::cos_source(build_doc(spec));
  ASSERT_TRUE(source);
  const auto has_s = [](const cos::Dictionary& d) { return d.contains("S"); };
  const cos::Array through_reference{cos::Object(1), cos::Object(ObjectId{20, 0})};
  EXPECT_TRUE(any_element_dictionary_matches(through_reference, *source, has_s));
  const cos::Array unresolvable{cos::Object(ObjectId{99, 0}), cos::Object(ObjectId{21, 0})};
  EXPECT_FALSE(any_element_dictionary_matches(unresolvable, *source, has_s));
  const cos::Array direct{cos::Object(cos::Dictionary{{"S", cos::Object::new_name("URI")}})};
  EXPECT_TRUE(any_element_dictionary_matches(direct, *source, has_s));
  EXPECT_FALSE(any_element_dictionary_matches(cos::Array{}, *source, has_s));
}

}  // namespace
}  // namespace pdfdrell::render
