#include "engine/ui/prefs/comment_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/utf8.h"

namespace pdfdrell::ui::prefs {

std::optional<std::size_t> comment_tool_index(std::string_view id) {
  for (std::size_t i = 0; i < kCommentToolIds.size(); ++i) {
    if (kCommentToolIds[i] == id) return i;
  }
  return std::nullopt;
}

std::array<CommentToolStyle, kCommentToolIds.size()> CommentToolSettings::default_styles() {
  std::array<CommentToolStyle, kCommentToolIds.size()> styles{};
  for (std::size_t i = 0; i < styles.size(); ++i) {
    const std::string_view id = kCommentToolIds[i];
    CommentToolStyle& style = styles[i];
    if (id == "comment.highlight" || id == "comment.freehand_highlight" || id == "comment.note") {
      style.color = {1, 0.85, 0};
    }
    if (id == "comment.freehand_highlight") {
      style.opacity = 0.4;
      style.width = 12;
    }
    if (id == "comment.freetext" || id == "comment.callout") {
      style.color = {0, 0, 0};
      style.border_color = RgbTriple{0, 0, 0};
    }
  }
  return styles;
}

std::string CommentToolSettings::author_from_environment() {
  for (const char* name : {"USER", "USERNAME", "LOGNAME"}) {
    const char* value = std::getenv(name);
    if (value == nullptr) continue;
    const std::string_view text(value);
    if (!is_valid_utf8(text)) continue;
    const bool blank = std::all_of(text.begin(), text.end(), [](char c) {
      return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
    if (!blank) return std::string(text);
  }
  return "Guest";
}

float* CommentToolSettings::font_size(std::string_view tool_id) {
  for (std::size_t i = 0; i < kTextCommentToolIds.size(); ++i) {
    if (kTextCommentToolIds[i] == tool_id) return &font_sizes[i];
  }
  return nullptr;
}

std::optional<BorderShape> parse_shape_name(std::string_view name) {
  if (name == "rectangle") return BorderShape::Rectangle;
  if (name == "oval") return BorderShape::Oval;
  if (name == "circle") return BorderShape::Circle;
  return std::nullopt;
}

std::string_view shape_name(BorderShape shape) {
  switch (shape) {
    case BorderShape::Oval: return "oval";
    case BorderShape::Circle: return "circle";
    case BorderShape::Rectangle: break;
  }
  return "rectangle";
}

void update_comment_style(CommentToolStyle& style, std::string_view tool_id, const Json& object) {
  if (const Json* color = member(object, "color")) {
    if (auto rgb = read_rgb_triple(*color)) style.color = *rgb;
  }
  if (const auto opacity = read_number(member(object, "opacity"))) {
    style.opacity = std::isfinite(*opacity) ? std::clamp(*opacity, 0.1, 1.0) : 1.0;
  }
  if (const auto fill_opacity = read_finite_f64(member(object, "fill_opacity"))) {
    style.fill_opacity = std::clamp(*fill_opacity, 0.0, 1.0);
  }
  if (const auto text_opacity = read_finite_f64(member(object, "text_opacity"))) {
    style.text_opacity = std::clamp(*text_opacity, 0.1, 1.0);
  }
  if (const auto width = read_finite_f64(member(object, "width"))) {
    style.width = std::clamp(*width, 0.5, 100.0);
  }
  if (const Json* fill = member(object, "fill")) {
    if (fill->is_null()) {
      style.fill.reset();
    } else if (auto rgb = read_rgb_triple(*fill)) {
      style.fill = *rgb;
    }
  }
  if (tool_id == "comment.freetext" || tool_id == "comment.callout") {
    if (const Json* border = member(object, "border_color")) {
      if (auto rgb = read_rgb_triple(*border)) style.border_color = *rgb;
    }
  }
  if (const auto shape = read_text(member(object, "border_shape"))) {
    if (const auto parsed = parse_shape_name(*shape)) style.border_shape = *parsed;
  }
}

Json comment_style_json(std::string_view tool_id, const CommentToolStyle& style) {
  Json out{{"tool", tool_id},
           {"color", rgb_triple_json(style.color)},
           {"opacity", style.opacity},
           {"fill", style.fill ? rgb_triple_json(*style.fill) : Json(nullptr)},
           {"fill_opacity", style.fill_opacity},
           {"text_opacity", style.text_opacity},
           {"width", style.width},
           {"border_shape", shape_name(style.border_shape)}};
  if (style.border_color) out["border_color"] = rgb_triple_json(*style.border_color);
  return out;
}

}  // namespace pdfdrell::ui::prefs
