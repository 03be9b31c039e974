// The one door to MuPDF's fax decoder. MuPDF reports errors by longjmp, so
// everything that touches it stays in fax_wall.cpp behind plain C-style calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pdfdrell::filters::detail {

struct FaxSetup {
  int k = 0;  // < 0 Group 4, 0 Group 3 one-dimensional, > 0 Group 3 mixed
  int columns = 1728;
  int rows = 0;  // 0: unknown
  bool end_of_line = false;
  bool encoded_byte_align = false;
  bool end_of_block = true;
  bool black_is_1 = false;
};

// Receives decoded bytes as they come; returns false to stop early. Must not throw.
using FaxSink = bool (*)(void* user, const std::uint8_t* data, std::size_t size) noexcept;

// Decodes until `max_bytes` were delivered, the data end or the decoder fails;
// damage only shortens the output.
void fax_decode(const std::uint8_t* data, std::size_t size, const FaxSetup& setup,
                std::uint64_t max_bytes, FaxSink sink, void* user) noexcept;

}  // namespace pdfdrell::filters::detail
