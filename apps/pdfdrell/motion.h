// Whether the desktop asks applications to show animations. The frame asks
// every few seconds; the answer comes from a replaceable reader so that tests
// and other desktops can supply their own.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/base/expected.h"

namespace pdfdrell::startup {

enum class MotionAnswer { ReduceMotion, ShowMotion, NoAnswer };

// Reads the desktop's setting: true when animations are enabled.
using AnimationSettingReader = std::function<Expected<bool, std::string>()>;

// GTK's "gtk-enable-animations" in $XDG_CONFIG_HOME/gtk-3.0/settings.ini (or
// ~/.config); a missing file or key is an error.
Expected<bool, std::string> read_gtk_animation_setting();
Expected<bool, std::string> read_gtk_animation_setting_from(const std::filesystem::path& file);

class MotionProbe {
 public:
  explicit MotionProbe(AnimationSettingReader reader = read_gtk_animation_setting)
      : reader_(std::move(reader)) {}

  // The answer, remembered when there is one; logs a change at info level
  // and a failure at debug level (target "QuibRado::motion").
  MotionAnswer probe_system_motion();
  std::optional<bool> remembered_reduce_motion() const { return remembered_; }

 private:
  AnimationSettingReader reader_;
  std::optional<bool> remembered_;  // reduce motion; empty until known
};

}  // namespace pdfdrell::startup
