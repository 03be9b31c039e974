// The MuPDF side of context.h, for the files of this folder.
#pragma once

#include "engine/render/detail/mupdf/context.h"
#include "engine/render/detail/mupdf/mu_include.h"

namespace pdfdrell::render::detail::mu {

// This thread's clone of the base context; null when MuPDF could not be set up.
fz_context* thread_context() noexcept;

// Copies MuPDF's message of the error just caught into `out` (always
// terminated).
void copy_caught_message(fz_context* ctx, char (&out)[256]) noexcept;

}  // namespace pdfdrell::render::detail::mu
