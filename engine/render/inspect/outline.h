// The document outline (bookmarks) and the page transitions of the
// structure report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/cos/object.h"
#include "engine/render/inspect/action.h"
#include "engine/render/inspect/comment_record.h"
#include "engine/render/inspect/context.h"
#include "engine/render/inspect/destination.h"

namespace pdfdrell::render {

struct OutlineNode {
  std::optional<ResolvedDestination> destination;
  std::string title;
  std::vector<OutlineNode> children;
  std::optional<ActionSummary> action;  // when it leads nowhere in this document
  std::optional<Color> colour;
  bool open = false;
  bool italic = false;
  bool bold = false;
  friend bool operator==(const OutlineNode&, const OutlineNode&) = default;
};

inline constexpr std::size_t kMaxOutlineItems = 10000;
inline constexpr std::size_t kMaxOutlineDepth = 32;

// Reads /Outlines into `outline`; sets `more` when a limit cut the tree.
// Titles are charged to the context's budget, actions to `report_budget`.
void read_outline(InspectContext& context, const cos::Dictionary& catalog, std::vector<OutlineNode>& outline,
                  bool& more, std::uint64_t& report_budget);

struct TransitionRecord {
  std::uint64_t page = 0;
  std::optional<float> display;
  std::optional<std::uint8_t> style;
  float duration = 1;
  bool horizontal = true;
  bool inward = true;
  std::optional<std::uint16_t> direction = 0;
  float scale = 1;
  bool opaque = false;
  friend bool operator==(const TransitionRecord&, const TransitionRecord&) = default;
};

// 0 Split, 1 Blinds, 2 Box, 3 Wipe, 4 Dissolve, 5 Glitter, 6 R, 7 Fly, 8 Push,
// 9 Cover, 10 Uncover, 11 Fade; any other name 6.
std::uint8_t transition_style_index(std::string_view name);

// An Integer or a Real entry (resolved) as a finite 32-bit float.
std::optional<float> read_number(const InspectContext& context, const cos::Dictionary& dictionary,
                                 std::string_view key);

// One record per page that has a display time or a transition.
void read_transitions(const InspectContext& context, std::vector<TransitionRecord>& transitions);

}  // namespace pdfdrell::render
