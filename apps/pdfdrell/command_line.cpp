#include "apps/pdfdrell/command_line.h"

#include "apps/pdfdrell/text.h"
#include "apps/pdfdrell/version.h"
#include "engine/base/log.h"

namespace pdfdrell::startup {
namespace {

constexpr std::string_view kUsage =
    "Usage: pdfdrell [options] [files\u2026]\n"
    "\n"
    "Opens the files in the PdfDrell desktop app.\n"
    "\n"
    "Options:\n"
    "  --two-paged                 open command-line PDFs in noncontinuous two-page view\n"
    "  --new-window                open a window of its own instead of passing the files to a "
    "running PdfDrell\n"
    "  --create-images [images\u2026]   put the images in one PDF and ask for the page DPI\n"
    "  --combine files\u2026            add the files to the Combine files tab, of a running "
    "PdfDrell if there is one\n"
    "  --control <file>            enable the UI control channel (pdfdrell-cli ui --control "
    "<file> \u2026)\n"
    "  --page N, --zoom 150, --layout continuous, --theme dark, \u2026\n"
    "                              view settings applied once the files are open\n"
    "  -h, --help                  print this and exit\n"
    "  --version                   print the version and exit\n"
    "\n"
    "To inspect, convert or edit PDFs from a script, use pdfdrell-cli (pdfdrell-cli --help).";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two characters that read as one hexadecimal byte; "+F" reads as 0x0F.
int hex_byte(char a, char b) {
  const int low = hex_value(b);
  if (low < 0) return -1;
  if (a == '+') return low;
  const int high = hex_value(a);
  return high < 0 ? -1 : high * 16 + low;
}

}  // namespace

std::string_view usage_text() { return kUsage; }

std::string version_line() { return std::string(kAppName) + " " + std::string(kVersion); }

std::string decode_file_url(std::string_view argument) {
  constexpr std::string_view kScheme = "file://";
  if (!argument.starts_with(kScheme)) return std::string(argument);
  std::string_view rest = argument.substr(kScheme.size());
  if (rest.size() > 8 && rest.starts_with("localhost")) rest.remove_prefix(9);
  if (rest.empty() || rest.front() != '/') return std::string(argument);
  if (rest.size() > 2 && rest[2] == ':') rest.remove_prefix(1);
  std::string decoded;
  decoded.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size()) {
      const int byte = hex_byte(rest[i + 1], rest[i + 2]);
      if (byte >= 0) {
        decoded += static_cast<char>(byte);
        i += 2;
        continue;
      }
    }
    decoded += rest[i];
  }
  if (!is_valid_utf8(decoded)) return std::string(argument);
  return decoded;
}

StartupOptions parse_command_line(std::span<const std::string> args) {
  StartupOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      options.show_help = true;
      break;
    }
    if (arg == "--version") {
      options.show_version = true;
      break;
    }
    if (arg == "--control") {
      if (i + 1 < args.size()) {
        options.control = args[++i];
      } else {
        options.control.reset();
      }
    } else if (arg == "--combine") {
      options.combine = true;
    } else if (arg == "--two-paged") {
      options.two_paged = true;
    } else if (arg == "--new-window") {
      options.new_window = true;
    } else if (arg == "--create-images") {
      options.create_images = true;
    } else if (arg.size() >= 12 && arg.starts_with("--two-paged=")) {
      log::warn("QuibRado::startup", arg + ": use --two-paged without a value");
    } else if (arg.starts_with("--")) {
      std::string_view name = arg;
      while (name.starts_with("--")) name.remove_prefix(2);
      std::string value = i + 1 < args.size() ? args[++i] : std::string();
      options.view_settings.emplace_back(std::string(name), std::move(value));
    } else {
      options.files.push_back(decode_file_url(arg));
    }
  }
  return options;
}

std::vector<std::string> arguments_as_text(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    args.push_back(to_valid_utf8(argv[i]));
  }
  return args;
}

}  // namespace pdfdrell::startup
