// Carrying the changes of a document into a fresh copy of its stored file, so
// that saving that copy incrementally appends exactly the objects that differ.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/expected.h"
#include "engine/cos/error.h"

namespace pdfdrell::cos {

class Document;

// Compares `base` (opened afresh from the stored file) with `current` object
// by object and turns every difference into an entry of the base's object
// table: objects `current` lacks are deleted, new or differing ones copied,
// and the current trailer replaces the base's. On error the base may already
// hold part of the changes; the caller discards it.
Expected<void, CosError> absorb_changes(Document& base, const Document& current);

// The numbers of `current_numbers` not in `changed` (ascending) whose entry in
// the base places them in an object stream that is in `removed` or `changed`:
// the update that replaces or deletes that stream would otherwise lose them.
std::vector<std::uint32_t> changed_stream_members(std::span<const std::uint32_t> current_numbers,
                                                  std::span<const std::uint32_t> changed,
                                                  std::span<const std::uint32_t> removed,
                                                  const Document& base);

}  // namespace pdfdrell::cos
