#include "engine/ui/app/exit_prompt.h"

#include <gtest/gtest.h>

#include "engine/ui/app/app_state.h"
#include "engine/ui/app/tests/test_services.h"

namespace pdfdrell::ui::app {
namespace {

using toolkit::InputEvent;
using toolkit::Key;
using toolkit::KeyModifiers;

constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{false, false, true, false, false};
constexpr KeyModifiers kAlt{true, false, false, false, false};
constexpr KeyModifiers kCtrl{false, true, false, false, true};

struct Press {
  Key key;
  KeyModifiers modifiers;
};

TEST(ExitPromptKeys, ChoicesAndFocusMoves) {
  struct Case {
    CloseChoice focused;
    Press press;
    std::optional<CloseChoice> choice;
    CloseChoice focus_after;
  };
  using C = CloseChoice;
  const Case cases[] = {
      {C::Save, {Key::Enter, kNone}, C::Save, C::Save},
      {C::Cancel, {Key::Space, kNone}, C::Cancel, C::Cancel},
      {C::Save, {Key::Escape, kNone}, C::Cancel, C::Save},
      {C::Save, {Key::D, kCtrl}, C::DontSave, C::Save},
      {C::Save, {Key::D, kAlt}, C::DontSave, C::Save},
      {C::Save, {Key::N, kAlt}, C::DontSave, C::Save},
      {C::Save, {Key::Tab, kNone}, std::nullopt, C::DontSave},  // forwards, wrapping
      {C::DontSave, {Key::Tab, kShift}, std::nullopt, C::Save},  // backwards, wrapping
      {C::Cancel, {Key::Tab, kShift}, std::nullopt, C::DontSave},
      {C::DontSave, {Key::ArrowLeft, kNone}, std::nullopt, C::DontSave},  // arrows don't wrap
      {C::Save, {Key::ArrowRight, kNone}, std::nullopt, C::Save},
      {C::Save, {Key::ArrowUp, kNone}, std::nullopt, C::Cancel},
      {C::DontSave, {Key::ArrowDown, kNone}, std::nullopt, C::Cancel},
      {C::Save, {Key::D, kNone}, std::nullopt, C::Save},  // a plain D is no answer
  };
  for (const Case& c : cases) {
    toolkit::FrameInput input;
    input.push(InputEvent{InputEvent::Kind::Key, c.press.key, true, false, c.press.modifiers});
    CloseChoice focused = c.focused;
    EXPECT_EQ(read_exit_prompt_keys(input, focused), c.choice) << int(c.press.key);
    EXPECT_EQ(focused, c.focus_after) << int(c.press.key);
  }
}

TEST(ExitPromptKeys, ThePromptTakesEveryKeyAndActsOnTheChoice) {
  AppState app;
  ASSERT_TRUE(app.open_pdf_bytes_now("a.pdf", std::nullopt, testing::pdf_bytes(2), std::nullopt, true));
  toolkit::Context context;
  const std::uint64_t uid = app.tabs()[0].uid;
  app.exit_prompt() = ExitPrompt{uid, app.tabs()[0].document_id, CloseChoice::Save};
  // Page keys wait while the prompt is open.
  context.input().push(InputEvent{InputEvent::Kind::Key, Key::End, true, false, kNone});
  context.input().push(InputEvent{InputEvent::Kind::Key, Key::Escape, true, false, kNone});
  app.handle_keys(context);
  EXPECT_FALSE(app.exit_prompt());
  EXPECT_EQ(app.tabs().size(), 1u);  // cancelled: the tab stays
  EXPECT_EQ(app.tabs()[0].current_page, 0u);
  context.input().end_pass();

  app.exit_prompt() = ExitPrompt{uid, app.tabs()[0].document_id, CloseChoice::Save};
  context.input().push(InputEvent{InputEvent::Kind::Key, Key::N, true, false, kAlt});
  app.handle_keys(context);
  EXPECT_FALSE(app.exit_prompt());
  EXPECT_TRUE(app.tabs().empty());  // closed without saving

  // The whole window: Don't save asks the window to close.
  app.exit_prompt() = ExitPrompt{std::nullopt, 0, CloseChoice::DontSave};
  context.input().end_pass();
  context.input().push(InputEvent{InputEvent::Kind::Key, Key::Enter, true, false, kNone});
  app.logic(context);
  const auto commands = context.take_commands();
  EXPECT_TRUE(std::any_of(commands.begin(), commands.end(), [](const toolkit::ViewportCommand& c) {
    return c.kind == toolkit::ViewportCommand::Kind::Close;
  }));
}

}  // namespace
}  // namespace pdfdrell::ui::app
