// Reading keys for the page view: plain presses, presses with any modifiers
// and the clipboard events of a pass, all refused while plain keys are blocked.
#pragma once

#include <array>

#include "engine/ui/panes/doc_tab.h"
#include "engine/ui/toolkit/context.h"

namespace pdfdrell::ui::app {

// Consumes the presses of the key without modifiers.
bool key_pressed_plain(bool blocked, toolkit::Context& context, toolkit::Key key);
// A press of the key with any modifiers; nothing is consumed.
bool key_pressed_any(bool blocked, const toolkit::Context& context, toolkit::Key key);
// Whether a copy, a cut and a paste event arrived in this pass.
std::array<bool, 3> clipboard_events(bool blocked, const toolkit::Context& context);
// Goes back (or forward) one place in the tab's history of page jumps.
void step_view_history(panes::DocTab& tab, bool back);

}  // namespace pdfdrell::ui::app
