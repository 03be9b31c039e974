#include "engine/engine/open_parameters.h"

#include <gtest/gtest.h>

#include "engine/engine/scan_clean.h"

namespace pdfdrell::engine {
namespace {

TEST(OpenParameters, Fragments) {
  using D = std::optional<OpenDestination>;
  EXPECT_EQ(parse_open_parameters(""), D{});
  EXPECT_EQ(parse_open_parameters("Chapter2"), (D{OpenDestination{std::string("Chapter2")}}));
  EXPECT_EQ(parse_open_parameters("page=3"), (D{OpenDestination{std::uint64_t{2}}}));
  EXPECT_EQ(parse_open_parameters("PAGE= +7 "), (D{OpenDestination{std::uint64_t{6}}}));
  EXPECT_EQ(parse_open_parameters("page=0"), D{});
  EXPECT_EQ(parse_open_parameters("page=x&zoom=50"), D{});
  EXPECT_EQ(parse_open_parameters("page=2&nameddest=Intro"),
            (D{OpenDestination{std::string("Intro")}}));
  EXPECT_EQ(parse_open_parameters("nameddest=Intro#page=4"), (D{OpenDestination{std::uint64_t{3}}}));
  EXPECT_EQ(parse_open_parameters("nameddest="), D{});
}

TEST(CleanScanImages, ChangedPagesAndSkippedInOrder) {
  const std::vector<ScanImage> images{{"Im1", {4, 1}, {5, 0}}, {"Im2", {3}, {6, 0}},
                                      {"Im3", {2}, {7, 0}},    {"Im4", {}, {8, 0}}};
  const auto r = clean_scan_images(images, [](const ScanImage& i) -> std::optional<std::string> {
    if (i.label == "Im1" || i.label == "Im3") return std::nullopt;
    return i.label == "Im2" ? "it is not an image" : "its samples don't match its size";
  });
  EXPECT_EQ(r.changed_pages, (std::vector<std::uint64_t>{1, 2, 4}));
  ASSERT_EQ(r.skipped.size(), 2u);
  EXPECT_EQ(r.skipped[0].name, "Im4");
  EXPECT_EQ(r.skipped[1].reason, "it is not an image");
}

}  // namespace
}  // namespace pdfdrell::engine
