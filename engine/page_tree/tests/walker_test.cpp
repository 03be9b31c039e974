#include "engine/page_tree/walker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/cos/names.h"
#include "engine/page_tree/tests/doc_fixture.h"

namespace pdfdrell::page_tree {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::parse;

std::vector<std::string> keys(const cos::Dictionary& dict) {
  std::vector<std::string> out;
  for (const cos::DictionaryEntry& e : dict) out.emplace_back(e.key());
  return out;
}

class WalkPageTree : public testing::DocFixture {};

TEST_F(WalkPageTree, GivesLeavesInOrderWithInheritedAttributesAppended) {
  put(1,
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 /MediaBox [0 0 595 842] /Rotate 180"
      " /Resources 10 0 R >>");
  put(3, "<< /Type /Pages /Parent 1 0 R /Kids [5 0 R 6 0 R] /CropBox [10 10 500 500] >>");
  put(4, "<< /Type /Page /Parent 1 0 R >>");
  put(5, "<< /Type /Page /Parent 3 0 R /Rotate 90 >>");
  put(6, "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 100 100] >>");
  put(10, "<< /Font << >> >>");

  std::vector<InheritedPage> pages = walk_page_tree(doc_);
  ASSERT_EQ(pages.size(), 3u);

  EXPECT_EQ(pages[0].id, (cos::ObjectId{5, 0}));
  EXPECT_THAT(keys(pages[0].dict),
              ElementsAre("Type", "Parent", "Rotate", "Resources", "MediaBox", "CropBox"));
  EXPECT_EQ(pages[0].dict.find_integer(cos::names::Rotate), 90);  // its own beats the parent's
  EXPECT_EQ(*pages[0].dict.find(cos::names::Resources), parse("10 0 R"));
  EXPECT_EQ(*pages[0].dict.find(cos::names::MediaBox), parse("[0 0 595 842]"));
  EXPECT_EQ(*pages[0].dict.find(cos::names::CropBox), parse("[10 10 500 500]"));

  EXPECT_EQ(pages[1].id, (cos::ObjectId{6, 0}));
  EXPECT_THAT(keys(pages[1].dict),
              ElementsAre("Type", "Parent", "MediaBox", "Resources", "CropBox", "Rotate"));
  EXPECT_EQ(*pages[1].dict.find(cos::names::MediaBox), parse("[0 0 100 100]"));
  EXPECT_EQ(pages[1].dict.find_integer(cos::names::Rotate), 180);

  // The sibling subtree's CropBox does not leak into page 4.
  EXPECT_EQ(pages[2].id, (cos::ObjectId{4, 0}));
  EXPECT_THAT(keys(pages[2].dict),
              ElementsAre("Type", "Parent", "Resources", "MediaBox", "Rotate"));
}

TEST_F(WalkPageTree, CopiesInheritedValuesRatherThanSharingThem) {
  put(1, "<< /Type /Pages /Kids [3 0 R] /MediaBox [0 0 595 842] >>");
  put(3, "<< /Type /Page >>");
  std::vector<InheritedPage> pages = walk_page_tree(doc_);
  ASSERT_EQ(pages.size(), 1u);
  pages[0].dict.find(cos::names::MediaBox)->as_array()->at(2) = 1;
  EXPECT_EQ(walk_page_tree(doc_)[0].dict.find(cos::names::MediaBox)->as_array()->at(2),
            cos::Object(595));
}

TEST_F(WalkPageTree, LoopsAndRepeatedNodesGiveEachPageOnce) {
  // 3 lists its own ancestor 1 and itself; page 4 is listed three times.
  put(1, "<< /Type /Pages /Kids [3 0 R 4 0 R 1 0 R] >>");
  put(3, "<< /Type /Pages /Kids [4 0 R 1 0 R 3 0 R 5 0 R] >>");
  put(4, "<< /Type /Page >>");
  put(5, "<< /Type /Page >>");
  EXPECT_THAT(page_numbers(), ElementsAre(4, 5));
}

TEST_F(WalkPageTree, NodeKinds) {
  struct Case {
    const char* what;
    const char* node;  // object 3, the only kid of the root
    std::vector<std::uint32_t> pages;
  };
  const Case kCases[] = {
      {"no Type with Kids is an intermediate node", "<< /Kids [5 0 R] >>", {5}},
      {"Type Page with Kids is a page", "<< /Type /Page /Kids [5 0 R] >>", {3}},
      {"Type Pages without Kids gives nothing", "<< /Type /Pages >>", {}},
      {"no Type and no Kids is a page", "<< /Foo 1 >>", {3}},
      {"another Type without Kids is a page", "<< /Type /Template >>", {3}},
      {"direct kids are passed over", "<< /Type /Pages /Kids [<< /Type /Page >> 5 0 R] >>", {5}},
      {"Kids as a reference to an array", "<< /Type /Pages /Kids 6 0 R >>", {5, 7}},
      {"Kids of another kind", "<< /Type /Pages /Kids 5 >>", {}},
      {"a node that is not a dictionary", "[5 0 R]", {}},
      {"kids that do not exist", "<< /Kids [40 0 R 5 0 R 5 7 R] >>", {5}},
      {"a page that is a stream", "", {3}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    doc_ = cos::Document::create();
    put(1, "<< /Type /Pages /Kids [3 0 R] >>");
    if (*c.node) {
      put(3, c.node);
    } else {
      put_object(3, cos::Object(cos::Stream::make(cos::Dictionary{{"Type", cos::Name("Page")}}, {})));
    }
    put(5, "<< /Type /Page >>");
    put(6, "[5 0 R 7 0 R]");
    put(7, "<< /Type /Page >>");
    EXPECT_EQ(page_numbers(), c.pages);
  }
}

TEST_F(WalkPageTree, CatalogPagesNamingOnePage) {
  put(1, "<< /Type /Page /MediaBox [0 0 10 10] >>");
  EXPECT_THAT(page_numbers(), ElementsAre(1));
}

TEST_F(WalkPageTree, NoUsableTreeGivesNoPages) {
  struct Case {
    const char* what;
    const char* trailer_root;  // empty: no /Root
    const char* catalog;
  };
  const Case kCases[] = {
      {"no Root", "", "<< /Type /Catalog /Pages 1 0 R >>"},
      {"a direct Root", "<< /Pages 1 0 R >>", "<< /Type /Catalog /Pages 1 0 R >>"},
      {"Root names a missing object", "9 0 R", "<< /Type /Catalog /Pages 1 0 R >>"},
      {"catalog is not a dictionary", "2 0 R", "[1 0 R]"},
      {"catalog without Pages", "2 0 R", "<< /Type /Catalog >>"},
      {"a direct Pages dictionary", "2 0 R",
       "<< /Type /Catalog /Pages << /Type /Pages /Kids [3 0 R] >> >>"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    doc_ = cos::Document::create();
    put(1, "<< /Type /Pages /Kids [3 0 R] >>");
    put(2, c.catalog);
    put(3, "<< /Type /Page >>");
    doc_.trailer.remove(cos::names::Root);
    if (*c.trailer_root) doc_.trailer.set(cos::names::Root, parse(c.trailer_root));
    EXPECT_THAT(page_numbers(), IsEmpty());
  }
}

TEST_F(WalkPageTree, CatalogMayBeAStream) {
  put_object(2, cos::Object(cos::Stream::make(cos::Dictionary{{"Pages", cos::ObjectId{1, 0}}}, {})));
  put(1, "<< /Type /Pages /Kids [3 0 R] >>");
  put(3, "<< /Type /Page >>");
  EXPECT_THAT(page_numbers(), ElementsAre(3));
}

TEST_F(WalkPageTree, CopyBudgetEndsTheWalkAtThePageItCannotPayFor) {
  // Resources estimated at 1000 bytes (56 + 944), inherited by three pages,
  // against a budget of 2999: two pages are paid for, the third ends the walk.
  put(1, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Resources (" + std::string(944, 'r') +
             ") >>");
  for (std::uint32_t n : {3, 4, 5}) put(n, "<< /Type /Page >>");
  put(6, "<< /Type /Page /Resources << >> >>");
  PageTreeWalker walker(doc_, 2999);
  EXPECT_EQ(walker.next()->id.number, 3u);
  EXPECT_EQ(walker.next()->id.number, 4u);
  EXPECT_FALSE(walker.next().has_value());
  // Once ended, always ended: page 6 needs no copy but is not given.
  EXPECT_FALSE(walker.next().has_value());

  PageTreeWalker roomy(doc_, 3000);
  int pages = 0;
  while (roomy.next()) ++pages;
  EXPECT_EQ(pages, 4);
}

TEST_F(WalkPageTree, ValueTooDeepToEstimateIsNeverCopied) {
  cos::Object deep = cos::Array{};
  for (int i = 0; i < 300; ++i) deep = cos::Array{std::move(deep)};
  cos::Dictionary root = parse("<< /Type /Pages /Kids [3 0 R 4 0 R] >>").dictionary();
  root.set(cos::names::Resources, std::move(deep));
  put_object(1, cos::Object(std::move(root)));
  put(3, "<< /Type /Page /Resources << >> >>");  // has its own: costs nothing
  put(4, "<< /Type /Page >>");
  EXPECT_THAT(page_numbers(), ElementsAre(3));
}

TEST_F(WalkPageTree, StopsAfterAMillionNodes) {
  // A root listing a million kids that do not exist, then a real page: every
  // kid counts as a node loaded, so the page lies past the limit.
  auto build = [&](std::size_t missing) {
    doc_ = cos::Document::create();
    cos::Array kids;
    kids.reserve(missing + 1);
    for (std::size_t i = 0; i < missing; ++i) {
      kids.emplace_back(cos::ObjectId{static_cast<std::uint32_t>(100 + i), 0});
    }
    kids.emplace_back(cos::ObjectId{3, 0});
    put_object(1, cos::Object(cos::Dictionary{{"Type", cos::Name("Pages")}, {"Kids", std::move(kids)}}));
    put(3, "<< /Type /Page >>");
  };
  // The root itself is the first node.
  build(kMaxTreeNodes - 2);
  EXPECT_THAT(page_numbers(), ElementsAre(3));
  build(kMaxTreeNodes - 1);
  EXPECT_THAT(page_numbers(), IsEmpty());
}

}  // namespace
}  // namespace pdfdrell::page_tree
