#define GL_GLEXT_PROTOTYPES
#define GLFW_INCLUDE_NONE
#include "engine/ui/toolkit/shell.h"

#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

// From GLFW's native-access header, which would also pull in the XRandR
// headers for types we never use.
extern "C" Window glfwGetX11Window(GLFWwindow* window);
extern "C" Display* glfwGetX11Display(void);

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/base/log.h"
#include "engine/ui/toolkit/detail/gl_driver_pin.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "imgui_impl_opengl2.h"
#include "imgui_impl_opengl3.h"

namespace pdfdrell::ui::toolkit {
namespace {

constexpr std::string_view kTarget = "pdfdrell_ui::toolkit::shell";
constexpr auto kSaveInterval = std::chrono::seconds(30);

// GLFW reports errors through a callback; the last one is the text of the
// failure that follows it.
thread_local std::string g_last_glfw_error;

void remember_glfw_error(int code, const char* description) {
  g_last_glfw_error = description != nullptr ? description : "unknown error";
  g_last_glfw_error += " (GLFW error " + std::to_string(code) + ")";
}

std::string take_glfw_error(std::string_view fallback) {
  std::string text = g_last_glfw_error.empty() ? std::string(fallback) : g_last_glfw_error;
  g_last_glfw_error.clear();
  return text;
}

DeviceType device_type_from_renderer(std::string_view name) {
  const auto has = [&](std::string_view part) { return name.find(part) != std::string_view::npos; };
  if (has("llvmpipe") || has("softpipe") || has("Software Rasterizer") || has("SWR")) {
    return DeviceType::Cpu;
  }
  if (has("virgl") || has("SVGA3D") || has("VirtualBox") || has("VMware")) {
    return DeviceType::VirtualGpu;
  }
  if (has("Intel") || has("AMD Radeon(TM) Graphics") || has("APU")) return DeviceType::IntegratedGpu;
  if (has("NVIDIA") || has("GeForce") || has("Radeon")) return DeviceType::DiscreteGpu;
  return DeviceType::Other;
}

std::string gl_string(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text != nullptr ? text : "";
}

// One run of the window; the destructor undoes whatever was set up, in
// reverse order, also when a slot of the application throws.
class Session {
 public:
  Session(WindowOptions options) : options_(std::move(options)) {}
  ~Session() { teardown(); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Expected<void, ShellError> start(std::string_view app_name);
  Expected<void, ShellError> create_app(const AppCreator& creator);
  void run();
  void finish();

 private:
  ShellError::Kind start_error_kind() const {
    return options_.renderer == Renderer::Gpu ? ShellError::Kind::GpuRendererStart
                                              : ShellError::Kind::RendererStart;
  }
  void install_callbacks();
  void record_key(int glfw_key, int action, int mods);
  void run_pass();
  void apply_commands();
  void apply_cursor(PointerShape shape);
  void begin_system_resize(int edge);
  void update_window_info();
  void wait_for_next_pass();
  void save_now();
  void teardown();

  static Session& of(GLFWwindow* window) {
    return *static_cast<Session*>(glfwGetWindowUserPointer(window));
  }

  WindowOptions options_;
  bool glfw_started_ = false;
  GLFWwindow* window_ = nullptr;
  ImGuiContext* imgui_ = nullptr;
  bool renderer_started_ = false;
  Context context_;
  std::shared_ptr<GlTextureUploader> textures_;
  std::optional<Storage> storage_;
  std::unique_ptr<App> app_;
  RendererInfo renderer_info_;
  RawInput input_;
  int passes_to_follow_ = 2;  // the first frames lay out before they settle
  std::uint64_t passes_ = 0;
  std::chrono::steady_clock::time_point last_save_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_pass_ = std::chrono::steady_clock::now();
  bool finished_ = false;
  // Window commands are sent only when the value changes.
  std::string last_title_;
  PointerShape last_cursor_ = PointerShape::Default;
  GLFWcursor* horizontal_cursor_ = nullptr;
  GLFWcursor* vertical_cursor_ = nullptr;
};

Expected<void, ShellError> Session::start(std::string_view app_name) {
  glfwSetErrorCallback(&remember_glfw_error);
  if (glfwInit() != GLFW_TRUE) {
    return make_unexpected(ShellError{ShellError::Kind::WindowSystem,
                                      take_glfw_error("the window system did not start")});
  }
  glfw_started_ = true;

  glfwDefaultWindowHints();
  if (options_.renderer == Renderer::Gpu) {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  } else {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
  }
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  const std::string app_id = options_.app_id.empty() ? std::string(app_name) : options_.app_id;
  glfwWindowHintString(GLFW_X11_CLASS_NAME, app_id.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, app_id.c_str());

  const std::string title = options_.title.empty() ? std::string(app_name) : options_.title;
  window_ = glfwCreateWindow(std::max(1, static_cast<int>(options_.inner_width)),
                             std::max(1, static_cast<int>(options_.inner_height)), title.c_str(),
                             nullptr, nullptr);
  if (window_ == nullptr) {
    // A context that failed may still have loaded the driver; kept loaded,
    // what it holds stays attributable for the leak checks.
    detail::pin_gl_drivers();
    return make_unexpected(
        ShellError{start_error_kind(), take_glfw_error("the window could not be created")});
  }
  last_title_ = title;
  glfwSetWindowUserPointer(window_, this);
  glfwMakeContextCurrent(window_);
  glfwSwapInterval(1);
  detail::pin_gl_drivers();

  renderer_info_.renderer = options_.renderer;
  renderer_info_.gl_renderer = gl_string(GL_RENDERER);
  renderer_info_.gl_version = gl_string(GL_VERSION);
  GLint max_texture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture);
  renderer_info_.max_texture_side = max_texture;
  textures_ = std::make_shared<GlTextureUploader>(static_cast<std::uint32_t>(std::max(0, max_texture)));
  context_.set_textures(textures_);

  if (options_.renderer == Renderer::Gpu) {
    AdapterInfo adapter;
    adapter.name = renderer_info_.gl_renderer;
    adapter.type = device_type_from_renderer(adapter.name);
    adapter.backend = "OpenGL";
    if (options_.choose_adapter) {
      const AdapterInfo found[] = {adapter};
      auto chosen = (*options_.choose_adapter)(found);
      if (!chosen) return make_unexpected(ShellError{start_error_kind(), chosen.error()});
      adapter = *chosen;
    }
    renderer_info_.adapter = adapter;
  }

  if (options_.min_width > 0 || options_.min_height > 0) {
    glfwSetWindowSizeLimits(window_, std::max(1, static_cast<int>(options_.min_width)),
                            std::max(1, static_cast<int>(options_.min_height)), GLFW_DONT_CARE,
                            GLFW_DONT_CARE);
  }
  if (!options_.icon.empty() &&
      options_.icon.rgba.size() ==
          static_cast<std::size_t>(options_.icon.width) * options_.icon.height * 4) {
    GLFWimage image{options_.icon.width, options_.icon.height,
                    const_cast<unsigned char*>(options_.icon.rgba.data())};
    glfwSetWindowIcon(window_, 1, &image);
  }

  IMGUI_CHECKVERSION();
  imgui_ = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // window and table layout live in our storage
  io.LogFilename = nullptr;
  // Copy and paste go through the window system's clipboard.
  io.ClipboardUserData = window_;
  io.SetClipboardTextFn = [](void* window, const char* text) {
    glfwSetClipboardString(static_cast<GLFWwindow*>(window), text);
  };
  io.GetClipboardTextFn = [](void* window) { return glfwGetClipboardString(static_cast<GLFWwindow*>(window)); };
  const bool renderer_ok = options_.renderer == Renderer::Gpu
                               ? ImGui_ImplOpenGL3_Init("#version 330 core")
                               : ImGui_ImplOpenGL2_Init();
  if (!renderer_ok) {
    return make_unexpected(ShellError{start_error_kind(), "the OpenGL renderer did not start"});
  }
  renderer_started_ = true;

  auto signal = std::make_shared<RepaintSignal>([] { glfwPostEmptyEvent(); });
  context_.set_repaint_signal(std::move(signal));
  context_.set_clipboard_reader([window = window_]() -> std::optional<std::string> {
    const char* text = glfwGetClipboardString(window);
    if (text == nullptr) return std::nullopt;
    return std::string(text);
  });
  install_callbacks();
  if (options_.storage_file) storage_ = Storage::load(*options_.storage_file);
  update_window_info();
  return {};
}

void Session::install_callbacks() {
  glfwSetDropCallback(window_, [](GLFWwindow* w, int count, const char** paths) {
    Session& s = of(w);
    if (!s.options_.drag_and_drop) return;
    for (int i = 0; i < count; ++i) {
      if (paths[i] != nullptr) s.input_.dropped_files.emplace_back(paths[i]);
    }
    s.passes_to_follow_ = 2;
  });
  glfwSetCursorPosCallback(window_, [](GLFWwindow* w, double x, double y) {
    ImGui::GetIO().MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
    of(w).passes_to_follow_ = 2;
  });
  glfwSetMouseButtonCallback(window_, [](GLFWwindow* w, int button, int action, int) {
    if (button >= 0 && button < 5) ImGui::GetIO().MouseDown[button] = action == GLFW_PRESS;
    of(w).passes_to_follow_ = 2;
  });
  glfwSetScrollCallback(window_, [](GLFWwindow* w, double dx, double dy) {
    ImGuiIO& io = ImGui::GetIO();
    io.MouseWheelH += static_cast<float>(dx);
    io.MouseWheel += static_cast<float>(dy);
    // GLFW reports wheel notches as lines, positive upwards and leftwards,
    // as the scroll deltas of the pass are read.
    FrameInput& input = of(w).context_.input();
    InputEvent wheel;
    wheel.kind = InputEvent::Kind::Wheel;
    wheel.modifiers = input.modifiers;
    wheel.dx = static_cast<float>(dx);
    wheel.dy = static_cast<float>(dy);
    input.push(wheel);
    of(w).passes_to_follow_ = 2;
  });
  glfwSetCharCallback(window_, [](GLFWwindow* w, unsigned int c) {
    ImGui::GetIO().AddInputCharacter(c);
    of(w).passes_to_follow_ = 2;
  });
  glfwSetKeyCallback(window_, [](GLFWwindow* w, int key, int, int action, int mods) {
    ImGuiIO& io = ImGui::GetIO();
    if (key >= 0 && key < static_cast<int>(IM_ARRAYSIZE(io.KeysDown))) {
      io.KeysDown[key] = action != GLFW_RELEASE;
    }
    io.KeyCtrl = (mods & GLFW_MOD_CONTROL) != 0;
    io.KeyShift = (mods & GLFW_MOD_SHIFT) != 0;
    io.KeyAlt = (mods & GLFW_MOD_ALT) != 0;
    io.KeySuper = (mods & GLFW_MOD_SUPER) != 0;
    of(w).record_key(key, action, mods);
    of(w).passes_to_follow_ = 2;
  });
  glfwSetWindowFocusCallback(window_, [](GLFWwindow* w, int focused) {
    ImGui::GetIO().AddFocusEvent(focused != 0);
    of(w).passes_to_follow_ = 2;
  });
  const auto any_change = [](GLFWwindow* w, int, int) { of(w).passes_to_follow_ = 2; };
  glfwSetWindowSizeCallback(window_, any_change);
  glfwSetFramebufferSizeCallback(window_, any_change);
  glfwSetWindowPosCallback(window_, any_change);
  glfwSetWindowRefreshCallback(window_, [](GLFWwindow* w) { of(w).passes_to_follow_ = 1; });
  glfwSetWindowIconifyCallback(window_, [](GLFWwindow* w, int) { of(w).passes_to_follow_ = 1; });

  ImGuiIO& io = ImGui::GetIO();
  const std::pair<ImGuiKey, int> keys[] = {
      {ImGuiKey_Tab, GLFW_KEY_TAB},         {ImGuiKey_LeftArrow, GLFW_KEY_LEFT},
      {ImGuiKey_RightArrow, GLFW_KEY_RIGHT}, {ImGuiKey_UpArrow, GLFW_KEY_UP},
      {ImGuiKey_DownArrow, GLFW_KEY_DOWN},   {ImGuiKey_PageUp, GLFW_KEY_PAGE_UP},
      {ImGuiKey_PageDown, GLFW_KEY_PAGE_DOWN}, {ImGuiKey_Home, GLFW_KEY_HOME},
      {ImGuiKey_End, GLFW_KEY_END},         {ImGuiKey_Insert, GLFW_KEY_INSERT},
      {ImGuiKey_Delete, GLFW_KEY_DELETE},   {ImGuiKey_Backspace, GLFW_KEY_BACKSPACE},
      {ImGuiKey_Space, GLFW_KEY_SPACE},     {ImGuiKey_Enter, GLFW_KEY_ENTER},
      {ImGuiKey_Escape, GLFW_KEY_ESCAPE},   {ImGuiKey_KeyPadEnter, GLFW_KEY_KP_ENTER},
      {ImGuiKey_A, GLFW_KEY_A},             {ImGuiKey_C, GLFW_KEY_C},
      {ImGuiKey_V, GLFW_KEY_V},             {ImGuiKey_X, GLFW_KEY_X},
      {ImGuiKey_Y, GLFW_KEY_Y},             {ImGuiKey_Z, GLFW_KEY_Z},
  };
  for (const auto& [imgui_key, glfw_key] : keys) io.KeyMap[imgui_key] = glfw_key;
}

namespace {

std::optional<Key> key_from_glfw(int key) {
  if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return static_cast<Key>(static_cast<int>(Key::A) + key - GLFW_KEY_A);
  if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) {
    return static_cast<Key>(static_cast<int>(Key::Num0) + key - GLFW_KEY_0);
  }
  if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9) {
    return static_cast<Key>(static_cast<int>(Key::Num0) + key - GLFW_KEY_KP_0);
  }
  if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F25) {
    return static_cast<Key>(static_cast<int>(Key::F1) + key - GLFW_KEY_F1);
  }
  switch (key) {
    case GLFW_KEY_DOWN: return Key::ArrowDown;
    case GLFW_KEY_LEFT: return Key::ArrowLeft;
    case GLFW_KEY_RIGHT: return Key::ArrowRight;
    case GLFW_KEY_UP: return Key::ArrowUp;
    case GLFW_KEY_ESCAPE: return Key::Escape;
    case GLFW_KEY_TAB: return Key::Tab;
    case GLFW_KEY_BACKSPACE: return Key::Backspace;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER: return Key::Enter;
    case GLFW_KEY_SPACE: return Key::Space;
    case GLFW_KEY_INSERT: return Key::Insert;
    case GLFW_KEY_DELETE: return Key::Delete;
    case GLFW_KEY_HOME: return Key::Home;
    case GLFW_KEY_END: return Key::End;
    case GLFW_KEY_PAGE_UP: return Key::PageUp;
    case GLFW_KEY_PAGE_DOWN: return Key::PageDown;
    case GLFW_KEY_COMMA: return Key::Comma;
    case GLFW_KEY_PERIOD: return Key::Period;
    case GLFW_KEY_SLASH: return Key::Slash;
    case GLFW_KEY_SEMICOLON: return Key::Semicolon;
    case GLFW_KEY_APOSTROPHE: return Key::Quote;
    case GLFW_KEY_BACKSLASH: return Key::Backslash;
    case GLFW_KEY_LEFT_BRACKET: return Key::OpenBracket;
    case GLFW_KEY_RIGHT_BRACKET: return Key::CloseBracket;
    case GLFW_KEY_GRAVE_ACCENT: return Key::Backtick;
    case GLFW_KEY_MINUS:
    case GLFW_KEY_KP_SUBTRACT: return Key::Minus;
    case GLFW_KEY_KP_ADD: return Key::Plus;
    case GLFW_KEY_EQUAL:
    case GLFW_KEY_KP_EQUAL: return Key::Equals;
    default: return std::nullopt;
  }
}

}  // namespace

void Session::record_key(int glfw_key, int action, int mods) {
  const auto key = key_from_glfw(glfw_key);
  if (!key) return;
  const KeyModifiers modifiers =
      platform_modifiers((mods & GLFW_MOD_ALT) != 0, (mods & GLFW_MOD_CONTROL) != 0,
                         (mods & GLFW_MOD_SHIFT) != 0, (mods & GLFW_MOD_SUPER) != 0);
  FrameInput& input = context_.input();
  const bool press = action != GLFW_RELEASE;
  // The system's copy, cut and paste keys arrive as those events as well.
  if (press) {
    const bool command = modifiers.command;
    if ((command && *key == Key::C) || (command && !modifiers.shift && *key == Key::Insert)) {
      input.push(InputEvent{InputEvent::Kind::Copy, *key, true, false, modifiers});
    } else if ((command && *key == Key::X) || (modifiers.shift && !command && *key == Key::Delete)) {
      input.push(InputEvent{InputEvent::Kind::Cut, *key, true, false, modifiers});
    } else if ((command && *key == Key::V) || (modifiers.shift && !command && *key == Key::Insert)) {
      InputEvent paste{InputEvent::Kind::Paste, *key, true, false, modifiers};
      if (const char* text = glfwGetClipboardString(window_)) paste.text = text;
      input.push(paste);
    }
  }
  input.push(InputEvent{InputEvent::Kind::Key, *key, press, action == GLFW_REPEAT, modifiers});
}

void Session::update_window_info() {
  WindowInfo info;
  int x = 0, y = 0, w = 0, h = 0, fw = 0, fh = 0;
  glfwGetWindowPos(window_, &x, &y);
  glfwGetWindowSize(window_, &w, &h);
  glfwGetFramebufferSize(window_, &fw, &fh);
  info.x = static_cast<float>(x);
  info.y = static_cast<float>(y);
  info.width = static_cast<float>(w);
  info.height = static_cast<float>(h);
  info.pixels_per_point = w > 0 ? static_cast<float>(fw) / static_cast<float>(w) : 1.0f;
  info.minimized = glfwGetWindowAttrib(window_, GLFW_ICONIFIED) != 0;
  info.maximized = glfwGetWindowAttrib(window_, GLFW_MAXIMIZED) != 0;
  info.focused = glfwGetWindowAttrib(window_, GLFW_FOCUSED) != 0;
  info.close_requested = glfwWindowShouldClose(window_) != 0;
  info.fullscreen = glfwGetWindowMonitor(window_) != nullptr;
  if (GLFWmonitor* monitor = glfwGetPrimaryMonitor(); monitor != nullptr) {
    if (const GLFWvidmode* mode = glfwGetVideoMode(monitor); mode != nullptr) {
      info.monitor_size = std::array<float, 2>{static_cast<float>(mode->width),
                                               static_cast<float>(mode->height)};
    }
  }
  int left = 0, top = 0, right = 0, bottom = 0;
  glfwGetWindowFrameSize(window_, &left, &top, &right, &bottom);
  info.outer_rect = std::array<float, 4>{static_cast<float>(x - left), static_cast<float>(y - top),
                                         static_cast<float>(w + left + right),
                                         static_cast<float>(h + top + bottom)};
  context_.set_window(info);
}

Expected<void, ShellError> Session::create_app(const AppCreator& creator) {
  float scale_x = 1, scale_y = 1;
  glfwGetWindowContentScale(window_, &scale_x, &scale_y);
  CreationContext creation{context_, storage_ ? &*storage_ : nullptr,
                           static_cast<unsigned long>(glfwGetX11Window(window_)), scale_x,
                           renderer_info_};
  auto app = creator(creation);
  if (!app) return make_unexpected(ShellError{ShellError::Kind::Creator, app.error()});
  if (!*app) return make_unexpected(ShellError{ShellError::Kind::Creator, "no application"});
  app_ = std::move(*app);
  return {};
}

void Session::run_pass() {
  update_window_info();
  ImGuiIO& io = ImGui::GetIO();
  const WindowInfo& info = context_.window();
  io.DisplaySize = ImVec2(info.width, info.height);
  io.DisplayFramebufferScale = ImVec2(info.pixels_per_point, info.pixels_per_point);
  const auto now = std::chrono::steady_clock::now();
  io.DeltaTime = std::max(1e-4f, std::chrono::duration<float>(now - last_pass_).count());
  last_pass_ = now;

  input_.focused = info.focused;
  if (!input_.dropped_files.empty()) {
    context_.set_drop_point(std::array<float, 2>{io.MousePos.x, io.MousePos.y});
  }
  for (auto& file : input_.dropped_files) context_.add_dropped_file(file);
  app_->raw_input_hook(context_, input_);
  input_.dropped_files.clear();
  if (input_.pointer_position) {
    io.MousePos = ImVec2((*input_.pointer_position)[0], (*input_.pointer_position)[1]);
  }
  for (std::size_t b = 0; b < input_.pointer_buttons.size(); ++b) {
    if (input_.pointer_buttons[b]) io.MouseDown[b] = *input_.pointer_buttons[b];
  }
  if (input_.modifiers) {
    io.KeyShift = input_.modifiers->shift;
    io.KeyCtrl = input_.modifiers->ctrl;
    io.KeyAlt = input_.modifiers->alt;
  }
  input_.pointer_position.reset();
  input_.pointer_buttons = {};
  input_.modifiers.reset();

  ++passes_;
  context_.set_pass_number(passes_);
  context_.run_input_hooks();
  if (options_.renderer == Renderer::Gpu) {
    ImGui_ImplOpenGL3_NewFrame();
  } else {
    ImGui_ImplOpenGL2_NewFrame();
  }
  ImGui::NewFrame();
  FrameInput& keys = context_.input();
  keys.time = glfwGetTime();
  keys.text_field_focused = io.WantTextInput;
  keys.focused_widget = ImGui::GetActiveID() != 0 ? std::optional<std::uint64_t>(ImGui::GetActiveID())
                                                  : std::nullopt;
  keys.popup_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
  try {
    context_.run_begin_pass_hooks();
    app_->logic(context_);
    app_->ui(context_);
    context_.run_end_pass_hooks(PassOutput{});
    keys.end_pass();
  } catch (...) {
    // Leave ImGui balanced so the window can be torn down, then let the
    // fault go on to whoever runs the window.
    ImGui::ErrorCheckEndFrameRecover(nullptr);
    ImGui::EndFrame();
    throw;
  }
  ImGui::Render();

  int fw = 0, fh = 0;
  glfwGetFramebufferSize(window_, &fw, &fh);
  glViewport(0, 0, fw, fh);
  const auto colour = app_->clear_color();
  glClearColor(colour[0], colour[1], colour[2], colour[3]);
  glClear(GL_COLOR_BUFFER_BIT);
  if (options_.renderer == Renderer::Gpu) {
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  } else {
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
  }
  if (context_.screenshot_wanted() && fw > 0 && fh > 0) {
    Screenshot shot;
    shot.width = static_cast<std::uint32_t>(fw);
    shot.height = static_cast<std::uint32_t>(fh);
    const std::size_t row = static_cast<std::size_t>(fw) * 4;
    std::vector<std::uint8_t> bottom_up(row * static_cast<std::size_t>(fh));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, fw, fh, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    shot.rgba.resize(bottom_up.size());
    for (int y = 0; y < fh; ++y) {
      std::memcpy(shot.rgba.data() + row * static_cast<std::size_t>(y),
                  bottom_up.data() + row * static_cast<std::size_t>(fh - 1 - y), row);
    }
    context_.deliver_screenshot(std::move(shot));
  }
  apply_commands();
  glfwSwapBuffers(window_);
  // Start-up timing and the outside tests wait for this line.
  if (passes_ == 1) log::info(kTarget, "first frame drawn");

  if (storage_ && now - last_save_ >= kSaveInterval) save_now();
}

void Session::apply_cursor(PointerShape shape) {
  if (shape == last_cursor_) return;
  last_cursor_ = shape;
  glfwSetInputMode(window_, GLFW_CURSOR, shape == PointerShape::Hidden ? GLFW_CURSOR_HIDDEN : GLFW_CURSOR_NORMAL);
  GLFWcursor* cursor = nullptr;
  switch (shape) {
    case PointerShape::ResizeEast:
    case PointerShape::ResizeWest:
      if (horizontal_cursor_ == nullptr) horizontal_cursor_ = glfwCreateStandardCursor(GLFW_HRESIZE_CURSOR);
      cursor = horizontal_cursor_;
      break;
    case PointerShape::ResizeNorth:
    case PointerShape::ResizeSouth:
      if (vertical_cursor_ == nullptr) vertical_cursor_ = glfwCreateStandardCursor(GLFW_VRESIZE_CURSOR);
      cursor = vertical_cursor_;
      break;
    default:
      // GLFW 3.3 has no diagonal shapes; the corners keep the arrow.
      break;
  }
  glfwSetCursor(window_, cursor);
}

void Session::begin_system_resize(int edge) {
  // _NET_WM_MOVERESIZE directions, by ResizeEdge: north, south, east, west,
  // north-east, south-east, north-west, south-west.
  static constexpr long kDirections[] = {1, 5, 3, 7, 2, 4, 0, 6};
  if (edge < 0 || edge >= static_cast<int>(std::size(kDirections))) return;
  Display* display = glfwGetX11Display();
  const Window window = glfwGetX11Window(window_);
  if (display == nullptr || window == 0) return;
  Window root = 0, child = 0;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(display, window, &root, &child, &root_x, &root_y, &x, &y, &mask)) return;
  // The window manager takes the pointer over; our implicit grab must go.
  XUngrabPointer(display, CurrentTime);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = root_x;
  event.xclient.data.l[1] = root_y;
  event.xclient.data.l[2] = kDirections[edge];
  event.xclient.data.l[3] = Button1;
  event.xclient.data.l[4] = 1;  // a normal application
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
  ImGui::GetIO().MouseDown[0] = false;
}

void Session::apply_commands() {
  apply_cursor(context_.take_cursor());
  for (ViewportCommand& command : context_.take_commands()) {
    using Kind = ViewportCommand::Kind;
    switch (command.kind) {
      case Kind::Title:
        if (command.text != last_title_) {
          glfwSetWindowTitle(window_, command.text.c_str());
          last_title_ = command.text;
        }
        break;
      case Kind::Focus:
        glfwFocusWindow(window_);
        break;
      case Kind::Restore:
        if (glfwGetWindowAttrib(window_, GLFW_ICONIFIED) != 0) glfwRestoreWindow(window_);
        break;
      case Kind::Close:
        glfwSetWindowShouldClose(window_, GLFW_TRUE);
        break;
      case Kind::CancelClose:
        glfwSetWindowShouldClose(window_, GLFW_FALSE);
        break;
      case Kind::InnerSize:
        glfwSetWindowSize(window_, std::max(1, static_cast<int>(command.x)),
                          std::max(1, static_cast<int>(command.y)));
        break;
      case Kind::Position:
        glfwSetWindowPos(window_, static_cast<int>(command.x), static_cast<int>(command.y));
        break;
      case Kind::Decorations:
        glfwSetWindowAttrib(window_, GLFW_DECORATED, command.flag ? GLFW_TRUE : GLFW_FALSE);
        break;
      case Kind::Fullscreen:
        if (GLFWmonitor* monitor = glfwGetPrimaryMonitor(); command.flag && monitor != nullptr) {
          const GLFWvidmode* mode = glfwGetVideoMode(monitor);
          if (mode != nullptr) {
            glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height,
                                 mode->refreshRate);
          }
        } else if (!command.flag) {
          glfwSetWindowMonitor(window_, nullptr, 100, 100,
                               static_cast<int>(options_.inner_width),
                               static_cast<int>(options_.inner_height), GLFW_DONT_CARE);
        }
        break;
      case Kind::RequestAttention:
        glfwRequestWindowAttention(window_);
        break;
      case Kind::CopyText:
        glfwSetClipboardString(window_, command.text.c_str());
        break;
      case Kind::BeginResize:
        begin_system_resize(static_cast<int>(command.x));
        break;
      case Kind::Icon: {
        std::vector<GLFWimage> images;
        for (IconImage& icon : command.icons) {
          if (icon.empty() ||
              icon.rgba.size() != static_cast<std::size_t>(icon.width) * icon.height * 4) {
            continue;
          }
          images.push_back(GLFWimage{icon.width, icon.height, icon.rgba.data()});
        }
        // GLFW copies the pixels before it returns.
        if (!images.empty()) glfwSetWindowIcon(window_, static_cast<int>(images.size()), images.data());
        break;
      }
    }
  }
}

void Session::wait_for_next_pass() {
  const auto& signal = context_.repaint_signal();
  for (;;) {
    if (glfwWindowShouldClose(window_)) return;
    if (passes_to_follow_ > 0) {
      --passes_to_follow_;
      glfwPollEvents();
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (signal->take_if_due(now)) {
      glfwPollEvents();
      return;
    }
    double wait = 10.0;
    if (const auto deadline = signal->deadline()) {
      wait = std::clamp(std::chrono::duration<double>(*deadline - now).count(), 0.0, 10.0);
    }
    glfwWaitEventsTimeout(wait);
  }
}

void Session::run() {
  while (!glfwWindowShouldClose(window_)) {
    run_pass();
    if (options_.max_passes && passes_ >= *options_.max_passes) break;
    wait_for_next_pass();
  }
}

void Session::save_now() {
  last_save_ = std::chrono::steady_clock::now();
  if (!storage_ || !app_) return;
  app_->save(*storage_);
  if (auto flushed = storage_->flush(); !flushed) {
    log::warn(kTarget, "couldn't write " + storage_->file().string() + ": " + flushed.error());
  }
}

void Session::finish() {
  if (finished_) return;
  finished_ = true;
  save_now();
  if (app_) app_->on_exit();
}

void Session::teardown() {
  // Other threads may still hold the repaint signal: close it before GLFW
  // goes away so that their requests do nothing.
  context_.repaint_signal()->close();
  app_.reset();
  // Textures still held elsewhere are let go without GL calls once the
  // context is gone.
  if (textures_) textures_->close();
  context_.set_textures(nullptr);
  if (renderer_started_) {
    if (options_.renderer == Renderer::Gpu) {
      ImGui_ImplOpenGL3_Shutdown();
    } else {
      ImGui_ImplOpenGL2_Shutdown();
    }
    renderer_started_ = false;
  }
  if (imgui_ != nullptr) {
    ImGui::DestroyContext(imgui_);
    imgui_ = nullptr;
  }
  if (window_ != nullptr) {
    // The reader holds the window; it must not outlive it.
    context_.set_clipboard_reader({});
    glfwDestroyWindow(window_);
    window_ = nullptr;
  }
  if (glfw_started_) {
    glfwTerminate();
    glfw_started_ = false;
  }
}

}  // namespace

std::string_view device_type_name(DeviceType type) {
  switch (type) {
    case DeviceType::IntegratedGpu: return "IntegratedGpu";
    case DeviceType::DiscreteGpu: return "DiscreteGpu";
    case DeviceType::VirtualGpu: return "VirtualGpu";
    case DeviceType::Cpu: return "Cpu";
    case DeviceType::Other: break;
  }
  return "Other";
}

std::string_view renderer_name(Renderer renderer) {
  return renderer == Renderer::Gpu ? "OpenGL 3.3 core" : "OpenGL 2.1";
}

std::string ShellError::debug_description() const {
  std::string_view kind_text = "WindowSystem";
  switch (kind) {
    case Kind::WindowSystem: kind_text = "WindowSystem"; break;
    case Kind::GpuRendererStart: kind_text = "GpuRendererStart"; break;
    case Kind::RendererStart: kind_text = "RendererStart"; break;
    case Kind::Creator: kind_text = "Creator"; break;
  }
  return std::string(kind_text) + "(\"" + text + "\")";
}

Expected<void, ShellError> run_native(std::string_view app_name, WindowOptions options,
                                      AppCreator creator) {
  Session session(std::move(options));
  if (auto started = session.start(app_name); !started) return started;
  if (auto created = session.create_app(creator); !created) return created;
  session.run();
  session.finish();
  return {};
}

}  // namespace pdfdrell::ui::toolkit
