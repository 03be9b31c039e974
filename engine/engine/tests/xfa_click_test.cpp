#include "engine/engine/xfa_click.h"

#include <gtest/gtest.h>

#include "engine/engine/tests/fixtures.h"

namespace pdfdrell::engine {
namespace {

// A dispatcher whose click scripts print two lines, and refuse when asked.
class ClickDispatcher : public OperationDispatcher {
 public:
  Session* session = nullptr;
  bool refuse = false;
  Expected<void, EngineError> check_edit_permission(const cos::Document&, const EditOp&) override {
    return {};
  }
  Expected<void, EngineError> apply_edit_ops(cos::Document&, const EditOp& op, EditContext&) override {
    const auto* run = op.as<ops::RunFormScript>();
    if (!run || run->event != "click") return make_unexpected(EngineError::message("not a click"));
    ScriptConsoleOutput out;
    out.lines = {"clicked " + run->target, "done"};
    session->script_console().append(std::move(out));
    if (refuse) return make_unexpected(EngineError::message("the click was refused"));
    return {};
  }
};

class XfaClickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.set_inline_rendering(true);
    engine_.set_dispatcher(dispatcher_);
    id_ = *engine_.open_bytes("f.pdf", std::nullopt, testing::shared_bytes(testing::pages_pdf(1)),
                              std::nullopt);
    dispatcher_->session = engine_.find(id_);
    ScriptConsoleOutput before;
    before.lines = {"1", "2", "3", "4", "5"};
    dispatcher_->session->script_console().append(std::move(before));
  }
  Engine engine_;
  std::shared_ptr<ClickDispatcher> dispatcher_ = std::make_shared<ClickDispatcher>();
  std::uint64_t id_ = 0;
};

TEST_F(XfaClickTest, ReturnsOnlyItsOwnLines) {
  auto out = run_xfa_click(engine_, id_, "form.button");
  ASSERT_TRUE(out);
  EXPECT_EQ(out->lines, (std::vector<std::string>{"clicked form.button", "done"}));
  EXPECT_EQ(engine_.find(id_)->script_console().lines.size(), 5u);
}

TEST_F(XfaClickTest, RefusedClickKeepsItsOutputInTheConsole) {
  dispatcher_->refuse = true;
  auto out = run_xfa_click(engine_, id_, "form.button");
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().text(), "the click was refused");
  EXPECT_EQ(engine_.find(id_)->script_console().lines.size(), 7u);
}

TEST_F(XfaClickTest, UnknownDocument) {
  EXPECT_EQ(run_xfa_click(engine_, 42, "x").error().text(), "no such document");
}

TEST(XfaMessages, CappedAndCounted) {
  std::vector<std::string> list(999, "m");
  std::uint64_t dropped = 0;
  take_xfa_messages(list, dropped, {"a", "b", "c", std::nullopt, "after the end"});
  EXPECT_EQ(list.size(), 1000u);
  EXPECT_EQ(list.back(), "a");
  EXPECT_EQ(dropped, 2u);
  EXPECT_EQ(xfa_messages_dropped_notice(dropped),
            "The form's scripts produced too much output; 2 more messages were left out");
}

}  // namespace
}  // namespace pdfdrell::engine
