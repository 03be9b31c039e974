#include "engine/engine/canvas_filters.h"

namespace pdfdrell::engine {

std::optional<LinkSpot> LinkSpots::next() {
  while (at_ < ranges_.size() && at_ < candidates_.size()) {
    const CharacterRange range = ranges_[at_];
    LinkCandidate& candidate = candidates_[at_];
    ++at_;
    if (text_.text_range(range) != candidate.text) continue;
    std::vector<OpRect> rects = text_.range_rects(range);
    if (rects.empty()) continue;
    return LinkSpot{std::move(rects), std::move(candidate.target)};
  }
  return std::nullopt;
}

std::optional<std::pair<std::size_t, PicturePlacement>> PagePictures::next() {
  while (at_ < placements_.size()) {
    const std::size_t position = at_++;
    const PicturePlacement& p = placements_[position];
    if (!p.id) continue;
    if (p.kind == PicturePlacement::Kind::ThroughForm) {
      auto it = memo_.find(*p.id);
      if (it == memo_.end()) it = memo_.emplace(*p.id, leads_(*p.id)).first;
      if (!it->second) continue;
    }
    return std::make_pair(position, p);
  }
  return std::nullopt;
}

}  // namespace pdfdrell::engine
