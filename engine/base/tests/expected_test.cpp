#include "engine/base/expected.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace pdfdrell {
namespace {

enum class TestError { Bad, Worse };

Expected<int, TestError> half(int v) {
  if (v % 2 != 0) return make_unexpected(TestError::Bad);
  return v / 2;
}

TEST(Expected, ValueAndErrorPaths) {
  auto ok = half(8);
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, 4);
  auto bad = half(3);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), TestError::Bad);
  EXPECT_EQ(bad.value_or(-1), -1);
}

TEST(Expected, MoveOnlyValuesAndVoid) {
  Expected<std::unique_ptr<int>, std::string> p = std::make_unique<int>(7);
  ASSERT_TRUE(p);
  std::unique_ptr<int> taken = std::move(*p);
  EXPECT_EQ(*taken, 7);

  Expected<void, TestError> done;
  EXPECT_TRUE(done);
  Expected<void, TestError> failed = make_unexpected(TestError::Worse);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), TestError::Worse);
}

}  // namespace
}  // namespace pdfdrell
