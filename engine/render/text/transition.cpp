#include "engine/render/text/transition.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/render/text/detail/float_order.h"

namespace pdfdrell::render {
namespace {

TransitionPiece shown(float x0, float y0, float x1, float y1) {
  return {{x0, y0, x1, y1}, {x0, y0, x1, y1}, 1};
}

const TransitionPiece kWhole{};

TransitionFrame finished() { return {{}, {kWhole}}; }

// The page shifted by (ox, oy), clipped to the screen.
std::optional<TransitionPiece> shifted(float ox, float oy) {
  const float x0 = std::max(ox, 0.0f), y0 = std::max(oy, 0.0f);
  const float x1 = std::min(ox + 1, 1.0f), y1 = std::min(oy + 1, 1.0f);
  if (!(x1 > x0) || !(y1 > y0)) return std::nullopt;
  return TransitionPiece{{x0 - ox, y0 - oy, x1 - ox, y1 - oy}, {x0, y0, x1, y1}, 1};
}

void add(std::vector<TransitionPiece>& to, const std::optional<TransitionPiece>& piece) {
  if (piece) to.push_back(*piece);
}

std::uint16_t angle(const PageTransition& t) { return t.direction.value_or(0); }

// Cells of an 8 x 8 grid in a fixed pseudo-random order.
std::vector<TransitionPiece> cells(float p, std::uint32_t seed, const std::optional<std::uint16_t>& glitter) {
  struct Cell {
    float key;
    int row, column;
  };
  std::vector<Cell> grid;
  std::uint32_t s = seed;
  for (int i = 0; i < 64; ++i) {
    std::uint32_t h = s ^ (s >> 15);
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    s += 0x9E3779B9u;
    const int row = i / 8, column = i % 8;
    float key;
    if (!glitter) {
      key = static_cast<float>(h);
    } else {
      const float cx = (static_cast<float>(column) + 0.5f) / 8;
      const float cy = (static_cast<float>(row) + 0.5f) / 8;
      float position = cx;
      switch (*glitter) {
        case 90: position = 1 - cy; break;
        case 180: position = 1 - cx; break;
        case 270: position = cy; break;
        case 315: position = (cx + cy) / 2; break;
        default: break;
      }
      key = static_cast<float>(h % 1000) / 4000 + position;
    }
    grid.push_back({key, row, column});
  }
  std::sort(grid.begin(), grid.end(), [](const Cell& a, const Cell& b) {
    return std::make_tuple(text_detail::total_order_key(a.key), a.row, a.column) <
           std::make_tuple(text_detail::total_order_key(b.key), b.row, b.column);
  });
  const auto n = static_cast<std::size_t>(std::min(std::round(64 * p), 64.0f));
  std::vector<TransitionPiece> out;
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<float>(grid[i].column), y = static_cast<float>(grid[i].row);
    out.push_back(shown(x / 8, y / 8, (x + 1) / 8, (y + 1) / 8));
  }
  return out;
}

}  // namespace

std::optional<TransitionPiece> fly_piece(float scale, std::optional<std::uint16_t> direction, float q,
                                         bool outward) {
  const float s = scale + (1 - scale) * q;
  float sx = 0, sy = 0;
  if (direction) {
    const float t = 1 - q;
    switch (*direction) {
      case 270: sy = t; break;
      case 180: sx = -t; break;
      case 90: sy = -t; break;
      default: sx = t; break;
    }
    if (!outward) sx = -sx, sy = -sy;
  }
  if (!(s > 0)) return std::nullopt;
  const float c = 0.5f - s / 2;
  const float x0 = std::max(c + sx, 0.0f), y0 = std::max(c + sy, 0.0f);
  const float x1 = std::min(0.5f + s / 2 + sx, 1.0f), y1 = std::min(0.5f + s / 2 + sy, 1.0f);
  if (!(x1 - x0 > 0) || !(y1 - y0 > 0)) return std::nullopt;
  return TransitionPiece{
      {(x0 - c - sx) / s, (y0 - c - sy) / s, (x1 - c - sx) / s, (y1 - c - sy) / s}, {x0, y0, x1, y1}, 1};
}

TransitionFrame transition_frame(const PageTransition& t, float progress) {
  if (!std::isfinite(progress)) return finished();
  const float p = std::max(progress, 0.0f);
  if (p >= 1) return finished();
  if (p == 0) return {{kWhole}, {}};
  const float h = p / 2;
  TransitionFrame f{{kWhole}, {}};
  auto& out = f.new_page;
  const bool horizontal = t.dimension == TransitionDimension::Horizontal;
  const bool outward = t.motion == TransitionMotion::Outward;
  switch (t.style) {
    case TransitionStyle::Split:
      if (horizontal && outward) {
        out = {shown(0, 0.5f - h, 1, 0.5f + h)};
      } else if (horizontal) {
        out = {shown(0, 0, 1, h), shown(0, 1 - h, 1, 1)};
      } else if (outward) {
        out = {shown(0.5f - h, 0, 0.5f + h, 1)};
      } else {
        out = {shown(0, 0, h, 1), shown(1 - h, 0, 1, 1)};
      }
      break;
    case TransitionStyle::Blinds:
      for (int k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) / 8;
        out.push_back(horizontal ? shown(0, a, 1, a + p / 8) : shown(a, 0, a + p / 8, 1));
      }
      break;
    case TransitionStyle::Box:
      if (outward) {
        out = {shown(0.5f - h, 0.5f - h, 0.5f + h, 0.5f + h)};
      } else {
        out = {shown(0, 0, 1, h), shown(0, 1 - h, 1, 1), shown(0, h, h, 1 - h), shown(1 - h, h, 1, 1 - h)};
      }
      break;
    case TransitionStyle::Wipe:
      switch (angle(t)) {
        case 90: out = {shown(0, 1 - p, 1, 1)}; break;
        case 180: out = {shown(1 - p, 0, 1, 1)}; break;
        case 270: out = {shown(0, 0, 1, p)}; break;
        case 315:
          for (int w = 0; w < 16; ++w) {
            const float x = static_cast<float>(w) / 16;
            const float height = std::min(std::max(2 * p - (x + 1.0f / 32), 0.0f), 1.0f);
            if (height > 0) out.push_back(shown(x, 0, static_cast<float>(w + 1) / 16, height));
          }
          break;
        default: out = {shown(0, 0, p, 1)}; break;
      }
      break;
    case TransitionStyle::Dissolve:
      out = cells(p, 0x7F4A7C15u, std::nullopt);
      break;
    case TransitionStyle::Glitter:
      out = cells(p, 0x5102071Eu, angle(t));
      break;
    case TransitionStyle::R:
      return finished();
    case TransitionStyle::Fly:
      if (outward) {
        f.old_page_on_top = true;
        f.old_page.clear();
        add(f.old_page, fly_piece(t.scale, t.direction, 1 - p, true));
        out = {kWhole};
      } else {
        add(out, fly_piece(t.scale, t.direction, p, false));
      }
      break;
    case TransitionStyle::Push:
    case TransitionStyle::Cover:
    case TransitionStyle::Uncover: {
      float dx = p, dy = 0, ux = 1, uy = 0;
      switch (angle(t)) {
        case 90: dx = 0, dy = -p, ux = 0, uy = -1; break;
        case 180: dx = -p, dy = 0, ux = -1, uy = 0; break;
        case 270: dx = 0, dy = p, ux = 0, uy = 1; break;
        default: break;
      }
      if (t.style != TransitionStyle::Cover) {
        f.old_page.clear();
        add(f.old_page, shifted(dx, dy));
      }
      if (t.style == TransitionStyle::Uncover) {
        f.old_page_on_top = true;
        out = {kWhole};
      } else {
        add(out, shifted(dx - ux, dy - uy));
      }
      break;
    }
    case TransitionStyle::Fade:
      out = {TransitionPiece{{0, 0, 1, 1}, {0, 0, 1, 1}, p}};
      break;
  }
  return f;
}

}  // namespace pdfdrell::render
