// The orders engine lists are reported, applied, reduced or walked in. Each
// is a stable sort with a comparator that is a total order: texts by their
// UTF-8 bytes, floats in the IEEE 754 total order, integers unsigned, an
// absent optional before every present one. None of them can fail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pdfdrell::engine {

// The IEEE 754 total order: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
bool total_order_less(double a, double b) noexcept;

// One pixel of a page rendering, its 8-bit channels divided by 255.
struct ColourSample {
  double red = 0, green = 0, blue = 0;
  friend bool operator==(const ColourSample&, const ColourSample&) = default;
};

// 0.299 red + 0.587 green + 0.114 blue, evaluated as (0.299 r + 0.587 g) + 0.114 b.
double colour_luminance(const ColourSample& c) noexcept;
// Darkest first.
void order_colour_samples(std::vector<ColourSample>& samples);

// The colours an "Edit text" takes from the page around a paragraph: the
// background is the median sample around it (white without any), the text
// colour the mean of the darkest eighth inside (black without any), turned
// black when it stands out from the background by less than 0.25 luminance.
// Both lists are ordered here.
struct ChosenColours {
  ColourSample background;
  ColourSample text;
};
ChosenColours choose_paragraph_colours(std::vector<ColourSample> around,
                                       std::vector<ColourSample> inside);

// A measured image of the print-readiness check.
struct ImageResolution {
  std::uint32_t page = 0;  // 1-based
  std::string name;        // resource name, or "object 12 0 R"
  double ppi = 0;
  std::uint32_t pixel_width = 0, pixel_height = 0;
  double width_mm = 0, height_mm = 0;
};
// By page, then name, then resolution.
void order_image_resolutions(std::vector<ImageResolution>& images);

// A finding of the print-readiness check.
struct PrintFinding {
  std::string id;        // "image-ppi", "page-bleed", ...
  std::string severity;  // "fail", "warn" or "info"
  std::string message;
  std::optional<std::uint32_t> page;  // 1-based; absent for the whole document
};
// Document findings first, then by page, check id and message.
void order_print_findings(std::vector<PrintFinding>& findings);

// An image the clean-up of scanned pages left unchanged.
struct SkippedImage {
  std::vector<std::uint64_t> pages;
  std::string name;
  std::string reason;
};
// By the first page (images on no page first); later pages are not looked at.
void order_skipped_images(std::vector<SkippedImage>& images);

enum class EditObjectKind : std::uint8_t { Added = 0, Text = 1, Image = 2 };
// One editable object of a page: its kind and its index among the page's
// objects of that kind.
struct EditObjectRef {
  EditObjectKind kind = EditObjectKind::Added;
  std::uint64_t index = 0;
  friend bool operator==(const EditObjectRef&, const EditObjectRef&) = default;
};
// Added, then text, then image; each by index ascending.
void order_object_refs(std::vector<EditObjectRef>& refs);
// Text and image together before added ones, each by index from high to low,
// so that deleting in this order keeps the remaining indexes valid.
void order_refs_for_deletion(std::vector<EditObjectRef>& refs);

// A top-level outline entry that points at a page.
struct TopLevelBookmark {
  std::uint64_t page = 0;
  std::string title;
  friend bool operator==(const TopLevelBookmark&, const TopLevelBookmark&) = default;
};
// By page; entries of one page keep their outline order.
void order_bookmarks_by_page(std::vector<TopLevelBookmark>& bookmarks);
// Ordered by page with only the first entry (in outline order) of each page.
std::vector<TopLevelBookmark> first_bookmark_per_page(std::vector<TopLevelBookmark> bookmarks);

// Code points ascending.
void order_characters(std::vector<char32_t>& characters);

}  // namespace pdfdrell::engine
