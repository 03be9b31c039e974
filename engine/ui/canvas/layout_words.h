// Page layouts named by words, as the command line ("--layout continuous"),
// the control channel and the saved view of a file give them.
#pragma once

#include <optional>
#include <string_view>

namespace pdfdrell::ui::canvas {

struct LayoutWord {
  bool two_pages = false;   // two pages side by side
  bool continuous = false;  // continuous scrolling
  friend bool operator==(const LayoutWord&, const LayoutWord&) = default;
};

inline constexpr std::string_view kLayoutRefusal = "layout must be single, continuous, two-up or two-page";
inline constexpr std::string_view kDefaultLayoutRefusal =
    "default-layout must be single, continuous, two-up or two-page";

// "single", "continuous", "two-up", "two-page" or "two-up-single", with
// white space around and ASCII letters in any case; none for anything else.
std::optional<LayoutWord> parse_page_layout(std::string_view text);

}  // namespace pdfdrell::ui::canvas
