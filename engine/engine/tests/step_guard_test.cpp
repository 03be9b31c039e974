#include "engine/engine/step_guard.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pdfdrell::engine {
namespace {

TEST(StepGuard, HandsBackTheStepsOwnResult) {
  const auto outcome = run_guarded([] { return 42; });
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.value(), 42);
}

TEST(StepGuard, MessageOfTheFailure) {
  struct NotText {};
  const std::string formatted = "index " + std::to_string(7) + " out of bounds";
  struct Case {
    std::function<int()> step;
    std::string message;
  };
  const Case cases[] = {
      {[]() -> int { throw "index out of bounds"; }, "index out of bounds"},
      {[&]() -> int { throw formatted; }, "index 7 out of bounds"},
      {[]() -> int { throw std::runtime_error("the parser crashed"); }, "the parser crashed"},
      {[]() -> int { throw NotText{}; }, "unknown error"},
      {[]() -> int { throw 5; }, "unknown error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const auto outcome = run_guarded(c.step);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.message(), c.message);
  }
}

TEST(StepGuard, PartialResultsOfAFailedStepAreDropped) {
  std::vector<int> borrowed;
  const auto outcome = run_guarded([&] {
    std::vector<int> own{1, 2, 3};
    borrowed.push_back(1);  // changes made through borrowed state stay
    if (!own.empty()) throw std::runtime_error("stop");
    return own;
  });
  EXPECT_FALSE(outcome.ok());
  EXPECT_EQ(borrowed.size(), 1u);
}

TEST(StepGuard, TextsAroundTheMessage) {
  EXPECT_EQ(batch_step_failed_text("Apply redactions", "unknown error"),
            "Apply redactions failed unexpectedly (unknown error); the document was not changed");
  EXPECT_EQ(xfa_write_failed_text("m"), "writing the XFA data failed unexpectedly (m)");
  EXPECT_EQ(form_scripts_failed_text("m"), "the form's scripts failed unexpectedly (m)");
  EXPECT_EQ(xfa_layout_failed_text("m"), "laying out the XFA text failed unexpectedly (m)");
}

}  // namespace
}  // namespace pdfdrell::engine
