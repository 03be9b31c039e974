#include "engine/page_tree/geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/cos/document/objects.h"
#include "engine/cos/names.h"

namespace pdfdrell::page_tree {

using content::Matrix;
using content::Rect;

namespace {

// A MediaBox thinner than this would make a page of no area; such boxes are
// written by broken producers and read as Letter.
constexpr double kMinBoxExtent = 1.0 / 4096.0;

cos::SharedObject resolve_entry(const cos::Document& document, const cos::Dictionary& dict,
                                std::string_view key) {
  const cos::Object* value = dict.find(key);
  if (!value) return nullptr;
  return cos::resolve_reference(document, *value);
}

double width(const Rect& r) { return r.x1 - r.x0; }
double height(const Rect& r) { return r.y1 - r.y0; }

}  // namespace

std::optional<Rect> read_rect(const cos::Document& document, const cos::Object* value) {
  if (!value) return std::nullopt;
  cos::SharedObject resolved = cos::resolve_reference(document, *value);
  const cos::Array* array = resolved->as_array();
  if (!array || array->size() != 4) return std::nullopt;
  double v[4];
  for (std::size_t i = 0; i < 4; ++i) {
    cos::SharedObject element = cos::resolve_reference(document, (*array)[i]);
    std::optional<double> number = element->as_number();
    if (!number || !std::isfinite(*number)) return std::nullopt;
    v[i] = *number;
  }
  return Rect{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]),
              std::max(v[1], v[3])};
}

Rect page_media_box(const cos::Dictionary& page, const cos::Document& document) {
  std::optional<Rect> box = read_rect(document, page.find(cos::names::MediaBox));
  if (box && width(*box) > kMinBoxExtent && height(*box) > kMinBoxExtent) return *box;
  return kDefaultMediaBox;
}

Rect page_visible_box(const cos::Dictionary& page, const cos::Document& document) {
  const Rect media = page_media_box(page, document);
  std::optional<Rect> crop = read_rect(document, page.find(cos::names::CropBox));
  if (!crop) return media;
  const double x0 = std::max(crop->x0, media.x0);
  const double x1 = std::min(crop->x1, media.x1);
  if (!(x1 > x0)) return media;
  const double y0 = std::max(crop->y0, media.y0);
  const double y1 = std::min(crop->y1, media.y1);
  if (!(y1 > y0)) return media;
  return Rect{x0, y0, x1, y1};
}

int page_rotation(const cos::Dictionary& page, const cos::Document& document) {
  cos::SharedObject value = resolve_entry(document, page, cos::names::Rotate);
  if (!value) return 0;
  std::optional<std::int64_t> rotate = value->as_integer();
  if (!rotate) {
    if (std::optional<double> real = value->as_real()) rotate = cos::whole_real_to_integer(*real);
  }
  if (!rotate) return 0;
  std::int64_t r = *rotate % 360;
  if (r < 0) r += 360;
  return r % 90 == 0 ? static_cast<int>(r) : 0;
}

double page_user_unit(const cos::Dictionary& page, const cos::Document& document) {
  cos::SharedObject value = resolve_entry(document, page, cos::names::UserUnit);
  if (!value) return 1;
  std::optional<double> unit = value->as_number();
  // The comparison is false for NaN, which therefore reads as 1 too.
  if (!unit || !(*unit >= 1)) return 1;
  return std::min(*unit, kMaxUserUnit);
}

std::pair<double, double> page_display_size(const cos::Dictionary& page,
                                            const cos::Document& document) {
  const Rect box = page_visible_box(page, document);
  const double unit = page_user_unit(page, document);
  const double w = width(box) * unit;
  const double h = height(box) * unit;
  const int rotation = page_rotation(page, document);
  if (rotation == 90 || rotation == 270) return {h, w};
  return {w, h};
}

Matrix page_display_matrix(const cos::Dictionary& page, const cos::Document& document) {
  const Rect box = page_visible_box(page, document);
  Matrix m;
  switch (page_rotation(page, document)) {
    case 90:
      m = {0, 1, -1, 0, box.x1, box.y0};
      break;
    case 180:
      m = {-1, 0, 0, -1, box.x1, box.y1};
      break;
    case 270:
      m = {0, -1, 1, 0, box.x0, box.y1};
      break;
    default:
      m = {1, 0, 0, 1, box.x0, box.y0};
      break;
  }
  const double unit = page_user_unit(page, document);
  if (unit != 1) {
    m.a /= unit;
    m.b /= unit;
    m.c /= unit;
    m.d /= unit;
  }
  return m;
}

}  // namespace pdfdrell::page_tree
