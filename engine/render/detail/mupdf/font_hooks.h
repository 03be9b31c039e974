// The font resolver of the job running on this thread, as the interpreter's
// font hook finds it.
#pragma once

#include "engine/render/system_font/cjk_fallback.h"

namespace pdfdrell::render::detail::mu {

// Makes `resolver` (null: the process's default CJK fallback) the one asked
// for fonts on this thread for the scope's lifetime.
class FontScope {
 public:
  explicit FontScope(const FontResolver* resolver) noexcept;
  ~FontScope();
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  const FontResolver* previous_;
};

}  // namespace pdfdrell::render::detail::mu
