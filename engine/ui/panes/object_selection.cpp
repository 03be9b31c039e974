// The object-editing tool's selection on a tab: cleared, and set to what a
// paste added.
#include <cmath>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::panes {
namespace {

constexpr std::size_t kMaxSelectedObjects = 1000;

bool same_object(const ObjectEntry& a, const ObjectEntry& b) {
  if (a.kind != b.kind || a.identifier != b.identifier || a.name != b.name) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    if (!(std::fabs(a.bbox[i] - b.bbox[i]) < 0.01)) return false;
  }
  return true;
}

}  // namespace

void DocTab::clear_object_selection() {
  object_selection.reset();
  object_drag_active = false;
  object_hover.clear();
}

void DocTab::select_pasted_objects(std::uint64_t page, std::span<const ObjectEntry> before,
                                   std::span<const ObjectEntry> after) {
  std::vector<bool> used(before.size(), false);
  std::vector<ObjectEntry> added;
  for (const ObjectEntry& candidate : after) {
    bool matched = false;
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (!used[i] && same_object(before[i], candidate)) {
        used[i] = true;
        matched = true;
        break;
      }
    }
    if (!matched) added.push_back(candidate);
  }
  clear_object_selection();
  if (!added.empty() && added.size() <= kMaxSelectedObjects) {
    object_selection = ObjectSelection{page, std::move(added)};
  }
}

}  // namespace pdfdrell::ui::panes
