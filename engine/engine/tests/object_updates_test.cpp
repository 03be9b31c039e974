#include "engine/engine/object_updates.h"

#include <gtest/gtest.h>

#include "engine/cos/document/objects.h"
#include "engine/cos/writer/save.h"
#include "engine/engine/tests/fixtures.h"
#include "tools/testing/pdf_builder.h"

namespace pdfdrell::engine {
namespace {

using testing::open_text;

// Object 12 with generation 1 in both the cross-reference data and its header.
std::string file_with_object_12(std::uint16_t generation, std::string_view header = {}) {
  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  b.object(12, "<< /Marker 1 /PDAdded 1 /PDMark 2 /Keep 3 >>", generation);
  b.object(13, "42");
  b.trailer("/Root 1 0 R");
  std::string text = b.build();
  if (!header.empty()) text = pdfdrell::testing::replace_once(text, "12 0 obj", header);
  return text;
}

std::optional<std::int64_t> marker(const cos::Document& d, std::uint32_t n, std::uint16_t g) {
  auto o = cos::load_object_or_null(d, n, g);
  if (!o || !o->any_dictionary()) return std::nullopt;
  return o->any_dictionary()->find_integer("Marker");
}

TEST(UpdateObject, UnknownGenerationIsMissingAndChangesNothing) {
  cos::Document d = open_text(file_with_object_12(1));
  const auto result = update_object(d, 12, 0, cos::Object(cos::Dictionary{{"Marker", 9}}));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), cos::CosError::missing_object(12));
  EXPECT_TRUE(d.objects.empty());
  EXPECT_EQ(marker(d, 12, 1), 1);
}

TEST(UpdateObject, DeletedObjectIsMissing) {
  cos::Document d = open_text(file_with_object_12(0));
  d.delete_object(12, 0);
  EXPECT_FALSE(update_object(d, 12, 0, cos::Object(5)));
}

TEST(UpdateObject, ReplacesAndLeavesEarlierCopiesAlone) {
  cos::Document d = open_text(file_with_object_12(0));
  const cos::Document before = d.clone();
  ASSERT_TRUE(update_object(d, 12, 0, cos::Object(cos::Dictionary{{"Marker", 9}})));
  EXPECT_EQ(marker(d, 12, 0), 9);
  EXPECT_EQ(marker(before, 12, 0), 1);
  EXPECT_EQ(d.find_entry(12)->kind, cos::ObjectEntry::Kind::Live);
}

TEST(UpdateObject, HeaderGenerationDisagreeingKeepsBothAndForcesRewrite) {
  cos::Document d = open_text(file_with_object_12(0, "12 1 obj"));
  ASSERT_TRUE(d.actual_generation(12, 0));
  ASSERT_TRUE(update_object(d, 12, 0, cos::Object(cos::Dictionary{{"Marker", 9}})));
  const cos::ObjectEntry* e = d.find_entry(12);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->kind, cos::ObjectEntry::Kind::Mismatched);
  EXPECT_EQ(e->generation, 0);
  EXPECT_EQ(e->header_generation, 1);
  EXPECT_TRUE(cos::needs_full_rewrite(d));
}

TEST(AddNewObject, TwoCallsGiveTwoFreshNumbers) {
  cos::Document d = open_text(file_with_object_12(0));
  const std::uint32_t a = add_new_object(d, cos::Object(1));
  const std::uint32_t b = add_new_object(d, cos::Object(2));
  EXPECT_NE(a, b);
  for (std::uint32_t n : {a, b}) {
    EXPECT_NE(n, 1u);
    EXPECT_NE(n, 2u);
    EXPECT_NE(n, 12u);
    EXPECT_NE(n, 13u);
    EXPECT_EQ(d.find_entry(n)->generation, 0);
  }
}

TEST(StripPrivateMarks, RemovesOnlyTheTwoKeys) {
  cos::Document d = open_text(file_with_object_12(0));
  ASSERT_TRUE(strip_private_marks(d, 12, 0));
  auto o = cos::load_object_or_null(d, 12, 0);
  const cos::Dictionary& dict = o->dictionary();
  EXPECT_FALSE(dict.contains("PDAdded"));
  EXPECT_FALSE(dict.contains("PDMark"));
  EXPECT_TRUE(dict.contains("Keep"));
  EXPECT_TRUE(dict.contains("Marker"));
}

TEST(StripPrivateMarks, StoresEvenWithoutTheKeys) {
  cos::Document d = open_text(file_with_object_12(0));
  ASSERT_TRUE(strip_private_marks(d, 12, 0));
  ASSERT_TRUE(strip_private_marks(d, 12, 0));
  EXPECT_NE(d.find_entry(12), nullptr);
}

TEST(StripPrivateMarks, KeepsStreamData) {
  cos::Document d = cos::Document::create();
  const std::string data = "q 1 0 0 1 0 0 cm Q";
  cos::Stream s = cos::Stream::make(cos::Dictionary{{"PDAdded", 1}}, ByteVector(data.begin(), data.end()));
  const std::uint32_t n = add_new_object(d, cos::Object(std::move(s)));
  ASSERT_TRUE(strip_private_marks(d, n, 0));
  auto o = cos::load_object_or_null(d, n, 0);
  ASSERT_TRUE(o->is_stream());
  EXPECT_FALSE(o->stream().dict.contains("PDAdded"));
  EXPECT_EQ(as_chars(o->stream().raw_bytes()), data);
}

TEST(StripPrivateMarks, NotADictionaryChangesNothing) {
  cos::Document d = open_text(file_with_object_12(0));
  const auto r = strip_private_marks(d, 13, 0);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), cos::CosError::not_dictionary({13, 0}));
  EXPECT_TRUE(d.objects.empty());
  const auto missing = strip_private_marks(d, 40, 0);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), cos::CosError::not_dictionary({40, 0}));
}

}  // namespace
}  // namespace pdfdrell::engine
