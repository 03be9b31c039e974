#include "engine/engine/tesseract_probe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace pdfdrell::engine {
namespace {

void wait_until_idle() {
  for (int i = 0; i < 2000 && tesseract_probe_running().load(std::memory_order_acquire); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(TesseractProbe, BodyClearsTheFlagAfterTheCheck) {
  wait_until_idle();
  tesseract_probe_running().store(true);
  std::optional<std::string> seen = "unset";
  bool flag_during_check = false;
  tesseract_probe_body(std::nullopt, [&](std::optional<std::string_view> p) {
    seen = p ? std::optional<std::string>(std::string(*p)) : std::nullopt;
    flag_during_check = tesseract_probe_running().load();
    return std::shared_ptr<OcrEngine>();
  });
  EXPECT_FALSE(seen);
  EXPECT_TRUE(flag_during_check);
  EXPECT_FALSE(tesseract_probe_running().load());
}

TEST(TesseractProbe, OneProbeAtATime) {
  wait_until_idle();
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  int checks = 0;
  auto check = [&](std::optional<std::string_view> p) {
    std::unique_lock lock(m);
    ++checks;
    EXPECT_EQ(p, "C:\\tesseract.exe");
    cv.wait(lock, [&] { return release; });
    return std::shared_ptr<OcrEngine>();
  };
  ASSERT_TRUE(start_tesseract_probe("C:\\tesseract.exe", check));
  EXPECT_FALSE(start_tesseract_probe("C:\\tesseract.exe", check));
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  wait_until_idle();
  EXPECT_FALSE(tesseract_probe_running().load());
  EXPECT_EQ(checks, 1);
  // After the body has ended a new request starts a new probe.
  release = true;
  ASSERT_TRUE(start_tesseract_probe("C:\\tesseract.exe", check));
  wait_until_idle();
  EXPECT_EQ(checks, 2);
}

}  // namespace
}  // namespace pdfdrell::engine
