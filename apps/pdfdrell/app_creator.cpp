#include "apps/pdfdrell/app_creator.h"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>

#include "apps/pdfdrell/folders.h"
#include "apps/pdfdrell/icon.h"
#include "apps/pdfdrell/text.h"
#include "engine/base/bytes.h"
#include "engine/base/log.h"
#include "engine/platform/owner_only.h"

namespace pdfdrell::startup {
namespace fs = std::filesystem;
using ui::toolkit::ViewportCommand;

namespace {

constexpr std::string_view kTarget = "QuibRado";
constexpr std::string_view kControlExample = "%USERPROFILE%\\.pdfdrell-control.json";

std::string os_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

void install_icons(ui::toolkit::CreationContext& creation) {
  // Both sizes go to the window at once: the large one for the task switcher,
  // the small one for the title bar.
  ViewportCommand command;
  command.kind = ViewportCommand::Kind::Icon;
  ui::toolkit::IconImage large = program_icon(256);
  if (large.empty()) {
    log::warn(kTarget, "taskbar icon: the built-in image is empty");
  } else {
    command.icons.push_back(std::move(large));
  }
  const int side = small_icon_side(creation.scale);
  ui::toolkit::IconImage small = program_icon(side);
  if (small.empty()) {
    log::warn(kTarget, "window icon: no image at " + std::to_string(side) + " pixels");
  } else {
    command.icons.push_back(std::move(small));
  }
  if (!command.icons.empty()) creation.context.send(std::move(command));
}

void log_renderer(StartupApp& app, const ui::toolkit::RendererInfo& renderer) {
  if (renderer.renderer == ui::toolkit::Renderer::Gpu) {
    std::string line = "renderer: Dear ImGui OpenGL 3 (" + renderer.gl_version + ")";
    if (renderer.adapter) {
      line += "; adapter: " + renderer.adapter->name + " (" +
              std::string(ui::toolkit::device_type_name(renderer.adapter->type)) + ", " +
              renderer.adapter->backend + ")";
    }
    line += "; max_texture_dimension_2d: " + std::to_string(renderer.max_texture_side);
    log::info(kTarget, line);
    if (renderer.adapter && renderer.adapter->type == ui::toolkit::DeviceType::Cpu) {
      app.show_notice(
          "Quib Rado is drawing without a graphics processor, so it may be slow. Updating the "
          "graphics driver may help.");
    }
  } else {
    log::info(kTarget, "renderer: OpenGL (" + renderer.gl_renderer + ", " + renderer.gl_version +
                           ")");
  }
}

std::optional<fs::path> persistent_base() {
  if (const auto& portable = detect_portable_mode().portable_folder) return portable;
  if (auto local = environment_text("LOCALAPPDATA"); local && !local->empty() && local->front() == '/') {
    return fs::path(*local) / "QuibRado";
  }
  if (auto state = environment_text("XDG_STATE_HOME"); state && !state->empty() && state->front() == '/') {
    return fs::path(*state) / "QuibRado";
  }
  if (auto home = environment_text("HOME"); home && !home->empty() && home->front() == '/') {
    return fs::path(*home) / ".local" / "state" / "QuibRado";
  }
  return std::nullopt;
}

std::string control_failure(const std::string& path, const std::string& error) {
  return "--control " + path + ": " + error +
         ". Use a control file in a folder only you can write, such as " +
         std::string(kControlExample);
}

}  // namespace

std::optional<PageLayout> parse_page_layout(std::string_view text) {
  if (text == "single") return PageLayout::Single;
  if (text == "continuous") return PageLayout::Continuous;
  if (text == "two-up") return PageLayout::TwoUp;
  if (text == "two-page") return PageLayout::TwoPage;
  return std::nullopt;
}

void install_hand_over_wake_up(HandOffQueue& queue, const ui::toolkit::Context& context) {
  std::weak_ptr<ui::toolkit::RepaintSignal> signal = context.repaint_signal();
  queue.set_wake_up([signal] {
    if (auto live = signal.lock()) live->request();
  });
}

HandOverSource make_hand_over_source(std::shared_ptr<HandOffQueue> queue,
                                     ui::toolkit::Context& context) {
  return [queue = std::move(queue), &context] {
    std::vector<HandOffRequest> requests = queue->take_all();
    if (!requests.empty()) {
      context.send({ViewportCommand::Kind::Restore, {}, 0, 0, false, {}});
      context.send({ViewportCommand::Kind::Focus, {}, 0, 0, false, {}});
    }
    return requests;
  };
}

std::string control_file_json(long pid, std::uint16_t port, const Secret& token) {
  nlohmann::json value = nlohmann::json::object();
  value["pid"] = pid;
  value["port"] = port;
  value["token"] = std::string(token.reveal());
  std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // The copy inside the JSON value is wiped with it.
  secure_wipe(value["token"].get_ref<std::string&>().data(), token.size());
  return text;
}

Expected<void, std::string> write_control_file(const fs::path& path, std::string_view json) {
  if (!path.has_filename() || path.filename() == "." || path.filename() == "..") {
    return make_unexpected(std::string("not a file name"));
  }
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const auto sid = platform::current_user_sid();
  if (!sid) return make_unexpected(sid.error().text);

  std::random_device random;
  fs::path temporary;
  bool made = false;
  for (int attempt = 0; attempt < 16 && !made; ++attempt) {
    const std::uint64_t number = (static_cast<std::uint64_t>(random()) << 32) ^ random();
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(number));
    temporary = folder / ("." + path.filename().string() + "." + hex + ".tmp");
    auto restricted = platform::restrict_directory_to_owner(temporary, *sid);
    if (restricted) {
      made = true;
    } else if (restricted.error().kind != platform::SystemErrorKind::AlreadyExists &&
               !(restricted.error().kind == platform::SystemErrorKind::PermissionDenied &&
                 fs::exists(fs::symlink_status(temporary)))) {
      return make_unexpected(restricted.error().text);
    }
  }
  if (!made) return make_unexpected(std::string("no free name for the control file's temporary copy"));

  const fs::path staged = temporary / path.filename();
  Expected<void, std::string> result;
  const int fd = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    result = make_unexpected(os_text(errno));
  } else {
    ::close(fd);
    if (auto restricted = platform::restrict_file_to_owner(staged, *sid); !restricted) {
      result = make_unexpected(restricted.error().text);
    } else {
      const int out = ::open(staged.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
      bool written = out >= 0;
      std::string_view rest = json;
      while (written && !rest.empty()) {
        const ssize_t n = ::write(out, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) written = false;
        else rest.remove_prefix(static_cast<std::size_t>(n));
      }
      const int code = errno;
      if (out >= 0 && ::close(out) != 0) written = false;
      if (!written) {
        result = make_unexpected(os_text(code != 0 ? code : EIO));
      } else if (::rename(staged.c_str(), path.c_str()) != 0) {
        result = make_unexpected(os_text(errno));
      }
    }
    if (!result) ::unlink(staged.c_str());
  }
  ::rmdir(temporary.c_str());
  return result;
}

std::optional<fs::path> recovery_folder() {
  auto base = persistent_base();
  if (!base) return std::nullopt;
  return *base / "Recovery";
}

std::optional<fs::path> dictionary_folder() {
  auto base = persistent_base();
  if (!base) return std::nullopt;
  return *base / "Dictionary";
}

MeasurementUnits system_measurement_units() {
  static const MeasurementUnits units = [] {
    // glibc: 1 metric, 2 US customary.
    const char* value = nl_langinfo(_NL_MEASUREMENT_MEASUREMENT);
    return value != nullptr && value[0] == 2 ? MeasurementUnits::Us : MeasurementUnits::Metric;
  }();
  return units;
}

Expected<std::unique_ptr<ui::toolkit::App>, std::string> create_application(
    const CreatorInput& input, ui::toolkit::CreationContext& creation, const AppFactory& factory) {
  if (input.app_created) input.app_created->store(true);
  std::unique_ptr<StartupApp> app = factory();
  app->set_measurement_units(system_measurement_units());

  if (creation.storage != nullptr) {
    auto preferences = creation.storage->get("pdfdrell");
    if (!preferences) preferences = creation.storage->get("printdrell");
    if (preferences) app->load_preferences(*preferences);
    app->set_saved_window_state(creation.storage->get("window"));
  }
  app->set_ui_scale(1.0f);

  if (creation.native_window) install_icons(creation);
  app->set_motion_probe(std::make_unique<MotionProbe>());

  if (input.hand_off) {
    install_hand_over_wake_up(*input.hand_off, creation.context);
    app->set_hand_over_source(make_hand_over_source(input.hand_off, creation.context));
  }

  if (input.control) {
    const std::string& path = *input.control;
    auto endpoint = app->start_control_channel(creation.context);
    Expected<void, std::string> written;
    if (!endpoint) {
      written = make_unexpected(endpoint.error());
    } else {
      std::string json = control_file_json(static_cast<long>(::getpid()), endpoint->port,
                                           endpoint->token);
      written = write_control_file(path, json);
      secure_wipe(json.data(), json.size());
      if (written) {
        log::info(kTarget, "UI control channel on 127.0.0.1:" + std::to_string(endpoint->port) +
                               " (connection details in " + path + ")");
      }
    }
    if (!written) {
      const std::string message = control_failure(path, written.error());
      log::error(kTarget, message);
      return make_unexpected(message);
    }
  }

  if (auto folder = recovery_folder()) app->start_recovery(*folder);
  if (auto folder = dictionary_folder()) app->set_dictionary_folder(*folder);

  log_renderer(*app, creation.renderer);

  if (const auto& refusal = detect_portable_mode().refusal) {
    const std::pair<std::string_view, std::string> values[] = {
        {"folder", refusal->folder.string()}, {"error", refusal->error}};
    app->show_notice_fmt(
        "Portable mode is off: {folder} can't be written ({error}). Settings are kept in your "
        "user folder instead.",
        values);
  }

  if (input.create_images) {
    app->create_pdf_from_image_files(input.files);
  } else if (input.combine) {
    app->reopen_last_session({});
    app->add_files_to_combine(input.files);
  } else {
    app->reopen_last_session(input.files);
    PageLayoutChoice layout;
    if (input.two_paged) layout = {PageLayoutChoice::TwoPages::Yes, false};
    for (const std::string& file : input.files) app->open_file_with_fragment(file, layout);
  }

  const bool two_page_layout = input.two_paged && !input.files.empty() && !input.create_images;
  for (const auto& [name, value] : input.view_settings) {
    Expected<void, std::string> applied;
    if (name == "layout" && two_page_layout) {
      if (auto layout = parse_page_layout(value)) {
        app->apply_deferred_layout(*layout);
      } else {
        applied = make_unexpected(std::string("layout must be single, continuous, two-up or two-page"));
      }
    } else {
      applied = app->apply_control_setting(name, value);
    }
    if (!applied) log::warn(kTarget, "--" + name + " " + value + ": " + applied.error());
  }
  return std::unique_ptr<ui::toolkit::App>(std::move(app));
}

}  // namespace pdfdrell::startup
