// The label of one undo step: the English text as shown, the argument that
// filled the template's placeholder, and the template itself. Menus show it
// as "Undo {label}" and "Redo {label}"; translations fill their own template
// with the same argument.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pdfdrell::engine {

// Without an argument, the template; with one, the template's part from its
// first "{" through the first "}" after it replaced by the argument (verbatim:
// braces in it are not rendered again). A template without that pair is
// copied unchanged.
std::string render_label_template(std::string_view label_template,
                                  std::optional<std::string_view> argument);

struct OpLabel {
  std::string text;
  std::optional<std::string> argument;
  // A static English text: labels outlive any operation that made them.
  std::string_view source_template;

  // A fixed label: the template is the text, no argument.
  static OpLabel plain(std::string_view static_template);
  static OpLabel with_argument(std::string_view static_template, std::string_view argument);

  // The translated template with this label's argument in its placeholder.
  std::string format(std::string_view translated_template) const;

  friend bool operator==(const OpLabel&, const OpLabel&) = default;
};

// The undo label has three names across the engine; they are one record.
using UndoLabel = OpLabel;
using EditLabel = OpLabel;

// The singular text when `count` is exactly 1, else the plural (0 included).
OpLabel plural_label(std::string_view singular, std::string_view plural, std::uint64_t count);

}  // namespace pdfdrell::engine
