// Reading colours as a device between the recorded page and the draw device:
// text (and line art when asked) in the reader's colours, images untouched,
// so one recording serves every colour mode.
#pragma once

#include "engine/render/detail/mupdf/mu_include.h"

namespace pdfdrell::render::detail::mu {

struct RecolourSetup {
  float text[3];        // RGB, 0 to 1
  float background[3];
  bool only_black;      // only black text and line art change
  bool line_art;        // paths change too: dark ones to the text colour,
                        // near-white fills (page backgrounds) to the background
};

// A device forwarding to `target` (kept, not owned) with colours replaced.
// Throws like any MuPDF constructor.
fz_device* new_recolour_device(fz_context* ctx, fz_device* target, const RecolourSetup& setup);

}  // namespace pdfdrell::render::detail::mu
