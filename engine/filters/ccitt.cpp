#include "engine/filters/ccitt.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "engine/filters/detail/fax_wall.h"
#include "engine/filters/detail/g4_encoder.h"

namespace pdfdrell::filters {
namespace {

constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t kMaxFaxColumns = 1 << 20;

std::uint64_t mul_sat(std::uint64_t a, std::uint64_t b) {
  return b != 0 && a > kMax64 / b ? kMax64 : a * b;
}
std::uint64_t add_sat(std::uint64_t a, std::uint64_t b) { return a > kMax64 - b ? kMax64 : a + b; }

// Clears the bits after the last pixel of every row.
void clear_padding(ByteVector& out, std::size_t row_bytes, std::uint64_t width) {
  const unsigned used = static_cast<unsigned>(width % 8);
  if (used == 0 || row_bytes == 0) return;
  const auto mask = static_cast<std::uint8_t>(0xFF << (8 - used));
  for (std::size_t i = row_bytes - 1; i < out.size(); i += row_bytes) out[i] &= mask;
}

// Group 3 data that begin with an end-of-line code (at least 11 zero bits and
// then a 1) are read without byte alignment, whatever the flag says: writers
// that set it wrongly are common, and aligned reading of such data fails.
bool starts_with_eol(ByteSpan data) {
  std::uint64_t zeros = 0;
  for (std::uint8_t byte : data) {
    if (byte == 0) {
      zeros += 8;
      continue;
    }
    for (int bit = 7; bit >= 0; --bit) {
      if (byte >> bit & 1) return zeros >= 11;
      ++zeros;
    }
  }
  return false;
}

struct Collector {
  ByteVector* out;
  bool failed = false;
};

bool collect(void* user, const std::uint8_t* data, std::size_t size) noexcept {
  auto* c = static_cast<Collector*>(user);
  try {
    c->out->insert(c->out->end(), data, data + size);
    return true;
  } catch (...) {
    c->failed = true;
    return false;
  }
}

}  // namespace

Expected<ByteVector, FilterError> encode_ccitt_g4(ByteSpan image, std::uint32_t width,
                                                  std::uint32_t height) {
  if (width < 1 || width > 32767) {
    return make_unexpected(FilterError::unsupported("CCITT Group 4 encoding of rows " +
                                                    std::to_string(width) + " samples wide"));
  }
  if (height == 0) {
    return make_unexpected(
        FilterError::unsupported("CCITT Group 4 encoding of an image without rows"));
  }
  const std::size_t row_bytes = (std::size_t{width} + 7) / 8;
  const std::uint64_t needed = std::uint64_t{height} * row_bytes;
  if (image.size() < needed) {
    return make_unexpected(FilterError::corrupt(
        "CCITTFaxDecode", std::to_string(image.size()) + " bytes for " + std::to_string(height) +
                              " rows of " + std::to_string(width) + " samples"));
  }
  // Fax coding calls 1 black; our images call 1 white.
  ByteVector inverted(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(needed));
  for (auto& b : inverted) b = static_cast<std::uint8_t>(~b);
  auto coded = detail::g4_encode_rows(inverted, width, height);
  if (!coded) throw std::runtime_error("the Group 4 encoder failed on valid rows");
  return std::move(*coded);
}

Expected<ByteVector, FilterError> decode_ccitt(ByteSpan coded, const CcittParams& params,
                                               std::uint32_t height, std::uint64_t& allowance) {
  std::uint64_t rows = height;
  if (params.rows >= 1 && params.rows <= 0xFFFFFFFFll) {
    rows = std::min<std::uint64_t>(rows, static_cast<std::uint64_t>(params.rows));
  }
  const std::uint64_t row_bytes =
      params.columns < 1 ? 0
                         : static_cast<std::uint64_t>(params.columns / 8 + (params.columns % 8 != 0));
  const std::uint64_t charge = add_sat(mul_sat(rows, row_bytes), mul_sat(coded.size(), 4));
  if (allowance < charge) {
    allowance = 0;
    return make_unexpected(FilterError::budget_spent());
  }
  allowance -= charge;
  if (params.columns < 1 || params.columns > kMaxFaxColumns) {
    return make_unexpected(FilterError::unsupported("CCITT fax rows " +
                                                    std::to_string(params.columns) +
                                                    " samples wide"));
  }
  ByteVector out;
  if (rows == 0) return out;

  detail::FaxSetup setup;
  if (params.k < 0) {
    setup.k = -1;
  } else {
    // MuPDF takes an int; every positive K means the same mixed coding.
    setup.k = static_cast<int>(std::min<std::int64_t>(params.k, std::numeric_limits<int>::max()));
  }
  setup.columns = static_cast<int>(params.columns);
  setup.rows = rows <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                   ? static_cast<int>(rows)
                   : 0;
  setup.end_of_line = params.end_of_line;
  setup.end_of_block = params.end_of_block;
  setup.black_is_1 = params.black_is_1;
  setup.encoded_byte_align = params.encoded_byte_align;
  if (params.k >= 0 && starts_with_eol(coded)) setup.encoded_byte_align = false;

  const std::uint64_t max_bytes = rows * row_bytes;  // paid for above, so it fits
  Collector collector{&out};
  detail::fax_decode(coded.data(), coded.size(), setup, max_bytes, collect, &collector);
  if (collector.failed) throw std::bad_alloc();
  out.resize(out.size() / row_bytes * row_bytes);  // whole rows only
  clear_padding(out, static_cast<std::size_t>(row_bytes), static_cast<std::uint64_t>(params.columns));
  return out;
}

}  // namespace pdfdrell::filters
