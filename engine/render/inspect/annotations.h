// The annotation step of the structure report: every page's /Annots read once
// into comment records, link records and attachment entries, within the
// report's memory limit for records and its shared text budget.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/inspect/action.h"
#include "engine/render/inspect/attachments.h"
#include "engine/render/inspect/comment_record.h"
#include "engine/render/inspect/context.h"

namespace pdfdrell::render {

struct LinkRecord {
  std::vector<Quad> quads;  // empty: the whole rect
  ActionSummary target;
  std::uint64_t page = 0;
  std::uint64_t index = 0;
  Rect rect{};
  friend bool operator==(const LinkRecord&, const LinkRecord&) = default;
};

// The estimated memory of all comment records of one report: 64 MiB.
inline constexpr std::uint64_t kAnnotationLimit = 67108864;

struct DocumentReport;

// Appends to the report's annotations, links and attachments; may set
// has_javascript; reads base_uri. Texts are charged to `budget`.
void inspect_annotations(const InspectContext& context, DocumentReport& report, std::uint64_t& budget);

}  // namespace pdfdrell::render
