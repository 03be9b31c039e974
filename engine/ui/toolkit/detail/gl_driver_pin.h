// Under the leak checker, the OpenGL driver's own allocations would be
// reported as leaks of unknown origin once the driver is unloaded at exit.
// Sanitizer builds keep the driver loaded and name it in the suppressions;
// other builds do nothing here.
#pragma once

namespace pdfdrell::ui::toolkit::detail {

void pin_gl_drivers();

}  // namespace pdfdrell::ui::toolkit::detail
