// Threads the program starts without a stack size of their own: 2 MiB, or the
// byte count in PDFDRELL_THREAD_STACK ("+" allowed before the digits), read
// once per process.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/expected.h"

namespace pdfdrell::startup {

inline constexpr std::string_view kThreadStackVariable = "PDFDRELL_THREAD_STACK";
inline constexpr std::size_t kDefaultThreadStack = 2 * 1024 * 1024;

// The value's byte count, or the default for anything else.
std::size_t parse_thread_stack_size(std::optional<std::string_view> value);
std::size_t default_thread_stack_size();

// Starts a detached thread named `name` (also its log name); the error is the
// system's text.
Expected<void, std::string> start_detached_thread(std::string name, std::function<void()> body);

}  // namespace pdfdrell::startup
