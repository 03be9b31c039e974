// The template body of collect_usage_categories.
#pragma once

#include "engine/cos/document/objects.h"

namespace pdfdrell::engine {

template <class Collector>
void collect_usage_categories(const cos::Array& entries, const cos::Document& document,
                              std::size_t limit, Collector&& collect) {
  std::size_t taken = 0;
  for (const cos::Object& entry : entries) {
    if (taken++ >= limit) break;
    const cos::SharedObject resolved = cos::resolve_reference(document, entry);
    if (resolved) {
      if (auto name = resolved->as_name()) collect(as_bytes(*name));
    }
  }
}

}  // namespace pdfdrell::engine
