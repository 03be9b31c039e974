// Page geometry: the box a page shows, its rotation and user unit, its size
// as displayed and the matrix from display space to page space.
//
// The page dictionary passed in is the `dict` of an InheritedPage, so the
// inherited MediaBox, CropBox and Rotate are seen. Every value is resolved
// through the document first, so indirect boxes and numbers work. None of
// these functions fails: a missing or broken value reads as its default.
#pragma once

#include <optional>
#include <utility>

#include "engine/content/geometry.h"
#include "engine/cos/document.h"
#include "engine/cos/object.h"

namespace pdfdrell::page_tree {

// US Letter, for pages whose MediaBox is missing or degenerate.
inline constexpr content::Rect kDefaultMediaBox{0, 0, 612, 792};
inline constexpr double kMaxUserUnit = 75000;

// An array of exactly four finite numbers (each resolved), normalised so
// that x0 <= x1 and y0 <= y1; nothing for anything else.
std::optional<content::Rect> read_rect(const cos::Document& document, const cos::Object* value);

// The MediaBox, or 0 0 612 792 when it is missing, broken or thinner than
// 2^-12 in either direction.
content::Rect page_media_box(const cos::Dictionary& page, const cos::Document& document);

// The media box clipped to the CropBox when the two overlap in both
// directions; the media box otherwise.
content::Rect page_visible_box(const cos::Dictionary& page, const cos::Document& document);

// Rotate brought into 0..359; 0 for anything that is not a whole multiple of 90.
int page_rotation(const cos::Dictionary& page, const cos::Document& document);

// UserUnit within 1..75000; 1 when missing, below 1 or not a number. Never
// inherited.
double page_user_unit(const cos::Dictionary& page, const cos::Document& document);

// Width and height of the visible box in display units, after rotation.
std::pair<double, double> page_display_size(const cos::Dictionary& page,
                                            const cos::Document& document);

// Maps a point of display space (origin at the lower left of the displayed
// page, y upwards, in display units) to page space.
content::Matrix page_display_matrix(const cos::Dictionary& page, const cos::Document& document);

}  // namespace pdfdrell::page_tree
