// Runs a program with an argument vector (never through a shell, so no
// argument can change what runs), empty standard input and standard error
// discarded, and reads its standard output.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/expected.h"
#include "engine/platform/system_error.h"

namespace pdfdrell::platform::detail {

struct ProgramResult {
  int exit_code = -1;  // -1 when it ended by a signal
  std::string output;
};

// `environment` entries ("NAME=value") are added to this process's own and
// replace variables of the same name. Output past `output_limit` bytes ends
// the reading, and the program with it.
Expected<ProgramResult, SystemError> run_program(const std::filesystem::path& program,
                                                 const std::vector<std::string>& arguments,
                                                 const std::vector<std::string>& environment,
                                                 std::size_t output_limit);

}  // namespace pdfdrell::platform::detail
