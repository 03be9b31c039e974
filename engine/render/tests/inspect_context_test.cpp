#include <gtest/gtest.h>

#include <string>

#include "engine/render/inspect/context.h"
#include "engine/render/tests/inspect_fixture.h"

namespace pdfdrell::render {
namespace {

using testing::DocSpec;
using testing::inspect;
using testing::Objects;

DocSpec with_dests(Objects objects, std::string catalog = "/Names << /Dests 20 0 R >>") {
  DocSpec spec;
  spec.pages = 2;
  spec.catalog = std::move(catalog);
  spec.objects = std::move(objects);
  return spec;
}

std::vector<std::string> names_of(const InspectContext& context) {
  std::vector<std::string> names;
  for (const auto& [name, value] : context.named_destinations) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(InspectContext, PagesAndPageMap) {
  DocSpec spec;
  spec.pages = 3;
  auto d = inspect(spec);
  ASSERT_TRUE(d.context);
  EXPECT_EQ(d.context->pages, (std::vector<ObjectId>{{3, 0}, {4, 0}, {5, 0}}));
  EXPECT_EQ(d.context->page_map.at({4, 0}), 1u);
  EXPECT_EQ(d.context->text_budget, 67108864u);
  EXPECT_TRUE(d.context->named_destinations.empty());
}

TEST(InspectContext, NamedDestinationTrees) {
  struct Case {
    const char* what;
    Objects objects;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"leaf with an odd last element",
       {{20, "<< /Names [(a) [3 0 R /Fit] (b)] >>"}},
       {"a"}},
      {"Name keys count; other keys do not",
       {{20, "<< /Names [/Intro [3 0 R /Fit] 5 [3 0 R] (x) 21 0 R] >>"}, {21, "[4 0 R /Fit]"}},
       {"Intro", "x"}},
      {"kids that loop back to their own node",
       {{20, "<< /Kids [21 0 R 20 0 R] >>"}, {21, "<< /Names [(k) [3 0 R]] /Kids [20 0 R 21 0 R] >>"}},
       {"k"}},
      {"Names and Kids given by reference",
       {{20, "<< /Names 21 0 R /Kids 22 0 R >>"},
        {21, "[(one) [3 0 R]]"},
        {22, "[23 0 R]"},
        {23, "<< /Names [(two) [4 0 R]] >>"}},
       {"one", "two"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = inspect(with_dests(c.objects));
    ASSERT_TRUE(d.context);
    EXPECT_EQ(names_of(*d.context), c.names);
  }
}

TEST(InspectContext, TheFirstOccurrenceOfANameWins) {
  auto d = inspect(with_dests({{20, "<< /Kids [21 0 R 22 0 R] /Names [(top) [4 0 R]] >>"},
                               {21, "<< /Names [(Chapter1) [3 0 R /Fit]] >>"},
                               {22, "<< /Names [(Chapter1) [4 0 R /Fit] (top) [3 0 R]] >>"}}));
  ASSERT_TRUE(d.context);
  const auto& map = d.context->named_destinations;
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at("Chapter1")->array()[0].as_reference(), (ObjectId{3, 0}));
  EXPECT_EQ(map.at("top")->array()[0].as_reference(), (ObjectId{4, 0}));
}

// A chain of `levels` nodes, node i holding the name "n<i>" and one kid.
Objects name_chain(int levels) {
  Objects objects;
  for (int i = 0; i < levels; ++i) {
    std::string kids = i + 1 < levels ? "/Kids [" + std::to_string(21 + i) + " 0 R]" : "";
    objects.emplace_back(20 + i, "<< /Names [(n" + std::to_string(i) + ") [3 0 R]] " + kids + " >>");
  }
  return objects;
}

TEST(InspectContext, NameTreesAreReadToDepth32) {
  auto d = inspect(with_dests(name_chain(40)));
  ASSERT_TRUE(d.context);
  EXPECT_EQ(d.context->named_destinations.size(), 33u);
  EXPECT_TRUE(d.context->named_destinations.contains("n32"));
  EXPECT_FALSE(d.context->named_destinations.contains("n33"));
}

TEST(InspectContext, KeysOverTheBudgetAreSkippedAndTheWalkGoesOn) {
  auto d = inspect(with_dests({{20, "<< /Names [(long) [3 0 R] (s) [4 0 R]] >>"}}));
  ASSERT_TRUE(d.context);
  d.context->named_destinations.clear();
  std::unordered_set<const cos::Dictionary*> visited;
  std::uint64_t budget = 3;
  auto node = d.source->get_dictionary({20, 0});
  ASSERT_TRUE(node);
  collect_named_destinations(*d.context, **node, visited, 0, budget);
  EXPECT_EQ(names_of(*d.context), std::vector<std::string>{"s"});
  EXPECT_EQ(budget, 2u);
}

TEST(InspectContext, EmbeddedFileTrees) {
  DocSpec spec;
  spec.objects = {
      {20, "<< /Names [(a.txt) 30 0 R 5 31 0 R <FEFF005200650070006F00720074> 32 0 R] /Kids [21 0 R 20 0 R] >>"},
      {21, "<< /Names [<FEFF00520065> 33 0 R] >>"},
      {30, "<< /F (a.txt) >>"},
      {31, "<< /F (int) >>"},
      {32, "<< /F (utf16) >>"},
      {33, "<< /F (re) >>"},
  };
  auto d = inspect(spec);
  ASSERT_TRUE(d.context);
  auto node = d.source->get_dictionary({20, 0});
  ASSERT_TRUE(node);

  VisitedSet visited;
  std::uint64_t budget = 1000;
  auto listed = list_embedded_files(*d.context, **node, visited, 0, budget);
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(listed[0].first, "a.txt");
  EXPECT_EQ(listed[1].first, "");
  EXPECT_EQ(listed[2].first, "Report");
  EXPECT_EQ(listed[3].first, "Re");
  EXPECT_LT(budget, 1000u);

  struct Lookup {
    const char* name;
    std::optional<std::uint32_t> object;
  };
  for (Lookup l : {Lookup{"a.txt", 30}, Lookup{"", 31}, Lookup{"Re", 33}, Lookup{"Report", 32}, Lookup{"nope", {}}}) {
    SCOPED_TRACE(l.name);
    VisitedSet fresh;
    const cos::Object* found = find_embedded_file(*d.context, **node, l.name, fresh, 0);
    if (!l.object) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->as_reference(), (ObjectId{*l.object, 0}));
    }
  }
}

TEST(InspectContext, EmbeddedFileNamesAreChargedToTheBudget) {
  DocSpec spec;
  spec.objects = {{20, "<< /Names [(toolong) 1 (ok) 2] >>"}};
  auto d = inspect(spec);
  ASSERT_TRUE(d.context);
  auto node = d.source->get_dictionary({20, 0});
  VisitedSet visited;
  std::uint64_t budget = 4;
  auto listed = list_embedded_files(*d.context, **node, visited, 0, budget);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].first, "ok");
  EXPECT_EQ(budget, 2u);
}

TEST(InspectContext, DictionaryOf) {
  DocSpec spec;
  spec.objects = {{20, "stream:/Kind /S|data"}, {21, "<< /Kind /D >>"}};
  auto d = inspect(spec);
  ASSERT_TRUE(d.context);
  EXPECT_EQ(dictionary_of(*d.context, cos::Object(ObjectId{20, 0}))->find_name("Kind"), "S");
  EXPECT_EQ(dictionary_of(*d.context, cos::Object(ObjectId{21, 0}))->find_name("Kind"), "D");
  EXPECT_EQ(dictionary_of(*d.context, cos::Object(ObjectId{99, 0})), nullptr);
  EXPECT_EQ(dictionary_of(*d.context, cos::Object(3)), nullptr);
}

}  // namespace
}  // namespace pdfdrell::render
