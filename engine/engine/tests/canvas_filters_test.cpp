#include "engine/engine/canvas_filters.h"

#include <gtest/gtest.h>

namespace pdfdrell::engine {
namespace {

TEST(LinkSpots, KeptOnlyWhereTheTextStillMatches) {
  PageTextRanges text;
  text.text_range = [](CharacterRange r) {
    return r.start == 0 ? std::string("www.a.com") : r.start == 10 ? "changed" : "www.c.com";
  };
  text.range_rects = [](CharacterRange r) {
    return r.start == 20 ? std::vector<OpRect>{} : std::vector<OpRect>{{0, 0, 1, 1}};
  };
  LinkSpots spots({{0, 9}, {10, 19}, {20, 29}, {30, 39}},
                  {{"www.a.com", "http://www.a.com"}, {"www.b.com", "http://www.b.com"},
                   {"www.c.com", "http://www.c.com"}},
                  text);
  auto first = spots.next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->target, "http://www.a.com");
  EXPECT_FALSE(spots.next());  // b reads differently now, c has no boxes
}

TEST(PagePictures, FormsExaminedOnceAndPlacementsWithoutIdDropped) {
  int examined = 0;
  std::vector<PicturePlacement> placements;
  for (int i = 0; i < 500; ++i)
    placements.push_back({PicturePlacement::Kind::ThroughForm, cos::ObjectId{7, 0}});
  placements.push_back({PicturePlacement::Kind::Page, std::nullopt});
  placements.push_back({PicturePlacement::Kind::Page, cos::ObjectId{9, 0}});
  placements.push_back({PicturePlacement::Kind::ThroughForm, std::nullopt});
  placements.push_back({PicturePlacement::Kind::ThroughForm, cos::ObjectId{8, 0}});
  PagePictures pictures(placements, [&](cos::ObjectId id) {
    ++examined;
    return id.number == 7;
  });
  std::vector<std::size_t> kept;
  while (auto p = pictures.next()) kept.push_back(p->first);
  EXPECT_EQ(kept.size(), 501u);
  EXPECT_EQ(kept.back(), 501u);  // the page's own image keeps its position
  EXPECT_EQ(examined, 2);
}

}  // namespace
}  // namespace pdfdrell::engine
