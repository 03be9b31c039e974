#include "engine/ui/toolkit/painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "imgui.h"

namespace pdfdrell::ui::toolkit {
namespace {

ImU32 straight(Color32 c) {
  if (c.a == 0) return 0;
  if (c.a == 255) return IM_COL32(c.r, c.g, c.b, 255);
  const auto un = [&](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::min(255, (v * 255 + c.a / 2) / c.a));
  };
  return IM_COL32(un(c.r), un(c.g), un(c.b), c.a);
}

ImDrawList* list(void* p) { return static_cast<ImDrawList*>(p); }

// Text below this many points is drawn with the font's own size scaled.
float font_scale(float size) {
  const float base = ImGui::GetFontSize();
  return base > 0 ? size / base : 1.0f;
}

}  // namespace

Color32 Color32::rgba_unmultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                   std::uint8_t a) {
  const auto mul = [&](std::uint8_t v) {
    return static_cast<std::uint8_t>((v * a + 127) / 255);
  };
  return {mul(r), mul(g), mul(b), a};
}

Color32 Color32::scaled(float factor) const {
  const auto s = [&](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v * factor), 0L, 255L));
  };
  return {s(r), s(g), s(b), s(a)};
}

Painter::Painter() : list_(ImGui::GetWindowDrawList()) {}

void Painter::fill_rect(PaintRect rect, Color32 colour) {
  if (colour.a == 0) return;
  list(list_)->AddRectFilled(ImVec2(rect.x0, rect.y0), ImVec2(rect.x1, rect.y1), straight(colour));
}

void Painter::stroke_rect(PaintRect rect, float width, Color32 colour) {
  if (colour.a == 0 || !(width > 0)) return;
  list(list_)->AddRect(ImVec2(rect.x0, rect.y0), ImVec2(rect.x1, rect.y1), straight(colour), 0, 0,
                       width);
}

void Painter::fill_triangle(std::array<float, 2> a, std::array<float, 2> b,
                            std::array<float, 2> c, Color32 colour) {
  if (colour.a == 0) return;
  list(list_)->AddTriangleFilled(ImVec2(a[0], a[1]), ImVec2(b[0], b[1]), ImVec2(c[0], c[1]),
                                 straight(colour));
}

void Painter::fill_circle(std::array<float, 2> centre, float radius, Color32 colour) {
  if (colour.a == 0 || !(radius > 0)) return;
  list(list_)->AddCircleFilled(ImVec2(centre[0], centre[1]), radius, straight(colour));
}

void Painter::stroke_circle(std::array<float, 2> centre, float radius, float width,
                            Color32 colour) {
  if (colour.a == 0 || !(radius > 0) || !(width > 0)) return;
  list(list_)->AddCircle(ImVec2(centre[0], centre[1]), radius, straight(colour), 0, width);
}

void Painter::line(std::array<float, 2> from, std::array<float, 2> to, float width,
                   Color32 colour) {
  if (colour.a == 0 || !(width > 0)) return;
  list(list_)->AddLine(ImVec2(from[0], from[1]), ImVec2(to[0], to[1]), straight(colour), width);
}

void Painter::fill_rounded_rect(PaintRect rect, float radius, Color32 colour) {
  if (colour.a == 0) return;
  list(list_)->AddRectFilled(ImVec2(rect.x0, rect.y0), ImVec2(rect.x1, rect.y1), straight(colour),
                             std::max(radius, 0.0f));
}

void Painter::stroke_rounded_rect(PaintRect rect, float radius, float width, Color32 colour) {
  if (colour.a == 0 || !(width > 0)) return;
  list(list_)->AddRect(ImVec2(rect.x0, rect.y0), ImVec2(rect.x1, rect.y1), straight(colour),
                       std::max(radius, 0.0f), 0, width);
}

void Painter::shadow_rect(PaintRect rect, Color32 colour, float blur) {
  if (colour.a == 0) return;
  // Rings of falling opacity stand in for a Gaussian blur; their alphas add
  // up to the colour's inside the rectangle.
  constexpr int kRings = 8;
  const float step = std::max(blur, 0.0f) / (2 * kRings);
  for (int i = kRings; i >= 1; --i) {
    const float grow = step * static_cast<float>(i) - blur / 4;
    const Color32 ring = colour.scaled(1.0f / kRings);
    fill_rect({rect.x0 - grow, rect.y0 - grow, rect.x1 + grow, rect.y1 + grow}, ring);
  }
}

void Painter::text(float x, float y, std::string_view text, float size, Color32 colour,
                   float wrap_width, TextAlign align) {
  if (text.empty() || colour.a == 0) return;
  ImFont* font = ImGui::GetFont();
  const float scale = font_scale(size);
  const float wrap = wrap_width > 0 ? wrap_width / scale : 0;
  // Lines are placed one by one so that each can be centred.
  const char* begin = text.data();
  const char* end = begin + text.size();
  float line_y = y;
  while (begin < end) {
    const char* line_end = wrap > 0 ? font->CalcWordWrapPositionA(1.0f, begin, end, wrap) : end;
    const char* newline = static_cast<const char*>(std::memchr(begin, '\n', end - begin));
    if (newline != nullptr && newline < line_end) line_end = newline;
    if (line_end == begin) line_end = begin + 1;  // a word longer than the width
    const ImVec2 line = font->CalcTextSizeA(size, 1e9f, 0, begin, line_end);
    const float line_x = align == TextAlign::Centre ? x - line.x / 2 : x;
    list(list_)->AddText(font, size, ImVec2(line_x, line_y), straight(colour), begin, line_end);
    line_y += size;
    begin = line_end;
    while (begin < end && (*begin == ' ' || *begin == '\n')) {
      const bool was_newline = *begin == '\n';
      ++begin;
      if (was_newline) break;
    }
  }
}

std::pair<float, float> Painter::text_size(std::string_view text, float size, float wrap_width) {
  const ImVec2 s =
      ImGui::GetFont()->CalcTextSizeA(size, 1e9f, wrap_width, text.data(), text.data() + text.size());
  return {s.x, s.y};
}

PaintRect Painter::clip_rect() const {
  const ImVec2 a = list(list_)->GetClipRectMin();
  const ImVec2 b = list(list_)->GetClipRectMax();
  return {a.x, a.y, b.x, b.y};
}

}  // namespace pdfdrell::ui::toolkit
