// How the window is drawn and the options it opens with. The "GPU renderer"
// is Dear ImGui's OpenGL 3 renderer on a 3.3 core context; the fallback is its
// OpenGL 2 renderer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/expected.h"
#include "engine/ui/toolkit/shell.h"

namespace pdfdrell::startup {

inline constexpr std::string_view kRendererVariable = "PDFDRELL_RENDERER";
// The names PDFDRELL_RENDERER may give the two renderer libraries.
inline constexpr std::string_view kGpuRendererLibrary = "opengl3";
inline constexpr std::string_view kOpenGlRendererLibrary = "opengl2";
// Mesa's GPU selection; when set, its choice stands and ours is not installed.
inline constexpr std::string_view kPowerPreferenceVariable = "DRI_PRIME";
inline constexpr std::string_view kStorageFileName = "storage.json";

enum class RendererChoice { Automatic, Gpu, OpenGl };

RendererChoice parse_renderer_choice(std::optional<std::string_view> value);
RendererChoice read_renderer_choice();

struct DisplayDevice {
  std::uint32_t vendor = 0;
  std::uint32_t device = 0;
  bool primary = false;
  friend bool operator==(const DisplayDevice&, const DisplayDevice&) = default;
};

// Each (vendor, device) pair once; a primary duplicate marks the entry.
void add_display_device(std::vector<DisplayDevice>& list, DisplayDevice device);
// "0x10de" and the like: hexadecimal, an optional "0x" and "+", 32 bits.
std::optional<std::uint32_t> parse_hex_id(std::string_view text);
// The cards under /sys/class/drm with a connected output, in name order.
std::vector<DisplayDevice> list_display_devices(
    const std::filesystem::path& drm = "/sys/class/drm");

// Picks the adapter to draw with; see the ranking in the .cpp.
Expected<ui::toolkit::AdapterInfo, std::string> choose_gpu_adapter(
    std::span<const ui::toolkit::AdapterInfo> adapters, std::span<const DisplayDevice> displays);

ui::toolkit::WindowOptions build_window_options(bool use_gpu_renderer,
                                                const std::optional<std::filesystem::path>& data);

}  // namespace pdfdrell::startup
