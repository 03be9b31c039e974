#include "engine/ui/toolkit/input.h"

#include <gtest/gtest.h>

namespace pdfdrell::ui::toolkit {
namespace {

InputEvent press(Key key, KeyModifiers modifiers = {}) {
  return InputEvent{InputEvent::Kind::Key, key, true, false, modifiers};
}

constexpr KeyModifiers kCtrl = {false, true, false, false, true};  // Control carries Command here
constexpr KeyModifiers kCtrlShift = {false, true, true, false, true};
constexpr KeyModifiers kShift = {false, false, true, false, false};

TEST(KeyNames, ParseTheTableSpellings) {
  struct Case {
    std::string_view name;
    std::optional<Key> key;
  };
  const Case cases[] = {{"O", Key::O},           {"KeyA", Key::A},          {"3", Key::Num3},
                        {"F8", Key::F8},         {"F35", Key::F35},         {"F36", std::nullopt},
                        {"F0", std::nullopt},    {"F08", std::nullopt},     {"Tab", Key::Tab},
                        {"[", Key::OpenBracket}, {"]", Key::CloseBracket}, {"\\", Key::Backslash},
                        {",", Key::Comma},       {"Esc", Key::Escape},      {"Fx", std::nullopt},
                        {"", std::nullopt},      {"Nothing", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(parse_key_name(c.name), c.key);
  }
}

TEST(FrameInput, ConsumingMatchesModifiersLogically) {
  struct Case {
    KeyModifiers pattern, pressed;
    bool taken;
  };
  const Case cases[] = {
      {{}, {}, true},
      {{}, kCtrl, false},                    // a plain pattern wants no Control
      {{}, kShift, true},                    // an extra Shift is ignored
      {{false, false, false, false, true}, kCtrl, true},
      {{false, false, false, false, true}, kCtrlShift, true},
      {{false, false, true, false, true}, kCtrl, false},  // the asked-for Shift must be held
      {{false, true, false, false, false}, kCtrl, true},   // Control alone: Command comes along
      {{true, false, false, false, false}, {}, false},
  };
  for (const auto& c : cases) {
    FrameInput input;
    input.push(press(Key::S, c.pressed));
    EXPECT_EQ(input.consume(c.pattern, Key::S), c.taken);
    EXPECT_EQ(input.events.empty(), c.taken);
  }
}

TEST(FrameInput, PressedHeldAndPassEnds) {
  FrameInput input;
  input.push(press(Key::Space));
  input.push(InputEvent{InputEvent::Kind::Copy, Key::C, true, false, kCtrl});
  EXPECT_TRUE(input.pressed(Key::Space));
  EXPECT_TRUE(input.held(Key::Space));
  EXPECT_TRUE(input.has_event(InputEvent::Kind::Copy));
  EXPECT_FALSE(input.consume({}, Key::C));  // a copy event is not a key press
  input.end_pass();
  EXPECT_FALSE(input.pressed(Key::Space));
  EXPECT_TRUE(input.held(Key::Space));
  input.push(InputEvent{InputEvent::Kind::Key, Key::Space, false, false, {}});
  EXPECT_FALSE(input.held(Key::Space));
}

}  // namespace
}  // namespace pdfdrell::ui::toolkit
