#include "engine/ui/toolkit/input.h"

#include <algorithm>
#include <array>
#include <string>

namespace pdfdrell::ui::toolkit {

namespace {

struct Named {
  std::string_view name;
  Key key;
};

constexpr std::array<Named, 27> kNames = {{
    {"Enter", Key::Enter},         {"Esc", Key::Escape},           {"Escape", Key::Escape},
    {"Tab", Key::Tab},             {"Space", Key::Space},          {"Backspace", Key::Backspace},
    {"Insert", Key::Insert},       {"Delete", Key::Delete},        {"Home", Key::Home},
    {"End", Key::End},             {"PageUp", Key::PageUp},        {"PageDown", Key::PageDown},
    {"ArrowUp", Key::ArrowUp},     {"ArrowDown", Key::ArrowDown},  {"ArrowLeft", Key::ArrowLeft},
    {"ArrowRight", Key::ArrowRight}, {"[", Key::OpenBracket},      {"]", Key::CloseBracket},
    {"\\", Key::Backslash},        {",", Key::Comma},              {"-", Key::Minus},
    {"+", Key::Plus},              {"=", Key::Equals},             {".", Key::Period},
    {"/", Key::Slash},             {";", Key::Semicolon},          {"`", Key::Backtick},
}};

Key offset(Key first, int by) { return static_cast<Key>(static_cast<int>(first) + by); }

bool logical_match(const KeyModifiers& pattern, const KeyModifiers& pressed) {
  if (pattern.alt && !pressed.alt) return false;
  if (pattern.shift && !pressed.shift) return false;
  if (pattern.mac_cmd) return pressed.mac_cmd && pattern.ctrl == pressed.ctrl;
  // A pattern without Command and Control wants neither.
  if (!pattern.ctrl && !pattern.command) return !pressed.ctrl && !pressed.command;
  // Asking for one of them lets the other come along: a Control press is a
  // command press here.
  if (pattern.ctrl && !pressed.ctrl) return false;
  if (pattern.command && !pressed.command) return false;
  return true;
}

}  // namespace

std::optional<Key> parse_key_name(std::string_view name) {
  if (name.starts_with("Key") && name.size() == 4) name.remove_prefix(3);
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= 'A' && c <= 'Z') return offset(Key::A, c - 'A');
    if (c >= 'a' && c <= 'z') return offset(Key::A, c - 'a');
    if (c >= '0' && c <= '9') return offset(Key::Num0, c - '0');
    if (c == '\'') return Key::Quote;
  }
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    int number = 0;
    for (const char c : name.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      number = number * 10 + (c - '0');
    }
    if (number >= 1 && number <= 35 && name[1] != '0') return offset(Key::F1, number - 1);
    return std::nullopt;
  }
  for (const Named& named : kNames) {
    if (named.name == name) return named.key;
  }
  return std::nullopt;
}

bool FrameInput::consume(KeyModifiers pattern, Key key) {
  const auto before = events.size();
  std::erase_if(events, [&](const InputEvent& e) {
    return e.kind == InputEvent::Kind::Key && e.pressed && e.key == key && logical_match(pattern, e.modifiers);
  });
  return events.size() != before;
}

bool FrameInput::pressed(Key key) const {
  return std::any_of(events.begin(), events.end(), [&](const InputEvent& e) {
    return e.kind == InputEvent::Kind::Key && e.pressed && e.key == key;
  });
}

bool FrameInput::has_event(InputEvent::Kind kind) const {
  return std::any_of(events.begin(), events.end(), [&](const InputEvent& e) { return e.kind == kind; });
}

void FrameInput::push(const InputEvent& event) {
  if (event.kind == InputEvent::Kind::Key) {
    if (event.pressed) {
      keys_down.insert(event.key);
    } else {
      keys_down.erase(event.key);
    }
    modifiers = event.modifiers;
  }
  events.push_back(event);
}

bool matches_any(const KeyModifiers& held, const KeyModifiers& pattern) {
  if (held.alt && pattern.alt) return true;
  if (held.shift && pattern.shift) return true;
  if (held.ctrl && pattern.ctrl) return true;
  if (held.mac_cmd && pattern.mac_cmd) return true;
  return (held.mac_cmd || held.command || held.ctrl) && pattern.command;
}

KeyModifiers platform_modifiers(bool alt, bool ctrl, bool shift, bool super) {
  return KeyModifiers{alt, ctrl, shift, false, ctrl || super};
}

}  // namespace pdfdrell::ui::toolkit
