#include "engine/base/panic.h"

#include <atomic>

namespace pdfdrell {
namespace {

std::atomic<PanicHook> g_hook{nullptr};

}  // namespace

PanicHook set_panic_hook(PanicHook hook) { return g_hook.exchange(hook); }

void run_panic_hook(const PanicInfo& info) {
  if (const PanicHook hook = g_hook.load()) hook(info);
}

void panic(std::string message, std::source_location where) {
  run_panic_hook(PanicInfo{where.file_name(), static_cast<unsigned>(where.line()), message});
  throw InternalError(message);
}

std::string panic_message(const std::exception_ptr& fault) {
  if (!fault) return "unknown error";
  try {
    std::rethrow_exception(fault);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const std::string& s) {
    return s;
  } catch (const char* s) {
    return s != nullptr ? s : "unknown error";
  } catch (...) {
    return "unknown error";
  }
}

void report_caught_exception(const std::exception_ptr& fault) {
  if (!fault) return;
  try {
    std::rethrow_exception(fault);
  } catch (const InternalError&) {
    return;
  } catch (...) {
  }
  const std::string message = panic_message(fault);
  run_panic_hook(PanicInfo{{}, 0, message});
}

}  // namespace pdfdrell
