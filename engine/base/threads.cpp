#include "engine/base/threads.h"

#include <limits.h>
#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/base/log.h"
#include "engine/base/panic.h"

namespace pdfdrell {
namespace {

struct ThreadStart {
  std::string name;
  std::function<void()> body;
};

void* thread_main(void* raw) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw));
  log::set_thread_name(start->name);
  try {
    start->body();
  } catch (...) {
    // The thread's boundary: report the fault and end only this thread.
    report_caught_exception(std::current_exception());
  }
  return nullptr;
}

std::string os_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace

std::size_t parse_thread_stack_size(std::optional<std::string_view> value) {
  if (!value) return kDefaultThreadStack;
  std::string_view digits = *value;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return kDefaultThreadStack;
  std::size_t size = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return kDefaultThreadStack;
    const auto digit = static_cast<std::size_t>(c - '0');
    if (size > (std::numeric_limits<std::size_t>::max() - digit) / 10) return kDefaultThreadStack;
    size = size * 10 + digit;
  }
  return size;
}

std::size_t default_thread_stack_size() {
  static const std::size_t size = [] {
    const char* value = std::getenv(std::string(kThreadStackVariable).c_str());
    return parse_thread_stack_size(value != nullptr ? std::optional<std::string_view>(value)
                                                    : std::nullopt);
  }();
  return size;
}

Expected<void, std::string> start_detached_thread(std::string name, std::function<void()> body,
                                                  std::optional<std::size_t> stack) {
  pthread_attr_t attr;
  if (const int e = pthread_attr_init(&attr); e != 0) return make_unexpected(os_text(e));
  // The system refuses stacks below its minimum; such a request gets the minimum.
  std::size_t size = stack.value_or(default_thread_stack_size());
  if (size < static_cast<std::size_t>(PTHREAD_STACK_MIN)) size = PTHREAD_STACK_MIN;
  pthread_attr_setstacksize(&attr, size);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  // The system's name holds at most 15 bytes.
  const std::string system_name = name.substr(0, 15);
  auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(name), std::move(body)});
  pthread_t thread;
  const int e = pthread_create(&thread, &attr, &thread_main, start.get());
  pthread_attr_destroy(&attr);
  if (e != 0) return make_unexpected(os_text(e));
  pthread_setname_np(thread, system_name.c_str());
  start.release();
  return {};
}

}  // namespace pdfdrell
