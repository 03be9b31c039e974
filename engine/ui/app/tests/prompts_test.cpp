#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/tests/pdf_fixture.h"
#include "engine/ui/toolkit/shell.h"
#include "engine/ui/toolkit/tests/xvfb_server.h"

namespace pdfdrell::ui::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class LockedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("prompt-test-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const fs::path plain = dir_ / "plain.pdf";
    std::ofstream(plain, std::ios::binary) << testing::pdf_with_pages(3);
    locked_ = (dir_ / "locked.pdf").string();
    const std::string command = "qpdf --encrypt user owner 256 -- '" + plain.string() + "' '" + locked_ +
                                "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "qpdf could not encrypt";
  }
  void TearDown() override { fs::remove_all(dir_); }

  bool frames_until(AppState& app, const std::function<bool()>& done) {
    for (int i = 0; i < 4000; ++i) {
      app.logic(context_);
      if (done()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  fs::path dir_;
  std::string locked_;
  toolkit::Context context_;
};

TEST_F(LockedFile, AWrongPasswordAsksAgainThenTheRightOneOpens) {
  auto app = AppState::start_services();
  app->logic(context_);
  app->open_file_with_fragment(locked_ + "#page=2", std::nullopt, {});
  ASSERT_TRUE(frames_until(*app, [&] { return app->password_prompt().has_value(); }));
  EXPECT_TRUE(app->prompt_open());
  EXPECT_TRUE(app->frame_is_modal());

  app->answer_open_password(std::string("wrong"));
  EXPECT_FALSE(app->password_prompt());
  ASSERT_TRUE(app->prompt_target());
  ASSERT_TRUE(frames_until(*app, [&] { return app->password_prompt().has_value(); }));
  EXPECT_EQ(app->password_prompt()->message, "Incorrect password. Try again.");
  EXPECT_FALSE(app->prompt_target());

  app->answer_open_password(std::string("user"));
  ASSERT_TRUE(frames_until(*app, [&] { return app->tabs().size() == 1; }));
  EXPECT_EQ(app->tabs()[0].page_count, 3u);
  EXPECT_EQ(app->tabs()[0].current_page, 1u) << "the destination survives the retries";
  EXPECT_FALSE(app->prompt_open());
  EXPECT_FALSE(app->notice());
}

TEST_F(LockedFile, CancellingDropsTheOpen) {
  auto app = AppState::start_services();
  app->logic(context_);
  app->open_file_with_fragment(locked_, std::nullopt, {});
  ASSERT_TRUE(frames_until(*app, [&] { return app->password_prompt().has_value(); }));
  app->answer_open_password(std::nullopt);
  EXPECT_FALSE(app->password_prompt());
  for (int i = 0; i < 5; ++i) app->logic(context_);
  EXPECT_TRUE(app->tabs().empty());
  EXPECT_TRUE(app->pending_opens().empty());
}

TEST_F(LockedFile, BeforeTheFirstFrameTheAnswerOpensAtOnce) {
  auto app = AppState::start_services();
  ASSERT_EQ(app->open_file_with_fragment(locked_, std::nullopt, {}), OpenOutcome::OpenedNow);
  ASSERT_TRUE(app->password_prompt());
  app->answer_open_password(std::string("owner"));
  ASSERT_EQ(app->tabs().size(), 1u);
  EXPECT_EQ(app->tabs()[0].name, "locked.pdf");
}

TEST_F(LockedFile, OnlyOnePasswordPromptAtATime) {
  const std::string second = (dir_ / "second.pdf").string();
  fs::copy_file(locked_, second);
  auto app = AppState::start_services();
  app->logic(context_);
  app->open_file_with_fragment(locked_, std::nullopt, {});
  app->open_file_with_fragment(second, std::nullopt, {});
  ASSERT_TRUE(frames_until(*app, [&] { return app->password_prompt().has_value(); }));
  const std::string first_name = app->password_prompt()->name;
  app->answer_open_password(std::string("wrong"));
  // While the retry is the prompt target, the other file's password reply waits.
  ASSERT_TRUE(frames_until(*app, [&] { return app->password_prompt().has_value(); }));
  EXPECT_EQ(app->password_prompt()->name, first_name);
  EXPECT_EQ(app->password_prompt()->message, "Incorrect password. Try again.");
  app->answer_open_password(std::string("user"));
  ASSERT_TRUE(frames_until(*app, [&] { return app->password_prompt().has_value(); }));
  EXPECT_NE(app->password_prompt()->name, first_name);
  EXPECT_FALSE(app->password_prompt()->message);
  EXPECT_EQ(app->tabs().size(), 1u);
}

TEST_F(LockedFile, PermissionsPasswordLiftsRestrictionsOrAsksAgain) {
  const std::string restricted = (dir_ / "restricted.pdf").string();
  const std::string command = "qpdf --encrypt '' owner 256 --print=none -- '" + (dir_ / "plain.pdf").string() +
                              "' '" + restricted + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "qpdf could not restrict";
  auto app = AppState::start_services();
  ASSERT_EQ(app->open_file_with_fragment(restricted, std::nullopt, {}), OpenOutcome::OpenedNow);
  ASSERT_EQ(app->tabs().size(), 1u);
  app->request_permissions_password(std::nullopt);
  ASSERT_TRUE(app->unlock_prompt());
  EXPECT_EQ(app->unlock_prompt()->name, "restricted.pdf");
  EXPECT_TRUE(app->prompt_open());
  app->answer_permissions_prompt(std::string("nope"));
  ASSERT_TRUE(app->unlock_prompt());
  EXPECT_EQ(app->unlock_prompt()->message, "Incorrect password. Try again.");
  EXPECT_TRUE(app->unlock_prompt()->typed.empty());
  app->answer_permissions_prompt(std::string("owner"));
  EXPECT_FALSE(app->unlock_prompt());
  ASSERT_TRUE(app->notice());
  EXPECT_EQ(app->notice()->text, "Restrictions lifted");
}

// Draws every frame for real and stops the window after a few passes.
class DrawingApp : public AppState {
 public:
  std::function<void(toolkit::Context&)> after_draw;

 protected:
  void draw_frame(toolkit::Context& context) override {
    AppState::draw_frame(context);
    if (after_draw) after_draw(context);
  }
};

TEST_F(LockedFile, PromptsAndTheNoticeDrawInARealWindow) {
  if (!toolkit::testing::XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
  toolkit::testing::XvfbServer xvfb;
  ASSERT_TRUE(xvfb.start());
  toolkit::WindowOptions options;
  options.title = "Quib Rado";
  options.inner_width = 640;
  options.inner_height = 480;
  options.renderer = toolkit::Renderer::OpenGl;
  options.max_passes = 2000;
  std::size_t tabs_at_end = 0;
  bool prompt_seen = false;
  auto result = toolkit::run_native("Quib Rado", options, [&](toolkit::CreationContext& creation)
                                        -> Expected<std::unique_ptr<toolkit::App>, std::string> {
    auto app = std::make_unique<DrawingApp>();
    app->open_file_with_fragment(locked_, std::nullopt, {});
    DrawingApp* raw = app.get();
    (void)creation;
    raw->after_draw = [raw, &tabs_at_end, &prompt_seen](toolkit::Context& context) {
      context.request_repaint();
      const std::uint64_t pass = context.pass_number();
      if (raw->password_prompt()) prompt_seen = true;
      static std::uint64_t opened_at = 0;
      if (pass == 5) raw->answer_open_password(std::string("wrong"));
      if (pass > 5 && raw->password_prompt() && raw->password_prompt()->message) {
        raw->answer_open_password(std::string("user"));
      }
      if (opened_at == 0 && !raw->tabs().empty()) {
        opened_at = pass;
        raw->set_active_tab(0);
        raw->request_permissions_password(std::nullopt);
      }
      if (opened_at != 0 && pass == opened_at + 10) raw->answer_permissions_prompt(std::nullopt);
      if (opened_at != 0 && pass == opened_at + 15) raw->show_notice("Saved");
      tabs_at_end = raw->tabs().size();
      if (opened_at != 0 && pass == opened_at + 20) {
        context.send({toolkit::ViewportCommand::Kind::Close, {}, 0, 0, false, {}});
      }
    };
    return std::unique_ptr<toolkit::App>(std::move(app));
  });
  ASSERT_TRUE(result) << result.error().debug_description();
  EXPECT_TRUE(prompt_seen);
  EXPECT_EQ(tabs_at_end, 1u);
}

}  // namespace
}  // namespace pdfdrell::ui::app
