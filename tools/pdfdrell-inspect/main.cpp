// pdfdrell-inspect: a developer's probe of the object model.
//
//   pdfdrell-inspect info FILE [--password P]
//   pdfdrell-inspect walk FILE [--password P]
//
// Whatever the file holds, the probe answers with JSON or with the engine's
// error text and exit status 1; it never crashes.
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pdfdrell-inspect/commands.h"

namespace {

constexpr std::string_view kUsage =
    "usage: pdfdrell-inspect COMMAND FILE [options]\n"
    "\n"
    "commands:\n"
    "  info FILE [--password P]   version, page count, page boxes, encryption,\n"
    "                             object count and repair warnings as JSON\n"
    "  walk FILE [--password P]   load every object and decode every stream;\n"
    "                             counts and failures as one JSON line\n"
    "\n"
    "options:\n"
    "  --password P   the user or owner password of an encrypted file\n"
    "  --help         this text\n";

struct UsageError {
  std::string text;
};

struct Command {
  std::string name;
  pdfdrell::inspect::CommonOptions common;
};

Command parse(const std::vector<std::string_view>& args) {
  Command command;
  std::vector<std::string_view> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--password") {
      if (i + 1 >= args.size()) throw UsageError{"--password needs a value"};
      command.common.password = std::string(args[++i]);
    } else if (arg.starts_with("--password=")) {
      command.common.password = std::string(arg.substr(11));
    } else if (arg.starts_with("--")) {
      throw UsageError{"unknown option " + std::string(arg)};
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.empty()) throw UsageError{"no command given"};
  command.name = positional[0];
  if (command.name != "info" && command.name != "walk") {
    throw UsageError{"unknown command " + command.name};
  }
  if (positional.size() != 2) throw UsageError{command.name + " takes one FILE"};
  command.common.file = positional[1];
  return command;
}

int run(const std::vector<std::string_view>& args) {
  for (std::string_view arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
  }
  Command command;
  try {
    command = parse(args);
  } catch (const UsageError& e) {
    std::cerr << "pdfdrell-inspect: " << e.text << "\n" << kUsage;
    return 1;
  }
  if (command.name == "info") return pdfdrell::inspect::run_info(command.common, std::cout, std::cerr);
  return pdfdrell::inspect::run_walk(command.common, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  // The one boundary of the tool: an internal fault becomes a message and
  // status 1 rather than an abort.
  try {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    return run(args);
  } catch (const std::bad_alloc&) {
    std::cerr << "out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << "internal error: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "internal error\n";
  }
  return 1;
}
