#include <gtest/gtest.h>

#include "engine/cos/document.h"
#include "engine/render/inspect/object_source.h"
#include "engine/render/tests/inspect_fixture.h"

namespace pdfdrell::render {
namespace {

using testing::build_doc;
using testing::cos_source;
using testing::DocSpec;
using testing::Objects;
using testing::reader_source;

cos::Object ref(std::uint32_t n, std::uint16_t g = 0) { return cos::Object(ObjectId{n, g}); }

// Objects 20.. each referring to the next, the last one the integer 42: a
// chain of `length` references counting the one the caller starts from.
Objects reference_chain(int length) {
  Objects objects;
  for (int i = 0; i < length - 1; ++i) {
    objects.emplace_back(20 + i, std::to_string(21 + i) + " 0 R");
  }
  objects.emplace_back(20 + length - 1, "42");
  return objects;
}

TEST(ObjectSource, ReferenceChainsStopAtTheLimit) {
  struct Case {
    int length;
    bool resolves;
  };
  for (Case c : {Case{1, true}, Case{127, true}, Case{128, false}}) {
    SCOPED_TRACE(c.length);
    auto source = cos_source(testing::doc_with_objects(reference_chain(c.length)));
    ASSERT_TRUE(source);
    auto reader = reader_source(testing::doc_with_objects(reference_chain(c.length)));
    for (const ObjectSource* s : {static_cast<const ObjectSource*>(source.get()),
                                  static_cast<const ObjectSource*>(reader.get())}) {
      auto result = s->dereference(ref(20));
      ASSERT_EQ(result.has_value(), c.resolves);
      if (c.resolves) {
        EXPECT_EQ(result->object->as_integer(), 42);
        EXPECT_EQ(result->id, (ObjectId{static_cast<std::uint32_t>(20 + c.length - 1), 0}));
      } else {
        EXPECT_EQ(result.error().message(),
                  "dereferencing object reached limit, may indicate a reference cycle");
      }
    }
  }
}

TEST(ObjectSource, DereferencingADirectObjectGivesItWithoutIdentifier) {
  auto source = cos_source(testing::doc_with_objects({}));
  ASSERT_TRUE(source);
  const cos::Object seven(7);
  auto result = source->dereference(seven);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->object, &seven);
  EXPECT_FALSE(result->id);
}

TEST(ObjectSource, GenerationsMustMatch) {
  auto source = cos_source(testing::doc_with_objects({{20, "(x)"}}));
  ASSERT_TRUE(source);
  EXPECT_TRUE(source->get_object({20, 0}));
  auto wrong = source->get_object({20, 1});
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().message(), "object ID 20 1 not found");
  auto absent = source->get_object({99, 0});
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error().message(), "object ID 99 0 not found");
  EXPECT_FALSE(source->load_failed());
}

TEST(ObjectSource, StoredReferencesAreFollowedOnlyByTheTolerantSource) {
  const std::string pdf = testing::doc_with_objects({{20, "21 0 R"}, {21, "(text)"}});
  auto strict = cos_source(pdf);
  auto tolerant = reader_source(pdf);
  ASSERT_TRUE(strict && tolerant);
  EXPECT_TRUE((*strict->get_object({20, 0}))->is_reference());
  EXPECT_TRUE((*tolerant->get_object({20, 0}))->is_string());
}

TEST(ObjectSource, DictionariesAndCatalogErrors) {
  auto source = cos_source(testing::doc_with_objects({{20, "42"}, {21, "stream:|abc"}}));
  ASSERT_TRUE(source);
  EXPECT_EQ(source->get_dictionary({20, 0}).error().message(),
            "object has wrong type; expected type Dictionary but found type Integer");
  EXPECT_EQ(source->get_dictionary({21, 0}).error().message(),
            "object has wrong type; expected type Dictionary but found type Stream");
  ASSERT_TRUE(source->catalog());

  cos::Document bare = cos::Document::create();
  bare.trailer.set("Root", cos::Object(5));
  CosObjectSource wrong_root(bare);
  EXPECT_EQ(wrong_root.catalog().error().message(),
            "object has wrong type; expected type Reference but found type Integer");
  bare.trailer.remove("Root");
  CosObjectSource no_root(bare);
  EXPECT_EQ(no_root.catalog().error().kind(), SourceError::Kind::MissingKey);
  EXPECT_TRUE(no_root.get_pages().empty());
}

TEST(ObjectSource, EncryptionShowsInTheTrailer) {
  cos::Document bare = cos::Document::create();
  EXPECT_FALSE(CosObjectSource(bare).is_encrypted());
  bare.trailer.set("Encrypt", cos::Object(cos::Dictionary{}));
  EXPECT_TRUE(CosObjectSource(bare).is_encrypted());
  EXPECT_TRUE(ReaderObjectSource(bare).is_encrypted());
}

// A hand-made page tree: catalog 1, root `root`, other objects as given.
std::string tree_file(std::uint32_t root, const Objects& objects) {
  pdfdrell::testing::PdfBuilder b;
  b.object(1, "<< /Type /Catalog /Pages " + std::to_string(root) + " 0 R >>");
  for (const auto& [n, body] : objects) b.object(n, body);
  b.trailer("/Root 1 0 R");
  return b.build();
}

std::vector<ObjectId> pages_of(const std::string& pdf) {
  auto source = cos_source(pdf);
  return source ? source->get_pages() : std::vector<ObjectId>{};
}

TEST(ObjectSource, PageTreeWalk) {
  // Kids in order; a node pointing back at its ancestor; a kid that is not a
  // reference; a page without /Type.
  const std::string pdf = tree_file(2, {
      {2, "<< /Type /Pages /Kids [3 0 R 5 0 R 4 0 R << /Type /Page >> 7 0 R] >>"},
      {3, "<< /Type /Page >>"},
      {4, "<< /Type /Page >>"},
      {5, "<< /Type /Pages /Kids [6 0 R 2 0 R 3 0 R] >>"},
      {6, "<< /Type /Page >>"},
      {7, "<< /Parent 2 0 R >>"},
  });
  EXPECT_EQ(pages_of(pdf), (std::vector<ObjectId>{{3, 0}, {6, 0}, {4, 0}}));
}

TEST(ObjectSource, PageTreeDepthIsBounded) {
  // 257 nested /Pages nodes above one page: the page sits at depth 257.
  for (int levels : {256, 257}) {
    SCOPED_TRACE(levels);
    Objects objects;
    for (int i = 0; i < levels; ++i) {
      objects.emplace_back(10 + i, "<< /Type /Pages /Kids [" + std::to_string(11 + i) + " 0 R] >>");
    }
    objects.emplace_back(10 + levels, "<< /Type /Page >>");
    EXPECT_EQ(pages_of(tree_file(10, objects)).size(), levels == 256 ? 1u : 0u);
  }
}

TEST(ObjectSource, PageFontsComeFromThePageAndReferencedAncestorResources) {
  const std::string pdf = tree_file(2, {
      {2, "<< /Type /Pages /Kids [3 0 R] /Resources 20 0 R >>"},
      {3, "<< /Type /Page /Parent 4 0 R /Resources << /Font << /F1 21 0 R >> >> >>"},
      {4, "<< /Type /Pages /Kids [3 0 R] /Parent 2 0 R"
          " /Resources << /Font << /F9 21 0 R >> >> >>"},
      {20, "<< /Font << /F1 22 0 R /F2 22 0 R /F3 5 >> >>"},
      {21, "<< /Type /Font /BaseFont /Own >>"},
      {22, "<< /Type /Font /BaseFont /Inherited >>"},
  });
  auto source = cos_source(pdf);
  ASSERT_TRUE(source);
  auto fonts = source->get_page_fonts({3, 0});
  ASSERT_TRUE(fonts);
  ASSERT_EQ(fonts->size(), 2u);
  EXPECT_EQ(fonts->at("F1")->find_name("BaseFont"), "Own");
  EXPECT_EQ(fonts->at("F2")->find_name("BaseFont"), "Inherited");
}

TEST(ObjectSource, PageFontsRefuseParentLoops) {
  const std::string pdf = tree_file(2, {
      {2, "<< /Type /Pages /Kids [3 0 R] /Parent 4 0 R >>"},
      {3, "<< /Type /Page /Parent 2 0 R >>"},
      {4, "<< /Type /Pages /Parent 2 0 R >>"},
  });
  auto source = cos_source(pdf);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->get_page_fonts({3, 0}).error().message(), "reference cycle with object ID 2 0");
}

TEST(ObjectSource, PageFontsRefuseLongAncestorChains) {
  Objects objects{{2, "<< /Type /Pages /Kids [3 0 R] >>"}, {3, "<< /Type /Page /Parent 10 0 R >>"}};
  for (int i = 0; i < 120; ++i) {
    objects.emplace_back(10 + i, "<< /Type /Pages /Parent " + std::to_string(11 + i) + " 0 R >>");
  }
  objects.emplace_back(130, "<< /Type /Pages >>");
  auto source = cos_source(tree_file(2, objects));
  ASSERT_TRUE(source);
  EXPECT_EQ(source->get_page_fonts({3, 0}).error().kind(), SourceError::Kind::NestingLimit);
}

TEST(ObjectSource, ObjectsThatFailToLoadSetTheFlag) {
  const std::string pdf = testing::doc_with_objects({{20, "<< /A [1 2 >>"}, {21, "(fine)"}});
  auto strict = cos_source(pdf);
  ASSERT_TRUE(strict);
  EXPECT_TRUE(strict->get_object({21, 0}));
  EXPECT_FALSE(strict->load_failed());
  EXPECT_EQ(strict->get_object({20, 0}).error().message(), "object ID 20 0 not found");
  EXPECT_TRUE(strict->load_failed());
  // The entry stays empty: asking again does not load again.
  EXPECT_FALSE(strict->get_object({20, 0}));

  auto tolerant = reader_source(pdf);
  ASSERT_TRUE(tolerant);
  auto failed = tolerant->get_object({20, 0});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), SourceError::Kind::Reader);
  EXPECT_FALSE(tolerant->load_failed());
}

}  // namespace
}  // namespace pdfdrell::render
