#include "engine/engine/tesseract_probe.h"

#include <pthread.h>

#include <system_error>
#include <thread>
#include <utility>

namespace pdfdrell::engine {

std::atomic<bool>& tesseract_probe_running() {
  static std::atomic<bool> running{false};
  return running;
}

void tesseract_probe_body(std::optional<std::string> path, const TesseractCheck& check) {
  {
    std::shared_ptr<OcrEngine> engine =
        check(path ? std::optional<std::string_view>(*path) : std::nullopt);
  }
  tesseract_probe_running().store(false, std::memory_order_release);
  path.reset();
}

bool start_tesseract_probe(std::optional<std::string> path, TesseractCheck check) {
  if (tesseract_probe_running().exchange(true, std::memory_order_acq_rel)) return false;
  try {
    std::thread([path = std::move(path), check = std::move(check)]() mutable {
      pthread_setname_np(pthread_self(), "pdfdrell-tesser");  // names are cut at 15 bytes
      try {
        tesseract_probe_body(std::move(path), check);
      } catch (...) {
        // The check failed inside; the flag stays as the body left it.
      }
    }).detach();
  } catch (const std::system_error&) {
    tesseract_probe_running().store(false, std::memory_order_release);
    return false;
  }
  return true;
}

}  // namespace pdfdrell::engine
