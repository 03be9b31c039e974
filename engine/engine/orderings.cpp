#include "engine/engine/orderings.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <tuple>

namespace pdfdrell::engine {

namespace {
// Maps the bit pattern onto signed integers that compare in the total order.
std::int64_t total_order_key(double d) noexcept {
  const auto bits = std::bit_cast<std::int64_t>(d);
  return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
}
}  // namespace

bool total_order_less(double a, double b) noexcept { return total_order_key(a) < total_order_key(b); }

double colour_luminance(const ColourSample& c) noexcept {
  return (0.299 * c.red + 0.587 * c.green) + 0.114 * c.blue;
}

void order_colour_samples(std::vector<ColourSample>& samples) {
  std::stable_sort(samples.begin(), samples.end(), [](const ColourSample& a, const ColourSample& b) {
    return total_order_less(colour_luminance(a), colour_luminance(b));
  });
}

ChosenColours choose_paragraph_colours(std::vector<ColourSample> around,
                                       std::vector<ColourSample> inside) {
  order_colour_samples(around);
  order_colour_samples(inside);
  ChosenColours c{{1, 1, 1}, {0, 0, 0}};
  if (!around.empty()) c.background = around[around.size() / 2];
  if (!inside.empty()) {
    const std::size_t n = (inside.size() + 7) / 8;
    ColourSample sum;
    for (std::size_t i = 0; i < n; ++i) {
      sum.red += inside[i].red;
      sum.green += inside[i].green;
      sum.blue += inside[i].blue;
    }
    const auto count = static_cast<double>(n);
    c.text = {sum.red / count, sum.green / count, sum.blue / count};
  }
  if (colour_luminance(c.background) - colour_luminance(c.text) < 0.25) c.text = {0, 0, 0};
  return c;
}

void order_image_resolutions(std::vector<ImageResolution>& images) {
  std::stable_sort(images.begin(), images.end(), [](const ImageResolution& a, const ImageResolution& b) {
    if (a.page != b.page) return a.page < b.page;
    if (a.name != b.name) return a.name < b.name;
    return total_order_less(a.ppi, b.ppi);
  });
}

void order_print_findings(std::vector<PrintFinding>& findings) {
  std::stable_sort(findings.begin(), findings.end(), [](const PrintFinding& a, const PrintFinding& b) {
    return std::tie(a.page, a.id, a.message) < std::tie(b.page, b.id, b.message);
  });
}

void order_skipped_images(std::vector<SkippedImage>& images) {
  auto first = [](const SkippedImage& s) -> std::optional<std::uint64_t> {
    if (s.pages.empty()) return std::nullopt;
    return s.pages.front();
  };
  std::stable_sort(images.begin(), images.end(), [&](const SkippedImage& a, const SkippedImage& b) {
    return first(a) < first(b);
  });
}

void order_object_refs(std::vector<EditObjectRef>& refs) {
  std::stable_sort(refs.begin(), refs.end(), [](const EditObjectRef& a, const EditObjectRef& b) {
    return std::tie(a.kind, a.index) < std::tie(b.kind, b.index);
  });
}

void order_refs_for_deletion(std::vector<EditObjectRef>& refs) {
  auto group = [](EditObjectKind k) { return k == EditObjectKind::Added ? 1 : 0; };
  std::stable_sort(refs.begin(), refs.end(), [&](const EditObjectRef& a, const EditObjectRef& b) {
    if (group(a.kind) != group(b.kind)) return group(a.kind) < group(b.kind);
    return a.index > b.index;
  });
}

void order_bookmarks_by_page(std::vector<TopLevelBookmark>& bookmarks) {
  std::stable_sort(bookmarks.begin(), bookmarks.end(),
                   [](const TopLevelBookmark& a, const TopLevelBookmark& b) { return a.page < b.page; });
}

std::vector<TopLevelBookmark> first_bookmark_per_page(std::vector<TopLevelBookmark> bookmarks) {
  order_bookmarks_by_page(bookmarks);
  bookmarks.erase(std::unique(bookmarks.begin(), bookmarks.end(),
                              [](const TopLevelBookmark& a, const TopLevelBookmark& b) {
                                return a.page == b.page;
                              }),
                  bookmarks.end());
  return bookmarks;
}

void order_characters(std::vector<char32_t>& characters) {
  std::stable_sort(characters.begin(), characters.end());
}

}  // namespace pdfdrell::engine
