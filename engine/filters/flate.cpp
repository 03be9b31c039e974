#include "engine/filters/flate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace pdfdrell::filters {
namespace {

constexpr std::string_view kFilter = "FlateDecode";
constexpr std::size_t kMaxChunk = std::numeric_limits<uInt>::max();

bool has_zlib_header(ByteSpan d) {
  return d.size() >= 2 && (d[0] & 0x0F) == 8 && (d[0] & 0x80) == 0 &&
         (static_cast<unsigned>(d[0]) * 256 + d[1]) % 31 == 0;
}

// Owns one z_stream for the length of an inflate.
class Inflater {
 public:
  Inflater() {
    if (inflateInit2(&z_, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
  }
  ~Inflater() { inflateEnd(&z_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  z_stream& z() { return z_; }

 private:
  z_stream z_{};
};

}  // namespace

StageOutcome inflate_raw(ByteSpan data, std::uint64_t limit) {
  StageOutcome result;
  // The buffer may hold one byte beyond the limit: that byte is how an
  // overflow is seen without inflating further.
  const std::uint64_t max_size = result.output.max_size();
  const std::uint64_t cap = limit < max_size ? limit + 1 : max_size;
  const std::uint64_t growth_floor =
      std::max<std::uint64_t>(4096, data.size() > max_size / 2 ? max_size : data.size() * 2);

  Inflater inflater;
  z_stream& z = inflater.z();
  ByteVector& out = result.output;
  std::size_t produced = 0;
  std::size_t in_pos = 0;

  auto fail = [&](std::string detail) {
    out.resize(produced);
    result.error = FilterError::corrupt(kFilter, std::move(detail));
    return std::move(result);
  };
  auto over_limit = [&] {
    out = ByteVector();
    result.error = FilterError::output_limit(limit);
    return std::move(result);
  };

  for (;;) {
    if (produced == out.size()) {
      if (out.size() >= cap) return over_limit();
      const std::uint64_t grow = std::max<std::uint64_t>(growth_floor, out.size());
      const std::uint64_t new_size = std::min<std::uint64_t>(cap, out.size() + std::min(grow, cap));
      out.resize(static_cast<std::size_t>(new_size));
    }
    const std::size_t in_chunk = std::min(kMaxChunk, data.size() - in_pos);
    const std::size_t out_chunk = std::min(kMaxChunk, out.size() - produced);
    // zlib never writes through next_in; the cast only fits its C interface.
    z.next_in = const_cast<Bytef*>(data.data() + in_pos);
    z.avail_in = static_cast<uInt>(in_chunk);
    z.next_out = out.data() + produced;
    z.avail_out = static_cast<uInt>(out_chunk);

    const int rc = inflate(&z, Z_NO_FLUSH);
    const std::size_t consumed = in_chunk - z.avail_in;
    const std::size_t written = out_chunk - z.avail_out;
    in_pos += consumed;
    produced += written;

    if (produced > limit) return over_limit();
    if (rc == Z_STREAM_END) {
      out.resize(produced);
      return result;
    }
    if (rc == Z_NEED_DICT) return fail("deflate decompression error: requires a dictionary");
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      if (z.msg != nullptr) return fail(std::string("deflate decompression error: ") + z.msg);
      return fail("deflate decompression error");
    }
    if (produced == out.size()) continue;  // full: grow and go on
    const bool progress = consumed > 0 || written > 0;
    if (in_pos >= data.size() || !progress) return fail("unexpected end of deflate data");
  }
}

StageOutcome flate_decode(ByteSpan data, std::uint64_t limit, FlateRetry& retry) {
  if (!has_zlib_header(data)) return inflate_raw(data, limit);
  if (data[1] & 0x20) {
    StageOutcome refused;
    refused.error = FilterError::corrupt(kFilter, "zlib preset dictionary is not allowed in PDF");
    return refused;
  }
  StageOutcome first = inflate_raw(data.subspan(2), limit);
  if (first.ok() || first.error->kind != FilterError::Corrupt || !first.output.empty()) {
    return first;
  }
  // Some writers emit raw deflate whose first two bytes happen to look like a
  // zlib header; the whole data as raw deflate is the second reading.
  if (!retry.limit) {
    StageOutcome spent;
    spent.error = FilterError::budget_spent();
    return spent;
  }
  retry.attempted = true;
  StageOutcome second = inflate_raw(data, *retry.limit);
  if (second.ok() || second.error->kind != FilterError::Corrupt) return second;
  first.extra_work = second.output.size();
  return first;
}

StageOutcome flate_decode(ByteSpan data, std::uint64_t limit) {
  FlateRetry retry{limit};
  return flate_decode(data, limit, retry);
}

ByteVector flate_encode(ByteSpan data) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
  ByteVector out(data.size() / 2 + 64);
  std::size_t produced = 0;
  std::size_t in_pos = 0;
  for (;;) {
    if (produced == out.size()) out.resize(out.size() * 2);
    const std::size_t in_chunk = std::min(kMaxChunk, data.size() - in_pos);
    const std::size_t out_chunk = std::min(kMaxChunk, out.size() - produced);
    z.next_in = const_cast<Bytef*>(data.data() + in_pos);
    z.avail_in = static_cast<uInt>(in_chunk);
    z.next_out = out.data() + produced;
    z.avail_out = static_cast<uInt>(out_chunk);
    const bool last_input = in_pos + in_chunk == data.size();
    const int rc = deflate(&z, last_input ? Z_FINISH : Z_NO_FLUSH);
    in_pos += in_chunk - z.avail_in;
    produced += out_chunk - z.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      deflateEnd(&z);
      throw std::logic_error("deflate failed on a well-formed stream");
    }
  }
  deflateEnd(&z);
  out.resize(produced);
  return out;
}

}  // namespace pdfdrell::filters
