// How many bytes copying an object costs, by estimate. The page-tree walk
// charges every inherited value it copies into a page against a budget, so a
// hostile file cannot make it copy one huge Resources dictionary into a
// million pages.
#pragma once

#include <cstdint>

#include "engine/cos/object.h"

namespace pdfdrell::page_tree {

// 56 bytes per value plus the bytes of strings, names and keys; a stream
// counts as its dictionary (its data are shared, never copied). Nesting
// deeper than 256 levels gives the largest value. Sums saturate.
// Not cos's estimated_write_size: a page copy shares stream data and holds no 96-byte entries.
std::uint64_t estimated_size(const cos::Object& object, std::uint32_t depth = 0);

}  // namespace pdfdrell::page_tree
