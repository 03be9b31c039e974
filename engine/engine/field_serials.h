// Serial numbers of a form's fields for the document scripts: a field keeps
// its number while it exists, a new field gets one never given before in this
// state, and a removed field loses its number for good.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/cos/object_id.h"

namespace pdfdrell::engine {

// The object number of the field's dictionary shifted left by 16 bits, or-ed
// with its generation: ordering keys orders fields by number, then generation.
inline std::uint64_t field_key(cos::ObjectId id) noexcept {
  return (std::uint64_t{id.number} << 16) | id.generation;
}

struct FieldSerials {
  // The keys of the form's fields at the last refresh, in list order.
  std::vector<std::uint64_t> keys;
  std::unordered_map<std::uint64_t, std::uint64_t> serials;
  std::uint64_t last_serial = 0;

  // Brings the numbers up to date with the form's fields (their dictionaries'
  // ids in the form's order). New fields are numbered in ascending key order;
  // the last serial saturates at the largest value.
  void refresh(std::span<const cos::ObjectId> fields);
};

}  // namespace pdfdrell::engine
