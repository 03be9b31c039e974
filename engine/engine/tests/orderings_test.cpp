#include "engine/engine/orderings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace pdfdrell::engine {
namespace {

ColourSample grey(int level) {
  const double v = level / 255.0;
  return {v, v, v};
}

TEST(TotalOrder, ZerosAndNaNs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(total_order_less(-0.0, 0.0));
  EXPECT_FALSE(total_order_less(0.0, -0.0));
  EXPECT_TRUE(total_order_less(-nan, -std::numeric_limits<double>::infinity()));
  EXPECT_TRUE(total_order_less(std::numeric_limits<double>::infinity(), nan));
  EXPECT_TRUE(total_order_less(-2.0, -1.0));
  EXPECT_TRUE(total_order_less(1.0, 2.0));
}

TEST(ColourSamples, DarkestFirstAndStable) {
  std::vector<ColourSample> s{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}};
  s[3].red = 0.5;
  order_colour_samples(s);
  EXPECT_EQ(s[0], (ColourSample{0, 0, 1}));
  EXPECT_EQ(s[1], (ColourSample{1, 0, 0}));
  EXPECT_EQ(s[4], (ColourSample{0, 1, 0}));
}

TEST(ColourChoice, MedianBackgroundAndDarkestEighth) {
  // 5 and 4 around samples: the third darkest either way.
  std::vector<ColourSample> five{grey(50), grey(10), grey(40), grey(20), grey(30)};
  EXPECT_EQ(choose_paragraph_colours(five, {}).background, grey(30));
  std::vector<ColourSample> four{grey(40), grey(10), grey(30), grey(20)};
  EXPECT_EQ(choose_paragraph_colours(four, {}).background, grey(30));

  std::vector<ColourSample> white(3, grey(255));
  std::vector<ColourSample> nine{grey(0), grey(10), grey(60), grey(60), grey(60),
                                 grey(60), grey(60), grey(60), grey(60)};
  EXPECT_NEAR(choose_paragraph_colours(white, nine).text.red, 5 / 255.0, 1e-12);
  std::vector<ColourSample> eight(nine.begin() + 1, nine.end());
  EXPECT_EQ(choose_paragraph_colours(white, eight).text, grey(10));
}

TEST(ColourChoice, ContrastRule) {
  const std::vector<ColourSample> white{grey(255)};
  EXPECT_EQ(choose_paragraph_colours(white, {grey(191)}).text, grey(191));
  EXPECT_EQ(choose_paragraph_colours(white, {grey(192)}).text, grey(0));
  // Light text on a dark background turns black.
  EXPECT_EQ(choose_paragraph_colours({grey(20)}, {grey(230)}).text, grey(0));
  // Nothing read: white background, black text.
  const ChosenColours none = choose_paragraph_colours({}, {});
  EXPECT_EQ(none.background, grey(255));
  EXPECT_EQ(none.text, grey(0));
}

TEST(ImageResolutions, PageNameThenResolution) {
  std::vector<ImageResolution> v{{10, "a", 1}, {2, "Im2", 300}, {2, "Im10", 50},
                                 {2, "a", 1},  {2, "Z", 1},     {2, "Im2", 72}};
  order_image_resolutions(v);
  std::vector<std::string> got;
  for (const auto& i : v) got.push_back(std::to_string(i.page) + i.name + std::to_string(int(i.ppi)));
  EXPECT_EQ(got, (std::vector<std::string>{"2Im1050", "2Im272", "2Im2300", "2Z1", "2a1", "10a1"}));
}

TEST(PrintFindings, DocumentFirstThenPageIdMessage) {
  std::vector<PrintFinding> v{{"page-bleed", "warn", "x", 1},
                              {"image-ppi", "fail", "image at 96 ppi", 1},
                              {"image-ppi", "fail", "image at 120 ppi", 1},
                              {"document", "info", "d", std::nullopt}};
  order_print_findings(v);
  EXPECT_EQ(v[0].id, "document");
  EXPECT_EQ(v[1].message, "image at 120 ppi");
  EXPECT_EQ(v[2].message, "image at 96 ppi");
  EXPECT_EQ(v[3].id, "page-bleed");
}

TEST(SkippedImages, ByFirstPage) {
  std::vector<SkippedImage> v{{{4, 1}, "a", ""}, {{2}, "b", ""}, {{}, "c", ""}};
  order_skipped_images(v);
  EXPECT_EQ(v[0].name, "c");
  EXPECT_EQ(v[1].name, "b");
  EXPECT_EQ(v[2].name, "a");
}

TEST(ObjectRefs, SelectionAndDeletionOrders) {
  using K = EditObjectKind;
  std::vector<EditObjectRef> sel{{K::Image, 0}, {K::Added, 5}, {K::Text, 2}, {K::Added, 1}, {K::Added, 5}};
  order_object_refs(sel);
  EXPECT_EQ(sel, (std::vector<EditObjectRef>{{K::Added, 1}, {K::Added, 5}, {K::Added, 5}, {K::Text, 2},
                                             {K::Image, 0}}));
  std::vector<EditObjectRef> del{{K::Added, 1}, {K::Text, 3}, {K::Image, 7}, {K::Added, 4}, {K::Image, 3}};
  order_refs_for_deletion(del);
  EXPECT_EQ(del, (std::vector<EditObjectRef>{{K::Image, 7}, {K::Text, 3}, {K::Image, 3}, {K::Added, 4},
                                             {K::Added, 1}}));
}

TEST(Bookmarks, FirstPerPageInPageOrder) {
  const auto kept = first_bookmark_per_page({{5, "A"}, {2, "B"}, {5, "C"}});
  EXPECT_EQ(kept, (std::vector<TopLevelBookmark>{{2, "B"}, {5, "A"}}));
}

TEST(Characters, DistinctAscending) {
  std::vector<char32_t> c{U'b', U'a', U'n', U'a', U'n', U'a'};
  order_characters(c);
  c.erase(std::unique(c.begin(), c.end()), c.end());
  EXPECT_EQ(c, (std::vector<char32_t>{U'a', U'b', U'n'}));
}

}  // namespace
}  // namespace pdfdrell::engine
