// pdfdrell-inspect render: one page through the render pool into a PNG.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "tools/pdfdrell-inspect/commands.h"

namespace pdfdrell::inspect {

struct RenderCommand {
  std::string page;  // 1-based, as typed
  std::string scale = "1";
  std::string out;
};

// The PNG is the page's RGBA pixels composited over white; a failure is the
// renderer's text on `err` and status 1.
int run_render(const CommonOptions& options, const RenderCommand& render, std::ostream& err);

}  // namespace pdfdrell::inspect
