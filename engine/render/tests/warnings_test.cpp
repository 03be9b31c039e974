#include <gtest/gtest.h>

#include "engine/render/options.h"

namespace pdfdrell::render {
namespace {

// Interpreter kinds 2 to 5 become codes 0 to 3, each once in the order first
// seen; the other kinds are not the user's concern.
TEST(WarningsCollector, KeepsEachCodeOnceInOrder) {
  WarningsCollector c;
  for (std::uint8_t kind : {0, 1, 3, 2, 3, 6, 5, 4, 9}) record_interpreter_warning(c, kind);
  EXPECT_EQ(c.take(), (std::vector<std::uint8_t>{1, 0, 3, 2}));
  EXPECT_TRUE(c.take().empty());
}

}  // namespace
}  // namespace pdfdrell::render
