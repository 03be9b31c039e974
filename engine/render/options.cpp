#include "engine/render/options.h"

#include <algorithm>

namespace pdfdrell::render {

InterpreterSettings build_interpreter_settings(const RenderOptions& options) {
  InterpreterSettings s;
  s.decode_limit = options.decode_limit.value_or(kDefaultDecodeLimit);
  s.reading_colors = options.reading_colors;
  s.font_fallback = options.font_fallback;
  // The interpreter's own faces answer whatever the fallback leaves open.
  s.font_resolver = std::make_shared<const FontResolver>(make_cjk_fallback_resolver({}, options.font_fallback));
  s.print_font_resolver = options.font_fallback
                              ? std::make_shared<const FontResolver>(make_cjk_fallback_resolver({}, false))
                              : s.font_resolver;
  s.hidden_layers = options.hidden_layers;
  s.print_hidden_layers = options.print_hidden_layers;
  s.hide_comments = options.hide_comments;
  return s;
}

void WarningsCollector::add(std::uint8_t code) {
  std::lock_guard lock(mutex_);
  if (std::find(codes_.begin(), codes_.end(), code) == codes_.end()) codes_.push_back(code);
}

std::vector<std::uint8_t> WarningsCollector::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(codes_, {});
}

RenderContext make_render_context(const InterpreterSettings& settings,
                                  std::shared_ptr<WarningsCollector> collector) {
  return RenderContext{settings, std::move(collector)};
}

void record_interpreter_warning(WarningsCollector& collector, std::uint8_t interpreter_kind) {
  if (interpreter_kind >= 2 && interpreter_kind <= 5)
    collector.add(static_cast<std::uint8_t>(interpreter_kind - 2));
}

}  // namespace pdfdrell::render
