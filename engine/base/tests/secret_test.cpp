#include "engine/base/secret.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

namespace pdfdrell {
namespace {

static_assert(!std::is_copy_constructible_v<Secret>);
static_assert(!std::is_copy_assignable_v<Secret>);
static_assert(std::is_nothrow_move_constructible_v<Secret>);
// No conversion to text exists, so a secret cannot reach a log line by accident.
static_assert(!std::is_convertible_v<Secret, std::string_view>);

TEST(Secret, MovesLeaveNothingBehindAndClearWipes) {
  Secret a("hunter2");
  EXPECT_EQ(a.reveal(), "hunter2");
  const char* bytes = a.reveal().data();

  Secret b(std::move(a));
  EXPECT_TRUE(a.empty());  // NOLINT: a moved-from secret is empty by contract
  EXPECT_EQ(b.reveal(), "hunter2");
  EXPECT_EQ(b.reveal().data(), bytes) << "the block moves; no copy is made";

  Secret c("other");
  c = std::move(b);
  EXPECT_TRUE(b.empty());  // NOLINT
  EXPECT_EQ(c.reveal(), "hunter2");
  c.clear();
  EXPECT_TRUE(c.empty());
  EXPECT_TRUE(Secret("").empty());
}

}  // namespace
}  // namespace pdfdrell
