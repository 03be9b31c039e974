// The program's command line, read once into StartupOptions. Reading never
// fails: every argument is an option, a view setting or a file.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pdfdrell::startup {

struct StartupOptions {
  std::vector<std::string> files;
  std::vector<std::pair<std::string, std::string>> view_settings;
  std::optional<std::string> control;
  bool create_images = false;
  bool combine = false;
  bool new_window = false;
  bool two_paged = false;
  bool show_version = false;
  bool show_help = false;

  friend bool operator==(const StartupOptions&, const StartupOptions&) = default;
};

// `args` excludes the program's own path and are valid UTF-8 texts.
StartupOptions parse_command_line(std::span<const std::string> args);
// The process's arguments as texts: bytes that are not UTF-8 are replaced,
// so a file name that cannot be represented opens as "not found" instead of
// ending the process.
std::vector<std::string> arguments_as_text(int argc, char** argv);

// "file:///C:/My%20Files/a.pdf" -> "C:/My Files/a.pdf"; anything that does not
// decode to a local path is returned unchanged.
std::string decode_file_url(std::string_view argument);

// The usage text without its final line feed (909 bytes).
std::string_view usage_text();
// "Quib Rado 0.21.1".
std::string version_line();

}  // namespace pdfdrell::startup
