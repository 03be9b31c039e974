// Page labels from the catalog's /PageLabels number tree, for the structure
// report. The walk is hardened against hostile trees: depth, node, entry and
// pending-node counts, prefix sizes and the total size of all labels are
// bounded, and no node is read twice.
#pragma once

#include <string>
#include <vector>

#include "engine/cos/object.h"
#include "engine/render/inspect/context.h"

namespace pdfdrell::render {

// Replaces `labels[i]` (one per page of the context, in page order) with the
// label text the tree gives the page, and appends the notes for the user. On
// any failure no label changes and one note says why.
void apply_page_labels(const InspectContext& context, const cos::Dictionary& catalog,
                       std::vector<std::string>& labels, std::vector<std::string>& notes);

}  // namespace pdfdrell::render
