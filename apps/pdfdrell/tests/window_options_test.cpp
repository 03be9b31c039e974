#include "apps/pdfdrell/window_options.h"

#include <gtest/gtest.h>

#include <fstream>

#include "apps/pdfdrell/tests/capture_log.h"
#include "apps/pdfdrell/tests/temp_folder.h"

namespace pdfdrell::startup {
namespace {

namespace fs = std::filesystem;
using ui::toolkit::AdapterInfo;
using ui::toolkit::DeviceType;

TEST(RendererChoice, FromTheEnvironmentValue) {
  struct Case {
    std::optional<std::string_view> value;
    RendererChoice choice;
  };
  const Case cases[] = {
      {std::nullopt, RendererChoice::Automatic}, {"", RendererChoice::Automatic},
      {" OpenGL ", RendererChoice::OpenGl},      {"gl", RendererChoice::OpenGl},
      {"OPENGL2", RendererChoice::OpenGl},       {"opengl3", RendererChoice::Gpu},
      {"vulkan", RendererChoice::Automatic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    EXPECT_EQ(parse_renderer_choice(c.value), c.choice);
  }
}

TEST(WindowOptions, TitleSizesStorageAndRenderer) {
  const auto gpu = build_window_options(true, fs::path("/data"));
  EXPECT_EQ(gpu.title, "Quib Rado");
  EXPECT_EQ(gpu.app_id, "app.quib.rado");
  EXPECT_EQ(gpu.inner_width, 1440);
  EXPECT_EQ(gpu.inner_height, 920);
  EXPECT_EQ(gpu.min_width, 480);
  EXPECT_EQ(gpu.min_height, 520);
  EXPECT_TRUE(gpu.drag_and_drop);
  EXPECT_TRUE(gpu.icon.empty());
  EXPECT_EQ(gpu.storage_file, fs::path("/data/storage.json"));
  EXPECT_EQ(gpu.renderer, ui::toolkit::Renderer::Gpu);
  const auto gl = build_window_options(false, std::nullopt);
  EXPECT_EQ(gl.renderer, ui::toolkit::Renderer::OpenGl);
  EXPECT_FALSE(gl.storage_file);
  EXPECT_FALSE(gl.choose_adapter);
}

TEST(DisplayDevices, PairsAreListedOnceAndThePrimaryFlagSticks) {
  std::vector<DisplayDevice> list;
  add_display_device(list, {0x10de, 0x2204, false});
  add_display_device(list, {0x8086, 0x9a49, false});
  add_display_device(list, {0x10de, 0x2204, true});
  add_display_device(list, {0x10de, 0x2204, false});
  const std::vector<DisplayDevice> expected = {{0x10de, 0x2204, true}, {0x8086, 0x9a49, false}};
  EXPECT_EQ(list, expected);

  struct Case {
    const char* text;
    std::optional<std::uint32_t> value;
  };
  const Case cases[] = {{"0x10de\n", 0x10de}, {"10DE", 0x10de}, {"+ff", 0xff}, {"0x", std::nullopt},
                        {"-1", std::nullopt}, {"0x123456789", std::nullopt}, {"zz", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_hex_id(c.text), c.value);
  }
}

TEST(DisplayDevices, CardsWithAConnectedOutputFromSysfs) {
  testing::TempFolder drm;
  const auto card = [&](const std::string& name, const char* vendor, const char* device,
                        const char* boot_vga, const char* status) {
    fs::create_directories(drm / name / "device");
    if (vendor) std::ofstream(drm / name / "device" / "vendor") << vendor << "\n";
    if (device) std::ofstream(drm / name / "device" / "device") << device << "\n";
    if (boot_vga) std::ofstream(drm / name / "device" / "boot_vga") << boot_vga << "\n";
    fs::create_directories(drm / (name + "-HDMI-A-1"));
    std::ofstream(drm / (name + "-HDMI-A-1") / "status") << status << "\n";
  };
  card("card0", "0x8086", "0x9a49", "0", "connected");
  card("card1", "0x10de", "0x2204", "1", "connected");
  card("card2", "0x1002", "0x73bf", "0", "disconnected");  // drives no display
  card("card3", "0x1002", nullptr, "0", "connected");      // no device id
  const std::vector<DisplayDevice> expected = {{0x8086, 0x9a49, false}, {0x10de, 0x2204, true}};
  EXPECT_EQ(list_display_devices(drm.path()), expected);
  EXPECT_TRUE(list_display_devices(drm / "missing").empty());
}

AdapterInfo adapter(const char* name, DeviceType type, std::uint32_t vendor, std::uint32_t device,
                    bool present = true) {
  AdapterInfo a;
  a.name = name;
  a.type = type;
  a.backend = "OpenGL";
  a.vendor_id = vendor;
  a.device_id = device;
  a.can_present = present;
  return a;
}

TEST(AdapterChoice, RanksByDisplayPrimaryAndType) {
  const AdapterInfo discrete = adapter("discrete", DeviceType::DiscreteGpu, 0x10de, 0x2204);
  const AdapterInfo integrated = adapter("integrated", DeviceType::IntegratedGpu, 0x8086, 0x9a49);
  const AdapterInfo discrete2 = adapter("discrete2", DeviceType::DiscreteGpu, 0x1002, 0x73bf);
  const AdapterInfo software = adapter("llvmpipe", DeviceType::Cpu, 0, 0);
  struct Case {
    const char* name;
    std::vector<AdapterInfo> adapters;
    std::vector<DisplayDevice> displays;
    const char* chosen;
  };
  const Case cases[] = {
      {"discrete drives the primary display", {integrated, discrete},
       {{0x10de, 0x2204, true}, {0x8086, 0x9a49, false}}, "discrete"},
      {"neither drives a display", {discrete, integrated}, {{0x1234, 1, true}}, "integrated"},
      {"two discrete, no display", {discrete2, discrete}, {}, "discrete2"},
      {"one candidate", {software}, {}, "llvmpipe"},
      {"a listed discrete without any primary entry", {integrated, discrete},
       {{0x10de, 0x2204, false}, {0x1, 0x2, false}}, "discrete"},
      {"software last", {software, discrete2}, {}, "discrete2"},
      {"only presentable ones count", {adapter("hidden", DeviceType::DiscreteGpu, 0x10de, 0x2204, false), software},
       {{0x10de, 0x2204, true}}, "llvmpipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto chosen = choose_gpu_adapter(c.adapters, c.displays);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->name, c.chosen);
  }
  auto& log = testing::CaptureLog::instance();
  log.reset();
  const std::vector<AdapterInfo> none = {adapter("x", DeviceType::Other, 1, 1, false)};
  auto refused = choose_gpu_adapter(none, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "no GPU can draw to this window");
  EXPECT_TRUE(log.contains("no GPU can draw to this window; 1 were considered"));
}

}  // namespace
}  // namespace pdfdrell::startup
