#include "engine/ui/app/script_run.h"

#include <gtest/gtest.h>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/tests/pdf_fixture.h"

namespace pdfdrell::ui::app {
namespace {

using namespace std::chrono_literals;

class RecordingRunner : public ScriptRunner {
 public:
  Expected<void, std::string> apply_outcome(const ScriptJob&, ScriptOutcome outcome) override {
    ++applied;
    if (const auto* refusal = std::any_cast<std::string>(&outcome.payload)) return make_unexpected(*refusal);
    return {};
  }
  void abandon(const ScriptJob&) override { ++abandoned; }
  void cancel(const ScriptJob&) override { ++cancelled; }
  bool still_uses_state(const ScriptJob&) const override { return true; }
  int applied = 0, abandoned = 0, cancelled = 0;
};

class ScriptRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string text = testing::pdf_with_pages(3);
    auto bytes = std::make_shared<const ByteVector>(as_bytes(text).begin(), as_bytes(text).end());
    ASSERT_TRUE(app_.open_bytes_now("form.pdf", bytes, std::nullopt, true));
    app_.set_script_clock([this] { return now_; });
    app_.logic(context_);
  }
  void start() {
    PendingScriptRun run;
    run.reply = channel_;
    const engine::Session* session = app_.engine().find(app_.tabs()[0].document_id);
    run.job = {session->id(), session->script_state().get(), session->revision()};
    run.started = now_;
    app_.start_script_run(std::move(run), runner_);
  }
  std::string notice() const { return app_.notice() ? app_.notice()->text : ""; }

  AppState app_;
  toolkit::Context context_;
  std::chrono::steady_clock::time_point now_ = std::chrono::steady_clock::time_point() + 1000s;
  std::shared_ptr<ScriptReplyChannel> channel_ = std::make_shared<ScriptReplyChannel>();
  std::shared_ptr<RecordingRunner> runner_ = std::make_shared<RecordingRunner>();
};

TEST_F(ScriptRun, AnOutcomeIsAppliedOnce) {
  start();
  app_.logic(context_);
  EXPECT_TRUE(app_.script_run());
  channel_->send(ScriptOutcome{});
  app_.logic(context_);
  EXPECT_FALSE(app_.script_run());
  EXPECT_EQ(runner_->applied, 1);
  EXPECT_EQ(notice(), "");
}

TEST_F(ScriptRun, ARefusedOutcomeShowsTheEnginesText) {
  start();
  channel_->send(ScriptOutcome{std::string("the field is read-only")});
  app_.logic(context_);
  EXPECT_EQ(notice(), "the field is read-only");
}

TEST_F(ScriptRun, ElevenSecondsWithoutADialogTimeOut) {
  start();
  now_ += 11s;
  channel_->send(ScriptOutcome{});  // too late: never applied
  app_.logic(context_);
  EXPECT_FALSE(app_.script_run());
  EXPECT_EQ(runner_->cancelled, 1);
  EXPECT_EQ(runner_->applied, 0);
  EXPECT_EQ(notice(), "The form script timed out; its result was discarded");
}

TEST_F(ScriptRun, ADialogGetsFiveMinutesOfItsOwn) {
  start();
  now_ += 9s;
  channel_->send(ScriptDialogRequest{"Form", "Are you sure?", {"Yes", "No"}});
  app_.logic(context_);
  ASSERT_TRUE(app_.script_run());
  ASSERT_TRUE(app_.script_run()->dialog);
  EXPECT_EQ(app_.script_run()->dialogs_shown, 1u);
  now_ += 299s;
  app_.logic(context_);
  EXPECT_TRUE(app_.script_run()) << "still within the dialog's time";
  now_ += 2s;
  app_.logic(context_);
  EXPECT_FALSE(app_.script_run());
  EXPECT_EQ(notice(), "The form script timed out; its result was discarded");
}

TEST_F(ScriptRun, AWorkerThatDiedIsReported) {
  start();
  channel_->close();
  app_.logic(context_);
  EXPECT_EQ(runner_->abandoned, 1);
  EXPECT_EQ(notice(), "The form script stopped unexpectedly");
}

TEST_F(ScriptRun, TurningThePageDropsTheRunSilently) {
  start();
  app_.tabs_for_testing()[0].current_page = 2;
  channel_->send(ScriptOutcome{});
  app_.logic(context_);
  EXPECT_FALSE(app_.script_run());
  EXPECT_EQ(runner_->applied, 0);
  EXPECT_EQ(notice(), "");
}

TEST_F(ScriptRun, ClosingTheTabDropsTheRunSilently) {
  start();
  app_.tabs_for_testing().clear();
  app_.set_active_tab(std::nullopt);
  app_.logic(context_);
  EXPECT_FALSE(app_.script_run());
  EXPECT_EQ(notice(), "");
}

}  // namespace
}  // namespace pdfdrell::ui::app
