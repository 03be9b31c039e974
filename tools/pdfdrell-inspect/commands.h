// The commands of pdfdrell-inspect. Each writes its JSON to `out` and gives
// the process exit status; an error is the engine's text on `err` and
// status 1.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace pdfdrell::inspect {

struct CommonOptions {
  std::string file;
  std::optional<std::string> password;
};

int run_info(const CommonOptions& options, std::ostream& out, std::ostream& err);
int run_walk(const CommonOptions& options, std::ostream& out, std::ostream& err);

}  // namespace pdfdrell::inspect
