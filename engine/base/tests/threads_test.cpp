#include "engine/base/threads.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <future>
#include <stdexcept>

namespace pdfdrell {
namespace {

TEST(Threads, StackSizeText) {
  struct Case {
    std::optional<std::string_view> text;
    std::size_t size;
  };
  const Case cases[] = {{std::nullopt, kDefaultThreadStack}, {"+", kDefaultThreadStack},
                        {"+12a", kDefaultThreadStack},       {"-5", kDefaultThreadStack},
                        {"+4194304", 4194304},               {"65536", 65536},
                        {"99999999999999999999999999", kDefaultThreadStack}};
  for (const Case& c : cases) EXPECT_EQ(parse_thread_stack_size(c.text), c.size) << c.text.value_or("none");
}

TEST(Threads, AThreadRunsUnderItsNameWithTheStackAsked) {
  std::promise<std::pair<std::string, std::size_t>> seen;
  auto future = seen.get_future();
  ASSERT_TRUE(start_detached_thread(
      "pdfdrell-a-long-role-name",
      [&seen] {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        pthread_attr_t attr;
        std::size_t stack = 0;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
          pthread_attr_getstacksize(&attr, &stack);
          pthread_attr_destroy(&attr);
        }
        seen.set_value({name, stack});
      },
      8u << 20));
  const auto [name, stack] = future.get();
  EXPECT_EQ(name, "pdfdrell-a-long");  // the system keeps 15 bytes
  EXPECT_GE(stack, 8u << 20);
}

TEST(Threads, AFaultEndsOnlyItsThread) {
  std::promise<void> after;
  ASSERT_TRUE(start_detached_thread("faulty", [] { throw std::runtime_error("boom"); }));
  ASSERT_TRUE(start_detached_thread("next", [&after] { after.set_value(); }));
  after.get_future().get();
}

}  // namespace
}  // namespace pdfdrell
