// The system's secure random source, for keys, salts and hash keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pdfdrell {

// Fills `out` from getrandom. False when the source fails before every byte
// is filled; what was written is then wiped, so a caller cannot use half a key
// by mistake.
[[nodiscard]] bool fill_secure_random(std::span<std::uint8_t> out) noexcept;

}  // namespace pdfdrell
