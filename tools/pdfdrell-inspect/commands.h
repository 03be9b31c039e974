// The commands of pdfdrell-inspect. Each writes its JSON to `out` and gives
// the process exit status; an error is the engine's text on `err` and
// status 1.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pdfdrell::inspect {

struct CommonOptions {
  std::string file;
  std::optional<std::string> password;
};

struct SaveCommand {
  enum class Mode {
    Auto,         // an incremental update when the document allows one
    Full,         // a complete new file
    Incremental,  // an incremental update, or an error
  };
  std::string out;
  Mode mode = Mode::Auto;
  // Document information entries set as text strings before saving.
  std::vector<std::pair<std::string, std::string>> set_info;
};

int run_info(const CommonOptions& options, std::ostream& out, std::ostream& err);
int run_walk(const CommonOptions& options, std::ostream& out, std::ostream& err);
int run_save(const CommonOptions& options, const SaveCommand& save, std::ostream& out,
             std::ostream& err);

}  // namespace pdfdrell::inspect
