// What the application sees of its window each pass: repaint requests (from
// any thread), window commands, and the window's current state.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ui/toolkit/textures.h"
#include "engine/ui/toolkit/type_data.h"
#include "engine/ui/toolkit/plugins.h"
#include "engine/ui/toolkit/input.h"

namespace pdfdrell::ui::toolkit {

// Wakes the event loop from any thread. Once the window is gone a request
// does nothing, so a worker or a second-launch listener that outlives the
// window never touches it.
class RepaintSignal {
 public:
  using Poster = std::function<void()>;

  explicit RepaintSignal(Poster poster = {}) : poster_(std::move(poster)) {}
  void request();
  // Asks for a pass once `delay` has passed.
  void request_after(std::chrono::steady_clock::duration delay);
  // Called by the shell before the window system goes away.
  void close();
  bool closed() const;

  // The loop's side: the earliest pending deadline, and clearing it once due.
  std::optional<std::chrono::steady_clock::time_point> deadline() const;
  bool take_if_due(std::chrono::steady_clock::time_point now);

 private:
  mutable std::mutex mutex_;  // guards every member below
  Poster poster_;
  bool closed_ = false;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};

struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4, straight alpha
  bool empty() const { return width <= 0 || height <= 0; }
};

// The window edges and corners a resize starts from, in the order of the
// window system's resize request.
enum class ResizeEdge : std::uint8_t { North, South, East, West, NorthEast, SouthEast, NorthWest, SouthWest };

// Pointer shapes the application may ask for in a pass.
enum class PointerShape : std::uint8_t {
  Default, ResizeNorth, ResizeSouth, ResizeEast, ResizeWest, ResizeNorthEast, ResizeSouthEast,
  ResizeNorthWest, ResizeSouthWest, Hidden, Grab, Move, Text
};

struct ViewportCommand {
  enum class Kind {
    Title,
    Focus,
    Restore,       // leave the minimised state
    Close,
    CancelClose,
    InnerSize,
    Position,
    Decorations,
    Fullscreen,
    RequestAttention,
    Icon,  // the images in `icons`, of several sizes
    CopyText,  // `text` to the system clipboard, at the end of the pass
    BeginResize,  // the system resizes the window from the edge in `x` (a ResizeEdge)
  };
  Kind kind = Kind::Focus;
  std::string text;
  float x = 0, y = 0;
  bool flag = false;
  std::vector<IconImage> icons;
};

// A picture of the window as a pass drew it: rows from the top, RGBA bytes.
struct Screenshot {
  std::uint32_t width = 0, height = 0;  // pixels
  std::vector<std::uint8_t> rgba;
};

struct WindowInfo {
  float x = 0, y = 0, width = 0, height = 0;  // inner rectangle, points
  float pixels_per_point = 1;
  bool minimized = false;
  bool maximized = false;
  bool focused = false;
  bool close_requested = false;
  bool fullscreen = false;
  std::optional<std::array<float, 2>> monitor_size;  // the primary monitor, when known
  std::optional<std::array<float, 4>> outer_rect;    // x, y, width, height with decorations
};

class Context {
 public:
  Context();

  void request_repaint() { repaint_->request(); }
  void request_repaint_after(std::chrono::steady_clock::duration delay) {
    repaint_->request_after(delay);
  }
  // A handle for other threads; it stays safe to use after the window closes.
  std::shared_ptr<RepaintSignal> repaint_signal() const { return repaint_; }

  void send(ViewportCommand command) { commands_.push_back(std::move(command)); }
  std::vector<ViewportCommand> take_commands() { return std::exchange(commands_, {}); }
  bool has_command(ViewportCommand::Kind kind) const {
    for (const ViewportCommand& c : commands_) {
      if (c.kind == kind) return true;
    }
    return false;
  }
  // Puts the text on the system clipboard once the pass ends.
  void copy_text(std::string text) {
    ViewportCommand command;
    command.kind = ViewportCommand::Kind::CopyText;
    command.text = std::move(text);
    send(std::move(command));
  }
  // The text on the system clipboard now; none without a window or text.
  std::optional<std::string> read_clipboard_text() const {
    return clipboard_reader_ ? clipboard_reader_() : std::nullopt;
  }
  void set_clipboard_reader(std::function<std::optional<std::string>()> reader) {
    clipboard_reader_ = std::move(reader);
  }

  // Asks for a picture of the window as the next drawn pass shows it.
  void request_screenshot() { screenshot_wanted_ = true; }
  std::optional<Screenshot> take_screenshot() { return std::exchange(screenshot_, std::nullopt); }
  bool screenshot_wanted() const { return screenshot_wanted_; }
  void deliver_screenshot(Screenshot shot) {
    screenshot_ = std::move(shot);
    screenshot_wanted_ = false;
  }

  const WindowInfo& window() const { return window_; }
  std::uint64_t pass_number() const { return pass_number_; }
  std::vector<std::string> take_dropped_files() { return std::exchange(dropped_files_, {}); }
  // The pointer shape of this pass; the shell applies it after the pass.
  void set_cursor(PointerShape shape) { cursor_ = shape; }
  PointerShape take_cursor() { return std::exchange(cursor_, PointerShape::Default); }
  PointerShape cursor() const { return cursor_; }
  // Where the pointer was when files were last dropped, in points.
  std::optional<std::array<float, 2>> drop_point() const { return drop_point_; }
  void set_drop_point(std::optional<std::array<float, 2>> point) { drop_point_ = point; }
  // Per-type and keyed data of the window, shared by the copies of this context.
  TypeData& data() const { return *data_; }

  // Texture upload and release; absent until the shell (or a test) sets one.
  const std::shared_ptr<TextureUploader>& textures() const { return textures_; }
  void set_textures(std::shared_ptr<TextureUploader> uploader) { textures_ = std::move(uploader); }
  // Nothing without an uploader or when it refuses the image.
  std::optional<Texture> load_texture(std::string name, std::uint32_t width, std::uint32_t height,
                                      std::span<const std::uint32_t> pixels) {
    return toolkit::load_texture(textures_, std::move(name), width, height, pixels);
  }
  // The largest texture side; 0 without an uploader.
  std::uint32_t max_texture_side() const { return textures_ ? textures_->max_texture_side() : 0; }
  // The keyboard input of this pass; readers may consume what they act on.
  FrameInput& input() { return input_; }
  const FrameInput& input() const { return input_; }

  // The plugins of the window, and the shell's calls of their hooks.
  PluginSet& plugins() const { return *plugins_; }
  void run_input_hooks();
  void run_begin_pass_hooks();
  void run_end_pass_hooks(const PassOutput& output);

  // The shell's side.
  void set_repaint_signal(std::shared_ptr<RepaintSignal> signal) { repaint_ = std::move(signal); }
  void set_window(const WindowInfo& info) { window_ = info; }
  void set_pass_number(std::uint64_t n) { pass_number_ = n; }
  void add_dropped_file(std::string path) { dropped_files_.push_back(std::move(path)); }

 private:
  std::shared_ptr<RepaintSignal> repaint_;
  std::vector<ViewportCommand> commands_;
  bool screenshot_wanted_ = false;
  std::optional<Screenshot> screenshot_;
  std::vector<std::string> dropped_files_;
  std::optional<std::array<float, 2>> drop_point_;
  PointerShape cursor_ = PointerShape::Default;
  std::shared_ptr<TextureUploader> textures_;
  FrameInput input_;
  WindowInfo window_;
  std::uint64_t pass_number_ = 0;
  std::shared_ptr<TypeData> data_ = std::make_shared<TypeData>();
  std::function<std::optional<std::string>()> clipboard_reader_;
  std::shared_ptr<PluginSet> plugins_ = std::make_shared<PluginSet>();
};

template <class T>
std::shared_ptr<T> install_plugin(Context& context, std::shared_ptr<T> plugin) {
  if (context.plugins().add(plugin)) plugin->setup(context);
  return context.plugins().find<T>();
}

}  // namespace pdfdrell::ui::toolkit
