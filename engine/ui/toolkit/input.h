// The keyboard input of one pass as the application reads it: the events in
// order, the keys held down and the focus state of the widgets. Reading a key
// may consume its presses, so that no widget drawn later in the same pass
// reacts to it again.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace pdfdrell::ui::toolkit {

enum class Key : std::uint8_t {
  ArrowDown, ArrowLeft, ArrowRight, ArrowUp,
  Escape, Tab, Backspace, Enter, Space, Insert, Delete, Home, End, PageUp, PageDown,
  Comma, Period, Slash, Semicolon, Quote, Backslash, OpenBracket, CloseBracket, Backtick,
  Minus, Plus, Equals,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16, F17, F18, F19, F20,
  F21, F22, F23, F24, F25, F26, F27, F28, F29, F30, F31, F32, F33, F34, F35,
};

// A key by name: "A".."Z", "0".."9", "F1".."F35", "Enter", "Esc"/"Escape",
// "Tab", "Space", arrows ("ArrowUp"), "Home", "End", "PageUp", "PageDown",
// "Insert", "Delete", "Backspace", "KeyA" forms, and punctuation written as
// itself ("[", "]", "\\", ",", "-", "+", "=", ".", "/", ";", "'", "`").
std::optional<Key> parse_key_name(std::string_view name);

struct KeyModifiers {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool mac_cmd = false;
  // The platform's command key: Control here (and on Windows), Cmd on a Mac.
  bool command = false;
  bool any() const { return alt || ctrl || shift || mac_cmd || command; }
  friend bool operator==(const KeyModifiers&, const KeyModifiers&) = default;
};

// Whether any modifier the pattern names is held (Command also by Control).
bool matches_any(const KeyModifiers& held, const KeyModifiers& pattern);

enum class WheelPhase : std::uint8_t { Start = 0, Move = 1, End = 2, Cancel = 3 };
enum class WheelSource : std::uint8_t { Lines = 0, Pixels = 2 };
enum class WheelUnit : std::uint8_t { Points = 0, Lines = 1, Pages = 2 };

struct InputEvent {
  // PastedData: an image the system pasted, RGBA rows from the top.
  enum class Kind : std::uint8_t { Key, Copy, Cut, Paste, Wheel, Zoom, Other, PastedData };
  Kind kind = Kind::Key;
  Key key = Key::Escape;
  bool pressed = true;
  bool repeat = false;
  KeyModifiers modifiers;
  // Wheel events: the delta, its unit, phase and source. Zoom events: the factor.
  float dx = 0, dy = 0;
  WheelPhase phase = WheelPhase::Move;
  WheelSource source = WheelSource::Lines;
  WheelUnit unit = WheelUnit::Lines;
  float zoom = 1;
  // Paste events: the pasted text. PastedData events: the pixels.
  std::string text{};
  std::shared_ptr<const std::vector<std::uint8_t>> data{};
  std::uint32_t data_width = 0, data_height = 0;
};

// How wheel input is read: points per line, the zoom speed of the wheel and
// the modifiers that make the wheel zoom or scroll sideways or down.
struct WheelOptions {
  float line_scroll_speed = 40;
  float scroll_zoom_speed = 1.0f / 200;
  KeyModifiers zoom_modifiers{false, false, false, false, true};
  KeyModifiers horizontal_scroll_modifiers{false, false, true, false, false};
  KeyModifiers vertical_scroll_modifiers{true, false, false, false, false};
};

class FrameInput {
 public:
  std::vector<InputEvent> events;
  std::set<Key> keys_down;
  KeyModifiers modifiers;
  // The focused widget, whether it is a text field, and open popups.
  std::optional<std::uint64_t> focused_widget;
  bool text_field_focused = false;
  bool popup_open = false;
  // Seconds of the input clock at this pass.
  double time = 0;
  WheelOptions wheel_options;
  // The scroll of this pass the page view applies, in points; the
  // application may replace the toolkit's smoothed value.
  std::array<float, 2> scroll_delta{0, 0};

  // Removes every press of `key` whose modifiers match `pattern` logically
  // and tells whether there was one. Command and Control must agree with the
  // pattern (a Control press carries Command here); a Shift or Alt the
  // pattern asks for must be held; an extra Shift or Alt is ignored.
  bool consume(KeyModifiers pattern, Key key);
  // A press of the key with any modifiers; nothing is removed.
  bool pressed(Key key) const;
  bool held(Key key) const { return keys_down.contains(key); }
  bool has_event(InputEvent::Kind kind) const;
  bool widget_has_focus() const { return focused_widget.has_value(); }

  // Adds an event and keeps the set of held keys in step with it.
  void push(const InputEvent& event);
  // Drops the events of the pass that ended; held keys stay.
  void end_pass() {
    events.clear();
    scroll_delta = {0, 0};
  }
};

// The modifier set of a press as the window system reports it: on Linux and
// Windows a held Control key is also the command key.
KeyModifiers platform_modifiers(bool alt, bool ctrl, bool shift, bool super);

}  // namespace pdfdrell::ui::toolkit
