#include "engine/filters/predictor.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace pdfdrell::filters {
namespace {

constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();

bool is_png(std::int64_t predictor) { return predictor >= 10 && predictor <= 15; }

std::uint8_t paeth(int left, int up, int upper_left) {
  const int pa = std::abs(up - upper_left);
  const int pb = std::abs(left - upper_left);
  const int pc = std::abs(left + up - 2 * upper_left);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(left);
  if (pb <= pc) return static_cast<std::uint8_t>(up);
  return static_cast<std::uint8_t>(upper_left);
}

// Sample access for 1, 2 and 4 bit samples packed most significant bit first.
unsigned read_bits(const std::uint8_t* row, std::uint64_t index, unsigned bits) {
  const std::uint64_t bit = index * bits;
  const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
  return (row[bit / 8] >> shift) & ((1u << bits) - 1);
}

void write_bits(std::uint8_t* row, std::uint64_t index, unsigned bits, unsigned value) {
  const std::uint64_t bit = index * bits;
  const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
  const unsigned mask = ((1u << bits) - 1) << shift;
  row[bit / 8] = static_cast<std::uint8_t>((row[bit / 8] & ~mask) | ((value << shift) & mask));
}

// Adds (decode) or subtracts (encode) each sample's left neighbour `colors`
// places earlier, modulo 2^bits, over one chunk of a row.
void tiff_chunk(std::uint8_t* row, std::uint64_t length, const PredictorLayout& l, bool decode) {
  const unsigned bits = static_cast<unsigned>(l.bits_per_component);
  const std::uint64_t n = std::min(l.samples_per_row, length * 8 / bits);
  const std::uint64_t c = l.colors;
  if (n <= c) return;
  switch (bits) {
    case 8:
      if (decode) {
        for (std::uint64_t i = c; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - c]);
      } else {
        for (std::uint64_t i = n - 1; i >= c; --i) row[i] = static_cast<std::uint8_t>(row[i] - row[i - c]);
      }
      break;
    case 16: {
      auto get = [row](std::uint64_t i) { return unsigned(row[2 * i]) << 8 | row[2 * i + 1]; };
      auto put = [row](std::uint64_t i, unsigned v) {
        row[2 * i] = static_cast<std::uint8_t>(v >> 8);
        row[2 * i + 1] = static_cast<std::uint8_t>(v);
      };
      if (decode) {
        for (std::uint64_t i = c; i < n; ++i) put(i, (get(i) + get(i - c)) & 0xFFFF);
      } else {
        for (std::uint64_t i = n - 1; i >= c; --i) put(i, (get(i) - get(i - c)) & 0xFFFF);
      }
      break;
    }
    default: {
      const unsigned mask = (1u << bits) - 1;
      if (decode) {
        for (std::uint64_t i = c; i < n; ++i)
          write_bits(row, i, bits, (read_bits(row, i, bits) + read_bits(row, i - c, bits)) & mask);
      } else {
        for (std::uint64_t i = n - 1; i >= c; --i)
          write_bits(row, i, bits, (read_bits(row, i, bits) - read_bits(row, i - c, bits)) & mask);
      }
      break;
    }
  }
}

void tiff_all_rows(ByteVector& data, const PredictorLayout& l, bool decode) {
  const std::uint64_t size = data.size();
  for (std::uint64_t start = 0; start < size; start += std::min(l.row_bytes, size - start)) {
    tiff_chunk(data.data() + start, std::min(l.row_bytes, size - start), l, decode);
  }
}

}  // namespace

Expected<PredictorLayout, std::string> PredictorLayout::from_params(const FilterParams& p) {
  const std::int64_t bpc = p.bits_per_component;
  if (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16) {
    return make_unexpected("invalid BitsPerComponent " + std::to_string(bpc));
  }
  if (p.colors < 1 || p.colors > 255) {
    return make_unexpected("invalid Colors " + std::to_string(p.colors));
  }
  if (p.columns < 1) {
    return make_unexpected("invalid Columns " + std::to_string(p.columns));
  }
  PredictorLayout l;
  l.bits_per_component = static_cast<std::uint64_t>(bpc);
  l.colors = static_cast<std::uint64_t>(p.colors);
  l.columns = static_cast<std::uint64_t>(p.columns);
  if (l.columns > kMax64 / l.colors || l.columns * l.colors > kMax64 / l.bits_per_component) {
    return make_unexpected("Columns " + std::to_string(p.columns) + " too large");
  }
  const std::uint64_t bits_per_row = l.columns * l.colors * l.bits_per_component;
  l.bytes_per_pixel = (l.bits_per_component * l.colors + 7) / 8;
  l.row_bytes = bits_per_row / 8 + (bits_per_row % 8 != 0 ? 1 : 0);
  l.samples_per_row = l.colors * l.columns;
  return l;
}

StageOutcome decode_predictor(const FilterParams& params, ByteVector data,
                              std::string_view filter_name) {
  StageOutcome result;
  if (params.predictor == 1) {
    result.output = std::move(data);
    return result;
  }
  if (params.predictor != 2 && !is_png(params.predictor)) {
    result.error = FilterError::corrupt(filter_name,
                                        "invalid Predictor " + std::to_string(params.predictor));
    return result;
  }
  auto layout = PredictorLayout::from_params(params);
  if (!layout) {
    result.error = FilterError::corrupt(filter_name, std::move(layout.error()));
    return result;
  }
  const PredictorLayout& l = *layout;
  if (params.predictor == 2) {
    tiff_all_rows(data, l, /*decode=*/true);
    result.output = std::move(data);
    return result;
  }

  const std::size_t size = data.size();
  const std::size_t bpp = static_cast<std::size_t>(l.bytes_per_pixel);
  // row_bytes may be far larger than the data: everything is bounded by size.
  const std::size_t row_bytes = static_cast<std::size_t>(std::min<std::uint64_t>(l.row_bytes, size));
  ByteVector previous(row_bytes, 0);
  ByteVector& out = result.output;
  out.reserve(size);
  std::size_t pos = 0;
  while (pos < size) {
    const std::uint8_t type = data[pos++];
    const std::size_t n = std::min(row_bytes, size - pos);
    if (type > 4) {
      result.error = FilterError::corrupt(filter_name,
                                          "invalid PNG filter type " + std::to_string(type));
      return result;
    }
    const std::uint8_t* in = data.data() + pos;
    const std::size_t start = out.size();
    out.resize(start + n);
    std::uint8_t* row = out.data() + start;
    const std::uint8_t* up = previous.data();
    switch (type) {
      case 0:
        std::copy(in, in + n, row);
        break;
      case 1:
        for (std::size_t i = 0; i < n; ++i)
          row[i] = static_cast<std::uint8_t>(in[i] + (i >= bpp ? row[i - bpp] : 0));
        break;
      case 2:
        for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<std::uint8_t>(in[i] + up[i]);
        break;
      case 3:
        for (std::size_t i = 0; i < n; ++i) {
          const unsigned left = i >= bpp ? row[i - bpp] : 0;
          row[i] = static_cast<std::uint8_t>(in[i] + ((left + up[i]) >> 1));
        }
        break;
      case 4:
        for (std::size_t i = 0; i < n; ++i) {
          const int left = i >= bpp ? row[i - bpp] : 0;
          const int upper_left = i >= bpp ? up[i - bpp] : 0;
          row[i] = static_cast<std::uint8_t>(in[i] + paeth(left, up[i], upper_left));
        }
        break;
    }
    std::copy(row, row + n, previous.begin());
    pos += n;
  }
  return result;
}

StageOutcome apply_stage_predictor(StageOutcome stage, const FilterParams& params,
                                   std::string_view filter_name) {
  StageOutcome predicted = decode_predictor(params, std::move(stage.output), filter_name);
  if (stage.ok()) {
    predicted.extra_work = stage.extra_work;
    return predicted;
  }
  // The stage's own error is what went wrong; the predictor only shapes what is kept.
  stage.output = std::move(predicted.output);
  return stage;
}

void png_filter_row(std::uint8_t type, ByteSpan row, ByteSpan previous,
                    std::size_t bpp, ByteVector& out) {
  out.push_back(type);
  const std::size_t n = row.size();
  const std::size_t start = out.size();
  out.resize(start + n);
  std::uint8_t* dst = out.data() + start;
  for (std::size_t i = 0; i < n; ++i) {
    const int left = i >= bpp ? row[i - bpp] : 0;
    const int up = previous[i];
    const int upper_left = i >= bpp ? previous[i - bpp] : 0;
    int p = 0;
    switch (type) {
      case 1: p = left; break;
      case 2: p = up; break;
      case 3: p = (left + up) >> 1; break;
      case 4: p = paeth(left, up, upper_left); break;
      default: break;
    }
    dst[i] = static_cast<std::uint8_t>(row[i] - p);
  }
}

Expected<ByteVector, FilterError> encode_predictor(const FilterParams& params, ByteSpan raw) {
  if (params.predictor == 1) return ByteVector(raw.begin(), raw.end());
  if (params.predictor != 2 && !is_png(params.predictor)) {
    return make_unexpected(
        FilterError::unsupported("Predictor " + std::to_string(params.predictor)));
  }
  auto layout = PredictorLayout::from_params(params);
  if (!layout) return make_unexpected(FilterError::unsupported(std::move(layout.error())));
  const PredictorLayout& l = *layout;
  if (params.predictor == 2) {
    ByteVector data(raw.begin(), raw.end());
    tiff_all_rows(data, l, /*decode=*/false);
    return data;
  }

  const std::size_t size = raw.size();
  const std::size_t bpp = static_cast<std::size_t>(l.bytes_per_pixel);
  const std::size_t row_bytes = static_cast<std::size_t>(std::min<std::uint64_t>(l.row_bytes, size));
  ByteVector out;
  if (size == 0) return out;
  const std::size_t rows = (size + row_bytes - 1) / row_bytes;
  out.reserve(size + rows);
  const ByteVector zeros(row_bytes, 0);
  ByteSpan previous = zeros;
  ByteVector scratch;
  for (std::size_t pos = 0; pos < size; pos += row_bytes) {
    const ByteSpan row = raw.subspan(pos, std::min(row_bytes, size - pos));
    if (params.predictor != 15) {
      png_filter_row(static_cast<std::uint8_t>(params.predictor - 10), row, previous, bpp, out);
    } else {
      std::uint8_t best_type = 0;
      std::uint64_t best_sum = 0;
      for (std::uint8_t type = 0; type <= 4; ++type) {
        scratch.clear();
        png_filter_row(type, row, previous, bpp, scratch);
        std::uint64_t sum = 0;
        for (std::size_t i = 1; i < scratch.size(); ++i) {
          sum += static_cast<std::uint64_t>(std::abs(static_cast<int>(static_cast<std::int8_t>(scratch[i]))));
        }
        if (type == 0 || sum < best_sum) {
          best_type = type;
          best_sum = sum;
        }
      }
      png_filter_row(best_type, row, previous, bpp, out);
    }
    previous = row;
  }
  return out;
}

}  // namespace pdfdrell::filters
