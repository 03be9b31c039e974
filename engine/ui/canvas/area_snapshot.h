// The snapshot and marquee-zoom tools end with a rectangle dragged over a
// page. A snapshot renders the area afresh (at least 300 pixels per inch),
// puts it on the clipboard and remembers it, so that the snapshot area's
// menu can print it or save it as a PNG image; a marquee zooms to it.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/render/geometry.h"
#include "engine/render/request.h"
#include "engine/ui/canvas/snapshot_state.h"

namespace pdfdrell::engine {
class Session;
}
namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

inline constexpr std::uint8_t kMarqueeZoomTool = 15;
inline constexpr std::uint8_t kSnapshotTool = 16;

// A rectangle of the page view: units of the page at zoom 1 after its own
// rotation, measured from its top-left corner.
struct AreaRect {
  float left = 0, top = 0, right = 0, bottom = 0;
  float width() const { return right - left; }
  float height() const { return bottom - top; }
};

// An area's pixels: premultiplied RGBA, red in the lowest byte, rows from
// the top.
struct AreaImage {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

inline constexpr std::string_view kNoDocument = "no document";
inline constexpr std::string_view kAreaTooLarge = "the area is too large at this zoom";
inline constexpr double kMaxAreaPixels = 64000000;
// How long a render on the UI thread may run, as long as a render worker's page.
inline constexpr std::chrono::seconds kAreaRenderTimeLimit{20};

// Pixels per page-view unit: at least 300 per inch, the screen's own
// resolution when that is finer (`pixels_per_point` 2 when unknown), and
// the longer side at most 4095 pixels.
float area_render_scale(const AreaRect& area, float zoom, std::optional<float> pixels_per_point);
// The pixel tile of the area at that scale, widened outwards to whole
// pixels; the error past 64,000,000 pixels.
Expected<render::TileRect, std::string> area_pixel_tile(const AreaRect& area, float scale);

// The page rectangle (PDF points x0, y0, x1, y1) as an area of the page view.
AreaRect page_rect_to_area(const render::PageInfo& page, const std::array<float, 4>& rect);

// Renders the area of a page synchronously on the calling thread from the
// session's bytes and password, cut short past `time_limit`.
Expected<AreaImage, std::string> render_page_area(
    const engine::Session* session, float zoom, std::optional<float> pixels_per_point,
    std::uint64_t page, const AreaRect& area,
    std::chrono::steady_clock::duration time_limit = kAreaRenderTimeLimit);

// The PNG file (straight alpha) of premultiplied pixels.
Expected<ByteVector, std::string> pixmap_to_png(std::uint32_t width, std::uint32_t height,
                                                std::span<const std::uint32_t> pixels);

// The image name proposed for a document: trailing ".pdf" removed, then
// trailing ".PDF", then " area.png".
std::string snapshot_image_name(std::string_view document_name);

// The print dialog's area (left, top, right, bottom in points from the
// page's top-left corner) of a snapshot rectangle on a page `page_height`
// points high.
std::array<double, 4> print_area_of(const std::array<float, 4>& rect, double page_height);

// The last snapshot's pixels and what they show.
struct SnapshotPixels {
  std::uint64_t document = 0;
  std::uint64_t page = 0;
  std::array<float, 4> rect{0, 0, 0, 0};
  AreaImage image;
};

// What the snapshot flow needs of the application.
class SnapshotHost {
 public:
  virtual ~SnapshotHost() = default;
  // False after showing why copying is refused.
  virtual bool check_copy_allowed(std::uint64_t document_id) = 0;
  // The snapshot of the area put on the clipboard and kept as the last
  // snapshot pixels: its size, or an error text.
  virtual Expected<std::array<std::uint32_t, 2>, std::string> copy_area_snapshot(
      const panes::DocTab& tab, std::uint64_t page, const std::array<float, 4>& rect) = 0;
  virtual Expected<AreaImage, std::string> render_area(const panes::DocTab& tab, std::uint64_t page,
                                                       const std::array<float, 4>& rect) = 0;
  virtual const SnapshotPixels* last_snapshot_pixels() const = 0;
  // The status notice: the English text, translated and then filled with
  // the values of its {placeholders}.
  virtual void show_notice(std::string_view english,
                           std::vector<std::pair<std::string, std::string>> values = {}) = 0;
  // Opens the print dialog for the active document; whether it is now the
  // open dialog, with the print area set to the page and rectangle.
  virtual bool open_print_dialog_with_area(std::uint64_t page, const std::array<double, 4>& area) = 0;
  // The session of the tab's document, when open.
  virtual const engine::Session* session_of(const panes::DocTab& tab) const = 0;
  virtual std::optional<std::string> preset_output_path() const = 0;
  // Writes the bytes and reports "Exported to {path}" or the failure.
  virtual void save_bytes(const std::string& path, ByteVector bytes) = 0;
  // A save dialog (English title, translated by the host; proposed name;
  // one "PNG" filter of "png"); the bytes are written to the chosen path.
  // Only one file dialog at a time: the host queues the others.
  virtual void save_dialog(std::string title, std::string proposed_name, ByteVector bytes) = 0;
};

// The finished drag of the frame, taken from the tab, with the canvas tool
// of this moment.
void handle_finished_drag(panes::DocTab& tab, std::uint8_t tool, SnapshotHost* host);
// The last snapshot area of every tab is forgotten once the snapshot tool
// is no longer the one that stays active.
void forget_snapshot_areas(std::span<panes::DocTab> tabs, std::uint8_t tool_after_frame);
// The request of the snapshot area's menu, taken from the tab.
void handle_snapshot_area_request(panes::DocTab& tab, SnapshotHost& host);

// The session-backed snapshot (the clipboard part left to `put`): renders,
// keeps the pixels and answers the size.
struct SnapshotOutcome {
  std::array<std::uint32_t, 2> size{0, 0};
  SnapshotPixels pixels;
};
Expected<SnapshotOutcome, std::string> snapshot_area(const engine::Session* session,
                                                     const panes::DocTab& tab, float pixels_per_point,
                                                     std::uint64_t page,
                                                     const std::array<float, 4>& rect);

}  // namespace pdfdrell::ui::canvas
