// Passes of the GUI toolkit without a window or GPU, for tests and
// benchmarks of code that draws: the draw lists are built and thrown away.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "engine/ui/toolkit/input.h"

namespace pdfdrell::ui::toolkit {

class HeadlessPasses {
 public:
  HeadlessPasses(float width, float height, float pixels_per_point = 1);
  ~HeadlessPasses();
  HeadlessPasses(const HeadlessPasses&) = delete;
  HeadlessPasses& operator=(const HeadlessPasses&) = delete;

  // Input for the next pass.
  void set_pointer(std::optional<std::array<float, 2>> position, bool primary_down = false);
  void set_wheel(float dx, float dy, bool ctrl = false);
  // Buttons 0 primary, 1 secondary, 2 middle.
  void set_button(int button, bool down);

  // Typed characters for the next pass, and keys held or let go (with the
  // modifiers held at the same time).
  void type_text(std::string_view utf8);
  void set_key(Key key, bool down);
  void set_modifiers(bool ctrl, bool shift, bool alt);

  void begin(float frame_time = 1.0f / 60);
  // Ends the pass; the number of vertices it drew.
  int end();

 private:
  void* context_;
};

}  // namespace pdfdrell::ui::toolkit
