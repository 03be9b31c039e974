// What a tab keeps for the snapshot and marquee-zoom drags: the rectangle
// a finished drag left for the document view, the area of the last snapshot
// that succeeded, and the request of the snapshot area's menu.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace pdfdrell::ui::canvas {

// A finished drag: on screen (points of the window: left, top, right,
// bottom) and on its page (PDF points x0, y0, x1, y1).
struct FinishedDrag {
  std::array<float, 4> screen{0, 0, 0, 0};
  std::uint64_t page = 0;
  std::array<float, 4> page_rect{0, 0, 0, 0};
};

struct SnapshotArea {
  std::uint64_t page = 0;
  std::array<float, 4> rect{0, 0, 0, 0};
  friend bool operator==(const SnapshotArea&, const SnapshotArea&) = default;
};

// Requests of the snapshot area's menu.
inline constexpr std::uint8_t kPrintSnapshotArea = 0;
inline constexpr std::uint8_t kSaveSnapshotArea = 1;
inline constexpr std::uint8_t kNoSnapshotRequest = 2;

struct SnapshotState {
  std::optional<FinishedDrag> finished_drag;
  std::optional<SnapshotArea> last_area;
  std::uint8_t request = kNoSnapshotRequest;
};

}  // namespace pdfdrell::ui::canvas
