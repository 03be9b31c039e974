#include "apps/pdfdrell/program.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <system_error>

#include "apps/pdfdrell/app_creator.h"
#include "apps/pdfdrell/folders.h"
#include "apps/pdfdrell/logging.h"
#include "apps/pdfdrell/panic_report.h"
#include "apps/pdfdrell/frame_app.h"
#include "apps/pdfdrell/single_instance.h"
#include "apps/pdfdrell/version.h"
#include "apps/pdfdrell/window_options.h"
#include "engine/base/log.h"

namespace pdfdrell::startup {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kMaxJoined = 32;
constexpr int kMaxFragmentMarks = 32;

bool names_file(const std::string& path) {
  std::error_code ec;
  const auto status = fs::status(path, ec);
  return !ec && fs::exists(status) && !fs::is_directory(status);
}

std::mutex& output_lock() {
  static std::mutex mutex;
  return mutex;
}

ui::toolkit::AppCreator make_creator(const CreatorInput& input, const AppFactory& factory) {
  return [input, factory](ui::toolkit::CreationContext& creation) {
    return create_application(input, creation, factory);
  };
}

}  // namespace

AppFactory default_app_factory() {
  return [] {
    return std::unique_ptr<StartupApp>(
        std::make_unique<FrameApp>(ui::app::AppState::start_services()));
  };
}

void print_to_console(std::string_view text) {
  std::lock_guard lock(output_lock());
  std::string line(text);
  line += '\n';
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::vector<std::string> rejoin_split_arguments(std::vector<std::string> files) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < files.size();) {
    if (names_file(files[i]) || i + 1 == files.size()) {
      out.push_back(std::move(files[i]));
      ++i;
      continue;
    }
    bool joined = false;
    for (std::size_t count = std::min(kMaxJoined, files.size() - i); count >= 2; --count) {
      std::string text = files[i];
      for (std::size_t k = 1; k < count; ++k) text += " " + files[i + k];
      if (names_file(text)) {
        out.push_back(std::move(text));
        i += count;
        joined = true;
        break;
      }
    }
    if (!joined) {
      out.push_back(std::move(files[i]));
      ++i;
    }
  }
  return out;
}

std::string make_absolute(std::string_view text) {
  if (text.empty()) return std::string(text);
  std::error_code ec;
  fs::path path = fs::path(text);
  if (!path.is_absolute()) {
    const fs::path here = fs::current_path(ec);
    if (ec) return std::string(text);
    path = here / path;
  }
  // Lexical only: links are not followed and nothing need exist.
  fs::path normal = path.lexically_normal();
  std::string result = normal.string();
  if (result.size() > 1 && result.back() == '/' && !(text.ends_with('/'))) result.pop_back();
  return result;
}

std::vector<std::string> normalise_file_arguments(std::vector<std::string> files) {
  for (std::string& file : files) {
    if (names_file(file)) {
      file = make_absolute(file);
      continue;
    }
    bool done = false;
    std::size_t from = 0;
    for (int marks = 0; marks < kMaxFragmentMarks; ++marks) {
      const auto hash = file.find('#', from);
      if (hash == std::string::npos) break;
      const std::string before = file.substr(0, hash);
      if (names_file(before)) {
        file = make_absolute(before) + file.substr(hash);
        done = true;
        break;
      }
      from = hash + 1;
    }
    if (!done) file = make_absolute(file);
  }
  return files;
}

bool wants_hand_over(const StartupOptions& options) {
  return !options.new_window && !options.files.empty() && options.view_settings.empty() &&
         !options.control && !options.create_images && !options.two_paged;
}

Expected<void, ui::toolkit::ShellError> program_main(std::span<const std::string> args,
                                                     const ProgramParts& parts) {
  StartupOptions options = parse_command_line(args);
  if (options.show_version) {
    print_to_console(version_line());
    return {};
  }
  if (options.show_help) {
    print_to_console(usage_text());
    return {};
  }

  options.files = rejoin_split_arguments(std::move(options.files));
  const bool hand_over = wants_hand_over(options);

  migrate_legacy_folders();
  const auto data = data_folder();
  if (data) open_log_file(*data);

  options.files = normalise_file_arguments(std::move(options.files));

  CreatorInput input;
  const ElectionOutcome election = elect_single_instance(hand_over, options.files, options.combine);
  if (election.kind == ElectionOutcome::Kind::HandedOver) {
    log::info("QuibRado::single_instance",
              "handed " + std::to_string(options.files.size()) + " files to the running Quib Rado");
    return {};
  }
  if (election.kind == ElectionOutcome::Kind::Listening) input.hand_off = election.queue;

  const RendererChoice choice = read_renderer_choice();
  input.files = std::move(options.files);
  input.view_settings = std::move(options.view_settings);
  input.control = std::move(options.control);
  input.create_images = options.create_images;
  input.combine = options.combine;
  input.two_paged = options.two_paged;

  const AppFactory factory = parts.make_app ? parts.make_app : default_app_factory();
  auto result = parts.run_window(kAppName, build_window_options(choice != RendererChoice::OpenGl, data),
                                 make_creator(input, factory));
  if (!result && result.error().kind == ui::toolkit::ShellError::Kind::GpuRendererStart &&
      choice == RendererChoice::Automatic && !input.app_created->load()) {
    const std::string name(kGpuRendererLibrary);
    log::error("QuibRado", "the GPU renderer (" + name + ") didn't start: " + result.error().text +
                               ". Starting with OpenGL instead; set PDFDRELL_RENDERER=gl to skip " +
                               name + ".");
    result = parts.run_window(kAppName, build_window_options(false, data),
                              make_creator(input, factory));
  }
  return result;
}

int program_entry(int argc, char** argv, const ProgramParts& parts) {
  init_logging();
  install_panic_reporter();
  const std::vector<std::string> args = arguments_as_text(argc, argv);
  auto result = program_main(args, parts);
  if (!result) {
    const std::string line = "Error: " + result.error().debug_description() + "\n";
    std::string_view rest = line;
    while (!rest.empty()) {
      const ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    return 1;
  }
  return 0;
}

}  // namespace pdfdrell::startup
