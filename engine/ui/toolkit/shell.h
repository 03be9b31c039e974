// The window shell: one native window with an OpenGL context, Dear ImGui, and
// the event loop that runs the application's slots until the window closes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/expected.h"
#include "engine/ui/toolkit/app.h"

namespace pdfdrell::ui::toolkit {

using AdapterChooser =
    std::function<Expected<AdapterInfo, std::string>(std::span<const AdapterInfo> adapters)>;

struct WindowOptions {
  std::string title;
  std::string app_id;  // the X11 class of the window
  float inner_width = 800, inner_height = 600;  // points
  float min_width = 0, min_height = 0;
  bool drag_and_drop = true;
  IconImage icon;
  std::optional<std::filesystem::path> storage_file;
  Renderer renderer = Renderer::Gpu;
  std::optional<AdapterChooser> choose_adapter;  // GPU renderer only
  // Tests stop the loop after this many passes.
  std::optional<std::uint64_t> max_passes;
};

struct ShellError {
  enum class Kind {
    WindowSystem,      // no display, or GLFW would not start
    GpuRendererStart,  // the OpenGL 3.3 core context or its renderer did not start
    RendererStart,     // the OpenGL 2 fallback did not start
    Creator,           // the application creator refused
  };
  Kind kind = Kind::WindowSystem;
  std::string text;

  // "{kind}: {text}" for the final "Error: " line.
  std::string debug_description() const;
};

// Runs the window on the calling thread until it closes.
Expected<void, ShellError> run_native(std::string_view app_name, WindowOptions options,
                                      AppCreator creator);

// The OpenGL renderer's description, "OpenGL 2.1 renderer" style, for logs.
std::string_view renderer_name(Renderer renderer);

}  // namespace pdfdrell::ui::toolkit
