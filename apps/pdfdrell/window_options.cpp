#include "apps/pdfdrell/window_options.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "apps/pdfdrell/text.h"
#include "engine/base/log.h"

namespace pdfdrell::startup {
namespace fs = std::filesystem;
using ui::toolkit::AdapterInfo;
using ui::toolkit::DeviceType;

namespace {

std::string lower_trimmed(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const auto first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  s = s.substr(first, s.find_last_not_of(kSpace) - first + 1);
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::optional<std::string> first_line(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  return line;
}

}  // namespace

RendererChoice parse_renderer_choice(std::optional<std::string_view> value) {
  if (!value) return RendererChoice::Automatic;
  const std::string choice = lower_trimmed(*value);
  if (choice == "gl" || choice == "opengl" || choice == kOpenGlRendererLibrary) {
    return RendererChoice::OpenGl;
  }
  if (choice == kGpuRendererLibrary) return RendererChoice::Gpu;
  return RendererChoice::Automatic;
}

RendererChoice read_renderer_choice() {
  const auto value = environment_text(std::string(kRendererVariable).c_str());
  return parse_renderer_choice(value ? std::optional<std::string_view>(*value) : std::nullopt);
}

void add_display_device(std::vector<DisplayDevice>& list, DisplayDevice device) {
  for (DisplayDevice& known : list) {
    if (known.vendor == device.vendor && known.device == device.device) {
      known.primary = known.primary || device.primary;
      return;
    }
  }
  list.push_back(device);
}

std::optional<std::uint32_t> parse_hex_id(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

std::vector<DisplayDevice> list_display_devices(const fs::path& drm) {
  std::vector<DisplayDevice> list;
  std::error_code ec;
  fs::directory_iterator it(drm, ec);
  if (ec) {
    log::debug("QuibRado", "display devices: " + ec.message());
    return list;
  }
  std::vector<std::string> cards;
  std::vector<std::string> connectors;
  for (int seen = 0; it != fs::directory_iterator() && seen < 4096; it.increment(ec), ++seen) {
    if (ec) {
      log::debug("QuibRado", "display devices: " + ec.message());
      break;
    }
    const std::string name = it->path().filename().string();
    if (!name.starts_with("card")) continue;
    const std::string_view rest = std::string_view(name).substr(4);
    if (!rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      cards.push_back(name);
    } else {
      connectors.push_back(name);
    }
  }
  std::sort(cards.begin(), cards.end());
  if (cards.size() > 256) cards.resize(256);
  for (const std::string& card : cards) {
    // Attached to the desktop: some output of the card has a display.
    const bool attached = std::any_of(connectors.begin(), connectors.end(), [&](const std::string& c) {
      return c.starts_with(card + "-") && first_line(drm / c / "status") == "connected";
    });
    if (!attached) continue;
    const auto vendor = first_line(drm / card / "device" / "vendor");
    const auto device = first_line(drm / card / "device" / "device");
    const auto vendor_id = vendor ? parse_hex_id(*vendor) : std::nullopt;
    const auto device_id = device ? parse_hex_id(*device) : std::nullopt;
    if (!vendor_id || !device_id) continue;
    const bool primary = first_line(drm / card / "device" / "boot_vga") == "1";
    add_display_device(list, {*vendor_id, *device_id, primary});
  }
  return list;
}

Expected<AdapterInfo, std::string> choose_gpu_adapter(std::span<const AdapterInfo> adapters,
                                                      std::span<const DisplayDevice> displays) {
  std::vector<const AdapterInfo*> candidates;
  for (const AdapterInfo& a : adapters) {
    if (a.can_present) candidates.push_back(&a);
  }
  if (candidates.empty()) {
    log::warn("QuibRado", "no GPU can draw to this window; " + std::to_string(adapters.size()) +
                              " were considered");
    return make_unexpected(std::string("no GPU can draw to this window"));
  }
  const AdapterInfo* chosen = candidates.front();
  if (candidates.size() > 1) {
    const bool has_primary =
        displays.size() < 2 ||
        std::any_of(displays.begin(), displays.end(), [](const DisplayDevice& d) { return d.primary; });
    struct Rank {
      int listed, primary, type;
      auto operator<=>(const Rank&) const = default;
    };
    const auto rank = [&](const AdapterInfo& a) {
      const auto entry = std::find_if(displays.begin(), displays.end(), [&](const DisplayDevice& d) {
        return d.vendor == a.vendor_id && d.device == a.device_id;
      });
      const bool listed = entry != displays.end();
      int type = 3;
      switch (a.type) {
        case DeviceType::IntegratedGpu: type = 1; break;
        case DeviceType::DiscreteGpu: type = listed && !has_primary ? 0 : 2; break;
        case DeviceType::Other: type = 3; break;
        case DeviceType::VirtualGpu: type = 4; break;
        case DeviceType::Cpu: type = 5; break;
      }
      return Rank{listed ? 0 : 1, listed && entry->primary ? 0 : 1, type};
    };
    Rank best = rank(*chosen);
    for (const AdapterInfo* a : candidates) {
      const Rank r = rank(*a);
      if (r < best) {  // ties keep the earlier one
        best = r;
        chosen = a;
      }
    }
  }
  log::info("QuibRado", "drawing on " + chosen->name + " (" +
                            std::string(ui::toolkit::device_type_name(chosen->type)) + ", " +
                            chosen->backend + ")");
  return *chosen;
}

ui::toolkit::WindowOptions build_window_options(bool use_gpu_renderer,
                                                const std::optional<fs::path>& data) {
  ui::toolkit::WindowOptions options;
  options.title = "Quib Rado";
  options.app_id = "app.quib.rado";
  options.inner_width = 1440;
  options.inner_height = 920;
  options.min_width = 480;
  options.min_height = 520;
  options.drag_and_drop = true;
  options.icon = {};  // the creator sets the real icon once the window exists
  if (data) options.storage_file = *data / kStorageFileName;
  options.renderer = use_gpu_renderer ? ui::toolkit::Renderer::Gpu : ui::toolkit::Renderer::OpenGl;
  if (use_gpu_renderer && !std::getenv(std::string(kPowerPreferenceVariable).c_str())) {
    auto displays = list_display_devices();
    if (!displays.empty()) {
      options.choose_adapter = [displays = std::move(displays)](std::span<const AdapterInfo> adapters) {
        return choose_gpu_adapter(adapters, displays);
      };
    }
  }
  return options;
}

}  // namespace pdfdrell::startup
