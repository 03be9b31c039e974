#include <gtest/gtest.h>

#include <memory>

#include "apps/pdfdrell/frame_app.h"

namespace pdfdrell::startup {
namespace {

TEST(FrameApp, RequestsOfASecondProcessReachTheApplicationObject) {
  auto state = std::make_unique<ui::app::AppState>();
  ui::app::AppState& app = *state;
  FrameApp frame(std::move(state));
  int asked = 0;
  frame.set_hand_over_source([&] {
    ++asked;
    std::vector<HandOffRequest> requests;
    if (asked == 1) requests.push_back({HandOffKind::Combine, {"/nowhere/a.pdf"}});
    return requests;
  });
  ui::toolkit::Context context;
  frame.logic(context);
  EXPECT_EQ(asked, 1);
  // The application object's own step took it: the window comes to the front.
  bool focused = false;
  for (const auto& command : context.take_commands()) {
    focused = focused || command.kind == ui::toolkit::ViewportCommand::Kind::Focus;
  }
  EXPECT_TRUE(focused);
  ASSERT_TRUE(app.notice());
  EXPECT_EQ(app.notice()->text, "Combining files is not available in this build.");
  frame.logic(context);
  EXPECT_EQ(asked, 2);
}

}  // namespace
}  // namespace pdfdrell::startup
