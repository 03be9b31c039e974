#include "engine/ui/toolkit/context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace pdfdrell::ui::toolkit {
namespace {

using namespace std::chrono_literals;

TEST(RepaintSignal, DeadlinesKeepTheEarliestAndAreTakenWhenDue) {
  int posts = 0;
  RepaintSignal signal([&] { ++posts; });
  const auto start = std::chrono::steady_clock::now();
  signal.request_after(10s);
  signal.request_after(5s);
  EXPECT_EQ(posts, 2);
  ASSERT_TRUE(signal.deadline());
  EXPECT_LT(*signal.deadline(), start + 6s);
  EXPECT_FALSE(signal.take_if_due(start));
  EXPECT_TRUE(signal.take_if_due(start + 6s));
  EXPECT_FALSE(signal.deadline());
}

TEST(RepaintSignal, RequestsAfterCloseDoNothing) {
  std::atomic<int> posts{0};
  auto signal = std::make_shared<RepaintSignal>([&] { ++posts; });
  std::thread worker([signal] {
    for (int i = 0; i < 1000; ++i) signal->request();
  });
  signal->close();
  worker.join();
  const int seen = posts.load();
  signal->request();
  signal->request_after(1ms);
  EXPECT_EQ(posts.load(), seen) << "a closed window is never woken";
  EXPECT_FALSE(signal->deadline());
}

}  // namespace
}  // namespace pdfdrell::ui::toolkit
