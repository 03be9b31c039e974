// Threads the program starts without a stack size of their own get 2 MiB, or
// the byte count in PDFDRELL_THREAD_STACK ("+" allowed before the digits),
// read once per process. Every thread gets its role's name, for the system
// (pthread_setname_np, cut to 15 bytes) and for the log.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/expected.h"

namespace pdfdrell {

inline constexpr std::string_view kThreadStackVariable = "PDFDRELL_THREAD_STACK";
inline constexpr std::size_t kDefaultThreadStack = 2 * 1024 * 1024;

// A decimal byte count with an optional leading "+"; anything else gives the default.
std::size_t parse_thread_stack_size(std::optional<std::string_view> value);
// Read once per process.
std::size_t default_thread_stack_size();

// Starts a detached thread named `name`; a fault escaping `body` is reported
// and ends only this thread. `stack` overrides the default size; the system's
// minimum applies. The error is the system's text with its number.
Expected<void, std::string> start_detached_thread(std::string name, std::function<void()> body,
                                                  std::optional<std::size_t> stack = std::nullopt);

}  // namespace pdfdrell
