#include "engine/content/interpreter_route.h"

#include <atomic>

namespace pdfdrell::content {
namespace {

// Written once at start-up by the render component, read by every content
// pass on any thread.
std::atomic<FirstInstructionReader> g_reader{nullptr};

}  // namespace

FirstInstructionReader install_first_instruction_reader(FirstInstructionReader reader) noexcept {
  return g_reader.exchange(reader, std::memory_order_acq_rel);
}

FirstInstructionReader installed_first_instruction_reader() noexcept {
  return g_reader.load(std::memory_order_acquire);
}

}  // namespace pdfdrell::content
