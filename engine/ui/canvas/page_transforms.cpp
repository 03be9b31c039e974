#include "engine/ui/canvas/page_transforms.h"

#include <algorithm>
#include <cmath>

namespace pdfdrell::ui::canvas {
namespace {

std::uint32_t normal_rotation(std::uint32_t r) { return r % 360; }

// Per axis the smaller value as minimum; a NaN gives way to the other value.
std::pair<float, float> ordered(float a, float b) {
  if (std::isnan(a)) a = b;
  if (std::isnan(b)) b = a;
  return a <= b ? std::pair{a, b} : std::pair{b, a};
}

toolkit::TexturedVertex vertex(const PagePlacement& placement, Fractions page_point, float u,
                               float v) {
  const auto at = place_fractions(placement, turn_fractions(page_point, placement.rotation));
  return {at[0], at[1], u, v, 0xffffffff};
}

void add_quad(toolkit::TexturedMesh& mesh, const PagePlacement& placement, FractionRect part,
              FractionRect uv) {
  const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
  mesh.vertices.push_back(vertex(placement, {part.left, part.top}, uv.left, uv.top));
  mesh.vertices.push_back(vertex(placement, {part.right, part.top}, uv.right, uv.top));
  mesh.vertices.push_back(vertex(placement, {part.right, part.bottom}, uv.right, uv.bottom));
  mesh.vertices.push_back(vertex(placement, {part.left, part.bottom}, uv.left, uv.bottom));
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + i);
}

}  // namespace

Fractions turn_fractions(Fractions f, std::uint32_t rotation) noexcept {
  switch (normal_rotation(rotation)) {
    case 90: return {1 - f.y, f.x};
    case 180: return {1 - f.x, 1 - f.y};
    case 270: return {f.y, 1 - f.x};
    default: return f;
  }
}

Fractions unturn_fractions(Fractions f, std::uint32_t rotation) noexcept {
  switch (normal_rotation(rotation)) {
    case 90: return turn_fractions(f, 270);
    case 180: return turn_fractions(f, 180);
    case 270: return turn_fractions(f, 90);
    default: return f;
  }
}

std::array<float, 2> place_fractions(const PagePlacement& placement, Fractions f) noexcept {
  const SurfaceRect& r = placement.rect;
  return {r.x0 + f.x * (r.x1 - r.x0), r.y0 + f.y * (r.y1 - r.y0)};
}

SurfaceRect map_page_rect(const PagePlacement& placement, std::span<const render::PageInfo> pages,
                          std::uint64_t page, float x0, float y0, float x1, float y1) {
  if (page >= pages.size()) return {};
  const render::PageInfo& info = pages[page];
  const auto& crop = info.crop_box;  // x0, y0, x1, y1
  const float w = std::max(crop[2] - crop[0], 1.0f);
  const float h = std::max(crop[3] - crop[1], 1.0f);
  Fractions a{(x0 - crop[0]) / w, (crop[3] - y0) / h};
  Fractions b{(x1 - crop[0]) / w, (crop[3] - y1) / h};
  const auto own = static_cast<std::uint32_t>(((info.rotation % 360) + 360) % 360);
  a = turn_fractions(turn_fractions(a, own), placement.rotation);
  b = turn_fractions(turn_fractions(b, own), placement.rotation);
  const auto pa = place_fractions(placement, a);
  const auto pb = place_fractions(placement, b);
  const auto [min_x, max_x] = ordered(pa[0], pb[0]);
  const auto [min_y, max_y] = ordered(pa[1], pb[1]);
  return {min_x, min_y, max_x, max_y};
}

std::optional<toolkit::TexturedMesh> page_texture_mesh(toolkit::TextureId texture,
                                                       const PagePlacement& placement,
                                                       FractionRect part,
                                                       std::optional<FractionRect> hole,
                                                       TextureSpan span) {
  toolkit::TexturedMesh mesh;
  mesh.texture = texture;
  const float part_w = std::max(part.right - part.left, 0.000001f);
  const float part_h = std::max(part.bottom - part.top, 0.000001f);
  const auto uv_of = [&](FractionRect piece) {
    if (span == TextureSpan::Page) return piece;
    return FractionRect{(piece.left - part.left) / part_w, (piece.top - part.top) / part_h,
                        (piece.right - part.left) / part_w, (piece.bottom - part.top) / part_h};
  };
  const auto add = [&](FractionRect piece) {
    if (!(piece.right > piece.left) || !(piece.bottom > piece.top)) return;
    add_quad(mesh, placement, piece, uv_of(piece));
  };

  std::optional<FractionRect> overlap;
  if (hole) {
    FractionRect o{std::max(part.left, hole->left), std::max(part.top, hole->top),
                   std::min(part.right, hole->right), std::min(part.bottom, hole->bottom)};
    if (o.right > o.left && o.bottom > o.top) overlap = o;
  }
  if (!overlap) {
    add_quad(mesh, placement, part, uv_of(part));
  } else {
    const FractionRect& o = *overlap;
    add({part.left, part.top, part.right, o.top});
    add({part.left, o.bottom, part.right, part.bottom});
    add({part.left, o.top, o.left, o.bottom});
    add({o.right, o.top, part.right, o.bottom});
  }
  if (mesh.vertices.empty()) return std::nullopt;
  return mesh;
}

void paint_page_texture(toolkit::MeshPainter& painter, toolkit::TextureId texture,
                        const PagePlacement& placement, FractionRect part,
                        std::optional<FractionRect> hole, TextureSpan span) {
  if (auto mesh = page_texture_mesh(texture, placement, part, hole, span)) {
    painter.add_mesh(std::move(*mesh));
  }
}

void paint_page_texture_part(toolkit::MeshPainter& painter, toolkit::TextureId texture,
                             const PagePlacement& placement, FractionRect part, FractionRect uv) {
  toolkit::TexturedMesh mesh;
  mesh.texture = texture;
  add_quad(mesh, placement, part, uv);
  painter.add_mesh(std::move(mesh));
}

}  // namespace pdfdrell::ui::canvas
