// The program's icon, drawn at any size: a red page with a folded corner.
#pragma once

#include "engine/ui/toolkit/context.h"

namespace pdfdrell::startup {

ui::toolkit::IconImage program_icon(int side);
// 16 × the window's scale, rounded, within 16..256.
int small_icon_side(float scale);

}  // namespace pdfdrell::startup
