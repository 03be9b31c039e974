// The application's side of the window shell: the slots the shell calls each
// pass, and what the shell hands the application creator.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/base/expected.h"
#include "engine/ui/toolkit/context.h"
#include "engine/ui/toolkit/storage.h"

namespace pdfdrell::ui::toolkit {

enum class Renderer {
  Gpu,     // OpenGL 3.3 core, Dear ImGui's OpenGL 3 renderer
  OpenGl,  // OpenGL 2.1, the fallback
};

enum class DeviceType { Other, IntegratedGpu, DiscreteGpu, VirtualGpu, Cpu };
std::string_view device_type_name(DeviceType type);

// One graphics adapter as the GPU renderer sees it.
struct AdapterInfo {
  std::string name;
  DeviceType type = DeviceType::Other;
  std::string backend;  // "OpenGL"
  std::uint32_t vendor_id = 0;
  std::uint32_t device_id = 0;
  bool can_present = true;
};

struct RendererInfo {
  Renderer renderer = Renderer::Gpu;
  std::string gl_renderer;  // GL_RENDERER
  std::string gl_version;   // GL_VERSION
  std::optional<AdapterInfo> adapter;  // GPU renderer only
  int max_texture_side = 0;
};

// What the application sees of its input for one pass. The shell fills it
// from the window system; the raw-input hook may change it.
struct RawInput {
  std::vector<std::string> dropped_files;
  bool focused = false;
  // Pointer input that replaces the window system's for this pass and the
  // ones after it (a script driving the window, a test): the position in
  // points, and buttons 0 primary, 1 secondary, 2 middle, 3 and 4 extra.
  std::optional<std::array<float, 2>> pointer_position;
  std::array<std::optional<bool>, 5> pointer_buttons{};
  // Modifier keys held from this pass on, in the same way.
  std::optional<KeyModifiers> modifiers;
};

class App {
 public:
  virtual ~App() = default;
  virtual void raw_input_hook(Context&, RawInput&) {}
  virtual void logic(Context&) {}
  virtual void ui(Context& context) = 0;
  // Every 30 seconds and when the window closes.
  virtual void save(Storage&) {}
  virtual void on_exit() {}
  virtual std::array<float, 4> clear_color() const { return {0.96f, 0.96f, 0.97f, 1.0f}; }
};

struct CreationContext {
  Context& context;
  Storage* storage = nullptr;                    // absent without a storage file
  std::optional<unsigned long> native_window;    // the X11 window id
  float scale = 1;                               // pixels per point of the window's screen
  RendererInfo renderer;
};

using AppCreator =
    std::function<Expected<std::unique_ptr<App>, std::string>(CreationContext& creation)>;

}  // namespace pdfdrell::ui::toolkit
