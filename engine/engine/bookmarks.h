// The top-level outline entries of a document that point at a page, for
// splitting it at its bookmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/cos/document.h"
#include "engine/engine/orderings.h"

namespace pdfdrell::engine {

class Engine;

// Entries with a title and a page target, by page, the first in outline
// order of each page. Entries whose target can't be resolved are left out.
std::vector<TopLevelBookmark> top_level_bookmarks(const cos::Document& document);
// The same for an open document; empty for an unknown id.
std::vector<TopLevelBookmark> top_level_bookmarks(const Engine& engine, std::uint64_t id);

}  // namespace pdfdrell::engine
