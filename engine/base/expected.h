// The project's result type. Under g++ (libstdc++ with C++23) it is std::expected;
// clang 16, which the fuzz build uses, cannot compile libstdc++'s <expected>, so a
// small equivalent with the same interface stands in there. Code uses only the
// names below: Expected, make_unexpected.
#pragma once

#include <utility>
#include <version>

#if defined(__cpp_lib_expected) && __cpp_lib_expected >= 202202L
#include <expected>

namespace pdfdrell {

template <class T, class E>
using Expected = std::expected<T, E>;

template <class E>
using Unexpected = std::unexpected<E>;

template <class E>
constexpr Unexpected<std::decay_t<E>> make_unexpected(E&& e) {
  return Unexpected<std::decay_t<E>>(std::forward<E>(e));
}

}  // namespace pdfdrell

#else
#include "engine/base/detail/expected_fallback.h"
#endif
