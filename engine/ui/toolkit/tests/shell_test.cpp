#include "engine/ui/toolkit/shell.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ui/toolkit/frame.h"
#include "engine/ui/toolkit/tests/xvfb_server.h"

// Last: Xlib's macros (None, Bool, Status) clash with other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace pdfdrell::ui::toolkit {
namespace {

namespace fs = std::filesystem;

unsigned long g_icon_items = 0;

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb_.start());
  }
  testing::XvfbServer xvfb_;
};

// Records what the shell did with it, and reads its own window from X.
class ProbeApp : public App {
 public:
  explicit ProbeApp(unsigned long window) : window_(window) {}
  void logic(Context& context) override {
    if (context.pass_number() == 2) {
      context.send({ViewportCommand::Kind::Title, "Renamed", 0, 0, false, {}});
      IconImage icon;
      icon.width = icon.height = 16;
      icon.rgba.assign(16 * 16 * 4, 200);
      context.send({ViewportCommand::Kind::Icon, {}, 0, 0, false, {icon}});
    }
  }
  void ui(Context& context) override {
    ++passes;
    const std::string lines[] = {"hello"};
    draw_centered_lines(lines);
    if (context.pass_number() == 4) {
      Display* display = XOpenDisplay(nullptr);
      if (display != nullptr) {
        char* name = nullptr;
        if (XFetchName(display, window_, &name) != 0 && name != nullptr) {
          title_seen = name;
          XFree(name);
        }
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window_, XInternAtom(display, "_NET_WM_ICON", False), 0,
                               1 << 16, False, AnyPropertyType, &type, &format, &items, &after,
                               &data) == Success) {
          icon_items_seen = items;
          if (data != nullptr) XFree(data);
        }
        XCloseDisplay(display);
      }
      context.send({ViewportCommand::Kind::Close, {}, 0, 0, false, {}});
    }
  }
  void save(Storage& storage) override { storage.set("window", "saved"); }
  void on_exit() override { exited = true; }

  int passes = 0;
  std::string title_seen;
  unsigned long icon_items_seen = 0;
  bool exited = false;

 private:
  unsigned long window_;
};

TEST_F(ShellTest, BothRenderersOpenAWindowRunPassesAndSaveAtClose) {
  for (const Renderer renderer : {Renderer::Gpu, Renderer::OpenGl}) {
    SCOPED_TRACE(renderer_name(renderer));
    const fs::path storage_file =
        fs::temp_directory_path() / ("shell-test-" + std::to_string(::getpid())) / "storage.json";
    fs::remove_all(storage_file.parent_path());

    WindowOptions options;
    options.title = "Quib Rado";
    options.app_id = "app.quib.rado";
    options.inner_width = 640;
    options.inner_height = 480;
    options.min_width = 480;
    options.min_height = 520;
    options.renderer = renderer;
    options.storage_file = storage_file;
    options.max_passes = 50;
    std::vector<std::string> chooser_saw;
    options.choose_adapter = [&](std::span<const AdapterInfo> adapters)
        -> Expected<AdapterInfo, std::string> {
      for (const auto& a : adapters) chooser_saw.push_back(a.name);
      return adapters.front();
    };

    ProbeApp* probe = nullptr;
    RendererInfo seen_renderer;
    bool had_storage = false;
    float scale = 0;
    auto result = run_native("Quib Rado", options, [&](CreationContext& creation)
                                 -> Expected<std::unique_ptr<App>, std::string> {
      seen_renderer = creation.renderer;
      had_storage = creation.storage != nullptr;
      scale = creation.scale;
      EXPECT_TRUE(creation.native_window.has_value());
      auto app = std::make_unique<ProbeApp>(creation.native_window.value_or(0));
      probe = app.get();
      return std::unique_ptr<App>(std::move(app));
    });
    ASSERT_TRUE(result) << result.error().debug_description();
    EXPECT_TRUE(had_storage);
    EXPECT_GT(scale, 0);
    EXPECT_EQ(seen_renderer.renderer, renderer);
    EXPECT_FALSE(seen_renderer.gl_version.empty());
    EXPECT_GE(seen_renderer.max_texture_side, 2048);
    if (renderer == Renderer::Gpu) {
      ASSERT_TRUE(seen_renderer.adapter);
      EXPECT_EQ(chooser_saw.size(), 1u);
      EXPECT_EQ(seen_renderer.gl_version.substr(0, 1) >= "3", true) << seen_renderer.gl_version;
    } else {
      EXPECT_FALSE(seen_renderer.adapter);
      EXPECT_TRUE(chooser_saw.empty());
    }
    EXPECT_EQ(Storage::load(storage_file).get("window"), "saved");
    fs::remove_all(storage_file.parent_path());
    (void)probe;  // destroyed with the window
  }
}

// The title change and the close request travel through window commands.
TEST_F(ShellTest, WindowCommandsReachTheWindow) {
  WindowOptions options;
  options.title = "Quib Rado";
  options.inner_width = 320;
  options.inner_height = 240;
  options.max_passes = 100;
  std::string title;
  int passes = 0;
  bool exited = false;
  class Recorder : public ProbeApp {
   public:
    Recorder(unsigned long w, std::string* t, int* p, bool* e)
        : ProbeApp(w), t_(t), p_(p), e_(e) {}
    ~Recorder() override {
      *t_ = title_seen;
      g_icon_items = icon_items_seen;
      *p_ = passes;
      *e_ = exited;
    }

   private:
    std::string* t_;
    int* p_;
    bool* e_;
  };
  auto result = run_native("Quib Rado", options, [&](CreationContext& creation)
                               -> Expected<std::unique_ptr<App>, std::string> {
    return std::unique_ptr<App>(
        std::make_unique<Recorder>(creation.native_window.value_or(0), &title, &passes, &exited));
  });
  ASSERT_TRUE(result) << result.error().debug_description();
  EXPECT_EQ(title, "Renamed");
  EXPECT_EQ(g_icon_items, 2u + 16u * 16u) << "width, height and the pixels";
  EXPECT_EQ(passes, 4) << "the close command ends the loop after its pass";
  EXPECT_TRUE(exited);
}

TEST_F(ShellTest, ACreatorErrorAndAChooserErrorAreTheShellsErrors) {
  WindowOptions options;
  options.inner_width = 200;
  options.inner_height = 200;
  auto refused = run_native("Quib Rado", options,
                            [](CreationContext&) -> Expected<std::unique_ptr<App>, std::string> {
                              return make_unexpected(std::string("not today"));
                            });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, ShellError::Kind::Creator);
  EXPECT_EQ(refused.error().text, "not today");

  options.choose_adapter = [](std::span<const AdapterInfo>) -> Expected<AdapterInfo, std::string> {
    return make_unexpected(std::string("no GPU can draw to this window"));
  };
  bool created = false;
  auto no_gpu = run_native("Quib Rado", options,
                           [&](CreationContext&) -> Expected<std::unique_ptr<App>, std::string> {
                             created = true;
                             return make_unexpected(std::string("unreached"));
                           });
  ASSERT_FALSE(no_gpu);
  EXPECT_EQ(no_gpu.error().kind, ShellError::Kind::GpuRendererStart);
  EXPECT_EQ(no_gpu.error().text, "no GPU can draw to this window");
  EXPECT_FALSE(created);
}

TEST(ShellWithoutDisplay, NoDisplayIsAWindowSystemError) {
  const char* old = std::getenv("DISPLAY");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("DISPLAY", ":9999", 1);
  WindowOptions options;
  auto result = run_native("Quib Rado", options,
                           [](CreationContext&) -> Expected<std::unique_ptr<App>, std::string> {
                             return make_unexpected(std::string("unreached"));
                           });
  if (old != nullptr) {
    ::setenv("DISPLAY", saved.c_str(), 1);
  } else {
    ::unsetenv("DISPLAY");
  }
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, ShellError::Kind::WindowSystem);
  EXPECT_FALSE(result.error().text.empty());
}

}  // namespace
}  // namespace pdfdrell::ui::toolkit
