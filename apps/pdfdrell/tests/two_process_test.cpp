// The real program, started as separate processes under a private Xvfb: the
// usage text, the hand-over from a second launch, a second window, and the
// OpenGL fallback. Results are read from outside: exit codes, X windows, the
// log files.
#include <fcntl.h>
#include <gtest/gtest.h>

#include "engine/ui/app/tests/pdf_fixture.h"
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "apps/pdfdrell/command_line.h"
#include "apps/pdfdrell/tests/temp_folder.h"
#include "engine/ui/toolkit/tests/xvfb_server.h"

// Last: Xlib's macros clash with other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace pdfdrell::startup {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

// The top-level windows titled "Quib Rado" on the display.
std::vector<Window> program_windows(const std::string& display_name) {
  std::vector<Window> found;
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return found;
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count; ++i) {
      char* name = nullptr;
      if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
        if (std::string_view(name) == "Quib Rado") found.push_back(children[i]);
        XFree(name);
      }
    }
    if (children != nullptr) XFree(children);
  }
  XCloseDisplay(display);
  return found;
}

// Asks a window to close the way a window manager would.
void close_window(const std::string& display_name, Window window) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
}

// One X property of a window, read as the window manager would.
struct WindowProperty {
  Atom type = None;
  int format = 0;
  std::vector<unsigned char> bytes;  // 8-bit items as they are; 32-bit items as longs
  unsigned long items = 0;
};

std::optional<WindowProperty> window_property(const std::string& display_name, Window window,
                                              const char* name) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return std::nullopt;
  std::optional<WindowProperty> found;
  Atom actual = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom atom = XInternAtom(display, name, False);
  if (XGetWindowProperty(display, window, atom, 0, 1 << 20, False, AnyPropertyType, &actual, &format,
                         &items, &after, &data) == Success &&
      actual != None) {
    WindowProperty p;
    p.type = actual;
    p.format = format;
    p.items = items;
    const std::size_t unit = format == 8 ? 1 : format == 16 ? sizeof(short) : sizeof(long);
    if (data != nullptr) p.bytes.assign(data, data + items * unit);
    found = std::move(p);
  }
  if (data != nullptr) XFree(data);
  XCloseDisplay(display);
  return found;
}

// What the window shows, taken from the X server (no compositor under Xvfb,
// so a mapped, uncovered window's pixels are its last frame).
struct Screenshot {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB
  // Pixels that differ from the top-left corner, which is background.
  std::size_t ink() const {
    std::size_t count = 0;
    for (std::uint32_t p : pixels) count += p != pixels.front() ? 1 : 0;
    return count;
  }
  // The rows that hold ink.
  int inked_rows() const {
    int rows = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (pixels[static_cast<std::size_t>(y) * width + x] != pixels.front()) {
          ++rows;
          break;
        }
      }
    }
    return rows;
  }
};

// Errors of a request (a window gone meanwhile) must not end the test process.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

std::optional<Screenshot> screenshot(const std::string& display_name, Window window) {
  XSetErrorHandler(&ignore_x_error);
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return std::nullopt;
  std::optional<Screenshot> shot;
  XWindowAttributes attributes{};
  Window child = 0;
  int x = 0, y = 0;
  // A GL window's own visual may refuse GetImage; the root window's pixels
  // under it are the same without a compositor.
  const Window root = DefaultRootWindow(display);
  if (XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable &&
      attributes.width > 0 && attributes.height > 0 &&
      XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child) != 0) {
    // Only the part on the screen can be read; the window may be larger.
    x = std::max(x, 0);
    y = std::max(y, 0);
    const int width = std::min(attributes.width, DisplayWidth(display, DefaultScreen(display)) - x);
    const int height = std::min(attributes.height, DisplayHeight(display, DefaultScreen(display)) - y);
    XImage* image = width > 0 && height > 0
                        ? XGetImage(display, root, x, y, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height), AllPlanes, ZPixmap)
                        : nullptr;
    if (image != nullptr) {
      Screenshot s;
      s.width = width;
      s.height = height;
      s.pixels.reserve(static_cast<std::size_t>(s.width) * s.height);
      for (int row = 0; row < s.height; ++row) {
        for (int col = 0; col < s.width; ++col) {
          s.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, col, row) & 0xffffff));
        }
      }
      XDestroyImage(image);
      shot = std::move(s);
    }
  }
  XCloseDisplay(display);
  return shot;
}

class TwoProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ui::toolkit::testing::XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb_.start());
    env_["HOME"] = (dir_ / "home").string();
    env_["XDG_DATA_HOME"] = (dir_ / "data").string();
    env_["XDG_RUNTIME_DIR"] = (dir_ / "run").string();
    env_["DISPLAY"] = xvfb_.display();
    env_["PATH"] = "/usr/bin:/bin";
    fs::create_directories(dir_ / "home");
    fs::create_directories(dir_ / "run");
    ::chmod((dir_ / "run").c_str(), 0700);
  }
  void TearDown() override {
    for (pid_t pid : running_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  pid_t start(std::vector<std::string> args, const std::string& output,
              std::map<std::string, std::string> extra = {}) {
    args.insert(args.begin(), PDFDRELL_PROGRAM);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::map<std::string, std::string> env = env_;
    for (auto& [k, v] : extra) env[k] = v;
    std::vector<std::string> env_text;
    for (auto& [k, v] : env) env_text.push_back(k + "=" + v);
    // The sanitizers' own settings pass through to the program.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
      if (const char* v = std::getenv(name)) env_text.push_back(std::string(name) + "=" + v);
    }
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (dir_ / (output + ".out")).string();
    const std::string err = (dir_ / (output + ".err")).string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    running_.push_back(pid);
    return pid;
  }

  // The exit status, or -1 when the process did not end in time.
  int wait_exit(pid_t pid, std::chrono::milliseconds limit = 30s) {
    int status = 0;
    const bool ended = wait_until([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, limit);
    if (!ended) return -1;
    std::erase(running_, pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // Closes every program window until the process ends; a window that was
  // still being replaced (the renderer fallback) may miss the first request.
  int close_windows_and_wait(pid_t pid) {
    int status = 0;
    const bool ended = wait_until([&] {
      for (Window w : program_windows(xvfb_.display())) close_window(xvfb_.display(), w);
      return wait_until([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 500ms);
    }, 30s);
    if (!ended) return -1;
    std::erase(running_, pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string output(const std::string& name, const char* stream) const {
    return read_text(dir_ / (name + "." + stream));
  }
  fs::path logs() const { return dir_ / "data/QuibRado/data/logs"; }
  fs::path pdf(const std::string& name) {
    std::ofstream(dir_ / name, std::ios::binary) << ui::app::testing::pdf_with_pages(1);
    return dir_ / name;
  }

  ui::toolkit::testing::XvfbServer xvfb_;
  testing::TempFolder dir_;
  std::map<std::string, std::string> env_;
  std::vector<pid_t> running_;
};

TEST_F(TwoProcessTest, HelpAndVersionPrintAndWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"--help"}, std::string(usage_text()) + "\n"},
      {{"a.pdf", "-h", "--version"}, std::string(usage_text()) + "\n"},
      {{"--version", "--help"}, "Quib Rado 0.21.1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const pid_t pid = start(c.args, "print");
    EXPECT_EQ(wait_exit(pid), 0);
    EXPECT_EQ(output("print", "out"), c.out);
    EXPECT_EQ(output("print", "out").size(), c.out.size());
  }
  EXPECT_EQ(std::string(usage_text()).size() + 1, 910u);
  EXPECT_TRUE(fs::is_empty(dir_ / "home"));
  EXPECT_FALSE(fs::exists(dir_ / "data"));
  EXPECT_TRUE(fs::is_empty(dir_ / "run"));
}

TEST_F(TwoProcessTest, ASecondLaunchHandsItsFileToTheFirstWindow) {
  const fs::path a = pdf("a.pdf"), b = pdf("b b.pdf");
  const pid_t first = start({a.string()}, "first");
  ASSERT_TRUE(wait_until([&] { return program_windows(xvfb_.display()).size() == 1; }, 30s))
      << output("first", "err");
  ASSERT_TRUE(wait_until([&] { return fs::exists(dir_ / "run/QuibRado"); }, 10s));

  // The name arrives cut at its space and is joined again before it travels.
  const pid_t second = start({(dir_ / "b").string(), "b.pdf"}, "second");
  EXPECT_EQ(wait_exit(second, 20s), 0) << output("second", "err");
  EXPECT_EQ(program_windows(xvfb_.display()).size(), 1u);
  // The second launch opened its own log first, so the first one's moved up.
  ASSERT_TRUE(wait_until([&] {
    return read_text(logs() / "pdfdrell.1.log").find("opened " + b.string()) != std::string::npos;
  }, 20s)) << read_text(logs() / "pdfdrell.1.log");
  EXPECT_NE(read_text(logs() / "pdfdrell.1.log").find("opened " + a.string()), std::string::npos);

  // A missing file is a notice, not the end of the window.
  const pid_t third = start({(dir_ / "missing.pdf").string()}, "third");
  EXPECT_EQ(wait_exit(third, 20s), 0);
  EXPECT_TRUE(wait_until([&] {
    return read_text(logs() / "pdfdrell.2.log").find("Couldn't open missing.pdf: ") != std::string::npos;
  }, 20s)) << read_text(logs() / "pdfdrell.2.log");

  // --new-window opens a window of its own and does not listen.
  const pid_t own = start({"--new-window", a.string()}, "own");
  ASSERT_TRUE(wait_until([&] { return program_windows(xvfb_.display()).size() == 2; }, 30s))
      << output("own", "err");

  EXPECT_EQ(close_windows_and_wait(first), 0) << output("first", "err");
  EXPECT_EQ(close_windows_and_wait(own), 0) << output("own", "err");
}

// The whole road from outside: the first launch draws its window, a second
// launch hands a file over and ends, and the first window shows the new tab.
TEST_F(TwoProcessTest, AHandedOverFileShowsAsANewTabInTheFirstWindow) {
  const fs::path a = pdf("a.pdf"), b = pdf("b.pdf");
  const pid_t first = start({a.string()}, "first");
  ASSERT_TRUE(wait_until([&] { return program_windows(xvfb_.display()).size() == 1; }, 30s))
      << output("first", "err");
  const Window window = program_windows(xvfb_.display()).front();
  ASSERT_TRUE(wait_until([&] {
    // The running program's log is quibsign.log; older ones are numbered.
    const std::string log = read_text(logs() / "quibsign.log");
    return log.find("first frame drawn") != std::string::npos &&
           log.find("opened " + a.string()) != std::string::npos;
  }, 30s)) << read_text(logs() / "quibsign.log");

  // The window as the window manager sees it: its class, its process, its icon.
  const auto wm_class = window_property(xvfb_.display(), window, "WM_CLASS");
  ASSERT_TRUE(wm_class);
  const std::string class_text(wm_class->bytes.begin(), wm_class->bytes.end());
  // Instance and class, each ended by a zero byte.
  EXPECT_EQ(class_text, std::string("app.quib.rado\0app.quib.rado\0", 28));
  const auto wm_pid = window_property(xvfb_.display(), window, "_NET_WM_PID");
  ASSERT_TRUE(wm_pid);
  ASSERT_EQ(wm_pid->items, 1u);
  long pid_value = 0;
  std::memcpy(&pid_value, wm_pid->bytes.data(), sizeof pid_value);
  EXPECT_EQ(pid_value, first);
  const auto icon = window_property(xvfb_.display(), window, "_NET_WM_ICON");
  ASSERT_TRUE(icon);
  // Each image is its width, its height and then width × height pixels.
  EXPECT_GT(icon->items, 2u);

  // The first window shows one document; the frame is redrawn once the tab
  // of the handed-over file is in.
  std::optional<Screenshot> before;
  ASSERT_TRUE(wait_until([&] {
    before = screenshot(xvfb_.display(), window);
    return before && before->ink() > 0;
  }, 20s)) << (before ? "all pixels " + std::to_string(before->pixels.front()) + " of " +
                            std::to_string(before->width) + " x " + std::to_string(before->height)
                      : std::string("no screenshot"));
  const pid_t second = start({b.string()}, "second");
  EXPECT_EQ(wait_exit(second, 20s), 0) << output("second", "err");
  EXPECT_EQ(program_windows(xvfb_.display()).size(), 1u);
  ASSERT_TRUE(wait_until([&] {
    return read_text(logs() / "pdfdrell.1.log").find("opened " + b.string()) != std::string::npos;
  }, 20s)) << read_text(logs() / "pdfdrell.1.log");
  // The new tab shows a blank page like the first one, so the window must go
  // on drawing the page view after taking the file in.
  std::optional<Screenshot> after;
  EXPECT_TRUE(wait_until([&] {
    after = screenshot(xvfb_.display(), window);
    return after && after->inked_rows() > 0;
  }, 20s)) << "rows with ink before " << before->inked_rows() << ", after "
           << (after ? after->inked_rows() : -1);

  EXPECT_EQ(close_windows_and_wait(first), 0) << output("first", "err");
}

TEST_F(TwoProcessTest, AGpuRendererThatDoesNotStartFallsBackToOpenGlUnlessForced) {
  // Mesa then offers no 3.3 core context.
  const std::map<std::string, std::string> old_gl = {{"MESA_GL_VERSION_OVERRIDE", "2.1"},
                                                     {"PDFDRELL_LOG", "info"}};
  const pid_t automatic = start({"--new-window"}, "automatic", old_gl);
  ASSERT_TRUE(wait_until([&] { return program_windows(xvfb_.display()).size() == 1; }, 30s))
      << output("automatic", "err");
  EXPECT_EQ(close_windows_and_wait(automatic), 0) << output("automatic", "err");
  const std::string err = output("automatic", "err");
  EXPECT_NE(err.find("ERROR [main] QuibRado: the GPU renderer (opengl3) didn't start: "), std::string::npos) << err;
  EXPECT_NE(err.find("renderer: OpenGL ("), std::string::npos) << err;

  auto forced = old_gl;
  forced["PDFDRELL_RENDERER"] = "opengl3";
  const pid_t gpu_only = start({"--new-window"}, "forced", forced);
  EXPECT_EQ(wait_exit(gpu_only), 1);
  EXPECT_NE(output("forced", "err").find("Error: GpuRendererStart("), std::string::npos)
      << output("forced", "err");
}

}  // namespace
}  // namespace pdfdrell::startup
