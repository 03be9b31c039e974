// The settings of the comment tools that the preferences carry: the author of
// new comments, one style per tool and the font size of the tools that write
// text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ui/prefs/json_values.h"

namespace pdfdrell::ui::prefs {

enum class BorderShape : std::uint8_t { Rectangle = 0, Oval = 1, Circle = 2 };

// The command ids of the twenty comment tools, in the tools' order.
inline constexpr std::array<std::string_view, 20> kCommentToolIds = {
    "comment.note",     "comment.freetext",  "comment.highlight", "comment.underline",
    "comment.strikeout", "comment.squiggly", "comment.freehand_highlight", "comment.ink",
    "comment.line",     "comment.arrow",     "comment.square",    "comment.circle",
    "comment.polygon",  "comment.polyline",  "comment.cloud",     "comment.callout",
    "comment.caret",    "comment.replace",   "comment.attach",    "comment.eraser"};
// The tools that write text and so have a font size.
inline constexpr std::array<std::string_view, 2> kTextCommentToolIds = {"comment.freetext",
                                                                         "comment.callout"};

std::optional<std::size_t> comment_tool_index(std::string_view id);

struct CommentToolStyle {
  RgbTriple color{1, 0, 0};
  double opacity = 1;
  std::optional<RgbTriple> fill;
  double fill_opacity = 1;
  double text_opacity = 1;
  double width = 1;
  std::optional<RgbTriple> border_color;
  BorderShape border_shape = BorderShape::Rectangle;
  friend bool operator==(const CommentToolStyle&, const CommentToolStyle&) = default;
};

struct CommentToolSettings {
  std::string author = "Guest";
  std::array<CommentToolStyle, kCommentToolIds.size()> styles = default_styles();
  std::array<float, kTextCommentToolIds.size()> font_sizes{12, 12};
  bool comment_tool_pinned = false;
  bool hide_empty_highlight_hover = false;

  static std::array<CommentToolStyle, kCommentToolIds.size()> default_styles();
  // The author from the first of USER, USERNAME and LOGNAME that is valid
  // UTF-8 and not blank, as it is; "Guest" otherwise.
  static std::string author_from_environment();
  float* font_size(std::string_view tool_id);
};

// "rectangle", "oval" or "circle".
std::optional<BorderShape> parse_shape_name(std::string_view name);
std::string_view shape_name(BorderShape shape);

// Updates the style from the keys present and valid in `object`; the others stay.
void update_comment_style(CommentToolStyle& style, std::string_view tool_id, const Json& object);
Json comment_style_json(std::string_view tool_id, const CommentToolStyle& style);

}  // namespace pdfdrell::ui::prefs
