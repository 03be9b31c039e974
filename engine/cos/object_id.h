// The identity of an indirect object: number and generation.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/keyed_hash.h"

namespace pdfdrell::cos {

struct ObjectId {
  std::uint32_t number = 0;
  std::uint16_t generation = 0;

  friend constexpr auto operator<=>(const ObjectId&, const ObjectId&) = default;
  friend constexpr bool operator==(const ObjectId&, const ObjectId&) = default;

  // "12 0 R": the form used in reference syntax, error texts and warnings.
  std::string to_string() const {
    return std::to_string(number) + ' ' + std::to_string(generation) + " R";
  }
};

}  // namespace pdfdrell::cos

// Identities come from files, so tables of them hash with the keyed hash.
template <>
struct std::hash<pdfdrell::cos::ObjectId> {
  std::size_t operator()(const pdfdrell::cos::ObjectId& id) const noexcept {
    return static_cast<std::size_t>(
        pdfdrell::keyed_hash((std::uint64_t{id.number} << 16) | id.generation));
  }
};
