// pdfdrell-inspect: a developer's probe of the object model.
//
//   pdfdrell-inspect info FILE [--password P]
//   pdfdrell-inspect walk FILE [--password P] [--content]
//   pdfdrell-inspect save FILE OUT [--password P] [--full | --incremental]
//                         [--set-info KEY=VALUE]...
//                         [--encrypt LEVEL [--user U] [--owner O] | --decrypt]
//   pdfdrell-inspect render FILE PAGE [--password P] [--scale S] -o OUT.png
//   pdfdrell-inspect report FILE [--password P]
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
#include "tools/pdfdrell-inspect/render_command.h"
#include "tools/pdfdrell-inspect/report_command.h"

namespace {

constexpr std::string_view kUsage =
    "usage: pdfdrell-inspect COMMAND FILE [options]\n"
    "\n"
    "commands:\n"
    "  info FILE [--password P]   version, page count, page boxes, encryption,\n"
    "                             object count and repair warnings as JSON\n"
    "  walk FILE [--password P] [--content]\n"
    "                             load every object and decode every stream\n"
    "                             within the default budgets (DCT and JPX data\n"
    "                             are skipped); counts and failures as one JSON line\n"
    "  save FILE OUT [--password P] [--full | --incremental] [--set-info KEY=VALUE]...\n"
    "       [--encrypt LEVEL [--user U] [--owner O] | --decrypt]\n"
    "                             save the document to OUT: as an incremental\n"
    "                             update when it allows one, else in full\n"
    "  render FILE PAGE [--password P] [--scale S] -o OUT.png\n"
    "                             draw page PAGE (from 1) at S pixels per point\n"
    "                             (default 1) into a PNG over white\n"
    "  report FILE [--password P] the document structure report as JSON\n"
    "\n"
    "options:\n"
    "  --password P         the user or owner password of an encrypted file\n"
    "  --full               write a complete new file\n"
    "  --incremental        append an update to the file's bytes, or fail\n"
    "  --set-info KEY=VALUE set a document information entry (repeatable)\n"
    "  --scale S            render: pixels per point\n"
    "  -o OUT.png           render: the PNG to write\n"
    "  --encrypt LEVEL      protect the saved file with passwords; LEVEL is\n"
    "                       rc4-40, rc4-128, aes-128 or aes-256\n"
    "  --user U             the open password of --encrypt\n"
    "  --owner O            the permissions password of --encrypt; without\n"
    "                       one a random password is made and all\n"
    "                       permissions are granted\n"
    "  --decrypt            save the file without security\n"
    "  --content            walk: parse every page's content into operations,\n"
    "                       write them back and list the pages that change\n"
    "  --help               this text\n";

struct UsageError {
  std::string text;
};

struct Command {
  std::string name;
  pdfdrell::inspect::CommonOptions common;
  pdfdrell::inspect::WalkCommand walk;
  pdfdrell::inspect::SaveCommand save;
  pdfdrell::inspect::RenderCommand render;
  bool security_options = false;  // any of --encrypt, --decrypt, --user, --owner
};

using Mode = pdfdrell::inspect::SaveCommand::Mode;
using Security = pdfdrell::inspect::SaveCommand::Security;

// The value of an option given as "--name VALUE" or "--name=VALUE", or
// nothing when args[i] is another option.
std::optional<std::string_view> option_value(const std::vector<std::string_view>& args,
                                             std::size_t& i, std::string_view name) {
  const std::string_view arg = args[i];
  if (arg == name) {
    if (i + 1 >= args.size()) throw UsageError{std::string(name) + " needs a value"};
    return args[++i];
  }
  if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
    return arg.substr(name.size() + 1);
  }
  return std::nullopt;
}

void set_security(Command& command, Security security) {
  if (command.save.security != Security::Keep && command.save.security != security) {
    throw UsageError{"--encrypt and --decrypt exclude each other"};
  }
  command.save.security = security;
  command.security_options = true;
}

void set_mode(Command& command, Mode mode) {
  if (command.save.mode != Mode::Auto && command.save.mode != mode) {
    throw UsageError{"--full and --incremental exclude each other"};
  }
  command.save.mode = mode;
}

void add_info(Command& command, std::string_view entry) {
  const auto equals = entry.find('=');
  if (equals == std::string_view::npos || equals == 0) {
    throw UsageError{"--set-info needs KEY=VALUE"};
  }
  command.save.set_info.emplace_back(std::string(entry.substr(0, equals)),
                                     std::string(entry.substr(equals + 1)));
}

Command parse(const std::vector<std::string_view>& args) {
  Command command;
  bool has_out = false, has_scale = false;
  std::vector<std::string_view> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--password") {
      if (i + 1 >= args.size()) throw UsageError{"--password needs a value"};
      command.common.password = std::string(args[++i]);
    } else if (arg.starts_with("--password=")) {
      command.common.password = std::string(arg.substr(11));
    } else if (arg == "--full") {
      set_mode(command, Mode::Full);
    } else if (arg == "--incremental") {
      set_mode(command, Mode::Incremental);
    } else if (arg == "--set-info") {
      if (i + 1 >= args.size()) throw UsageError{"--set-info needs KEY=VALUE"};
      add_info(command, args[++i]);
    } else if (arg.starts_with("--set-info=")) {
      add_info(command, arg.substr(11));
    } else if (arg == "--scale" || arg == "-o") {
      if (i + 1 >= args.size()) throw UsageError{std::string(arg) + " needs a value"};
      (arg == "-o" ? command.render.out : command.render.scale) = std::string(args[++i]);
      (arg == "-o" ? has_out : has_scale) = true;
    } else if (auto level = option_value(args, i, "--encrypt")) {
      const auto parsed = pdfdrell::inspect::parse_encryption_level(*level);
      if (!parsed) throw UsageError{"--encrypt needs one of rc4-40, rc4-128, aes-128, aes-256"};
      set_security(command, Security::Encrypt);
      command.save.level = *parsed;
    } else if (auto user = option_value(args, i, "--user")) {
      command.save.user_password = std::string(*user);
      command.security_options = true;
    } else if (auto owner = option_value(args, i, "--owner")) {
      command.save.owner_password = std::string(*owner);
      command.security_options = true;
    } else if (arg == "--decrypt") {
      set_security(command, Security::Decrypt);
    } else if (arg == "--content") {
      command.walk.content = true;
    } else if (arg.starts_with("--")) {
      throw UsageError{"unknown option " + std::string(arg)};
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.empty()) throw UsageError{"no command given"};
  command.name = positional[0];
  if (command.name != "render" && (has_out || has_scale)) {
    throw UsageError{"--scale and -o are options of render"};
  }
  if (command.name == "save") {
    if (positional.size() != 3) throw UsageError{"save takes FILE and OUT"};
    command.save.out = positional[2];
    if (command.walk.content) throw UsageError{"--content is an option of walk"};
    const bool passwords =
        !command.save.user_password.empty() || !command.save.owner_password.empty();
    if ((command.save.security == Security::Keep && command.security_options) ||
        (command.save.security == Security::Decrypt && passwords)) {
      throw UsageError{"--user and --owner go with --encrypt"};
    }
    if (command.save.security == Security::Encrypt && !passwords) {
      throw UsageError{"--encrypt needs --user or --owner"};
    }
  } else if (command.name == "render") {
    if (positional.size() != 3) throw UsageError{"render takes FILE and PAGE"};
    if (!has_out) throw UsageError{"render needs -o OUT.png"};
    command.render.page = positional[2];
  } else if (command.name == "info" || command.name == "walk" || command.name == "report") {
    if (positional.size() != 2) throw UsageError{command.name + " takes one FILE"};
    if (command.save.mode != Mode::Auto || !command.save.set_info.empty()) {
      throw UsageError{"--full, --incremental and --set-info are options of save"};
    }
    if (command.security_options) {
      throw UsageError{"--encrypt, --decrypt, --user and --owner are options of save"};
    }
    if (command.name != "walk" && command.walk.content) {
      throw UsageError{"--content is an option of walk"};
    }
  } else {
    throw UsageError{"unknown command " + command.name};
  }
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
  using namespace pdfdrell::inspect;
  if (command.name == "info") return run_info(command.common, std::cout, std::cerr);
  if (command.name == "walk") return run_walk(command.common, command.walk, std::cout, std::cerr);
  if (command.name == "render") return run_render(command.common, command.render, std::cerr);
  if (command.name == "report") return run_report(command.common, std::cout, std::cerr);
  return run_save(command.common, command.save, std::cout, std::cerr);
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
