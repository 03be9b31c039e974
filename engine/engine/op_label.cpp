#include "engine/engine/op_label.h"

namespace pdfdrell::engine {

std::string render_label_template(std::string_view label_template,
                                  std::optional<std::string_view> argument) {
  if (!argument) return std::string(label_template);
  const std::size_t open = label_template.find('{');
  if (open == std::string_view::npos) return std::string(label_template);
  const std::size_t close = label_template.find('}', open);
  if (close == std::string_view::npos) return std::string(label_template);
  std::string text;
  text.reserve(label_template.size() + argument->size());
  text.append(label_template.substr(0, open));
  text.append(*argument);
  text.append(label_template.substr(close + 1));
  return text;
}

OpLabel OpLabel::plain(std::string_view static_template) {
  return OpLabel{std::string(static_template), std::nullopt, static_template};
}

OpLabel OpLabel::with_argument(std::string_view static_template, std::string_view argument) {
  return OpLabel{render_label_template(static_template, argument), std::string(argument),
                 static_template};
}

std::string OpLabel::format(std::string_view translated_template) const {
  if (!argument) return std::string(translated_template);
  return render_label_template(translated_template, std::string_view(*argument));
}

OpLabel plural_label(std::string_view singular, std::string_view plural, std::uint64_t count) {
  return OpLabel::plain(count == 1 ? singular : plural);
}

}  // namespace pdfdrell::engine
