#include "engine/cos/indirect_object.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/cos/detail/decimal.h"
#include "engine/cos/lexer.h"
#include "engine/cos/names.h"
#include "engine/cos/parser.h"

namespace pdfdrell::cos {

namespace {

constexpr std::string_view kEndstream = "endstream";
constexpr std::size_t kHeaderWindow = 128;

// "digits digits obj" after white space and comments.
bool object_header_follows(Lexer lx) noexcept {
  lx.skip_whitespace();
  if (!detail::all_digits(lx.next_token())) return false;
  lx.skip_whitespace();
  if (!detail::all_digits(lx.next_token())) return false;
  return lx.match_keyword("obj");
}

// Whether the bytes at `at` look like the end of a stream, so that a declared
// length ending there can be trusted. Writers often misspell the keyword or
// leave it out before "endobj", hence the looser second and third tests.
bool stream_end_follows(ByteSpan file, std::size_t at) noexcept {
  Lexer lx(file, at);
  lx.skip_whitespace();
  if (lx.match_keyword(kEndstream)) return true;
  const bool short_keyword = lx.match_keyword("endstrea");
  const bool endobj = lx.match_keyword("endobj");
  lx.skip_whitespace();
  if (lx.at_end()) return true;
  if (!short_keyword && !endobj) return false;
  if (Lexer k = lx; k.match_keyword("xref")) return true;
  if (Lexer k = lx; k.match_keyword("trailer")) return true;
  if (Lexer k = lx; k.match_keyword("startxref")) return true;
  return object_header_follows(lx);
}

// The first endstream keyword at or after `from`.
std::optional<std::size_t> next_endstream(ByteSpan file, std::size_t from,
                                          const EndstreamOffsets* offsets) noexcept {
  if (offsets) {
    auto it = std::lower_bound(offsets->begin(), offsets->end(), std::uint64_t{from});
    if (it == offsets->end()) return std::nullopt;
    return static_cast<std::size_t>(*it);
  }
  const std::string_view text = as_chars(file);
  for (std::size_t p = text.find(kEndstream, from); p != std::string_view::npos;
       p = text.find(kEndstream, p + 1)) {
    if (is_endstream_at(file, p)) return p;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> declared_length(const Dictionary& dict,
                                             const LengthResolver& resolver) {
  const Object* length = dict.find(names::Length);
  if (!length) return std::nullopt;
  if (auto v = length->as_integer()) {
    if (*v < 0) return std::nullopt;
    return static_cast<std::uint64_t>(*v);
  }
  if (auto id = length->as_reference()) return resolver(*id);
  return std::nullopt;
}

// The stream data after the keyword "stream", which ends at `keyword_end`.
Expected<Object, CosError> read_stream_data(ByteSpan file, const StreamData* shared_file,
                                            Dictionary dict, std::size_t keyword_end,
                                            const LengthResolver& resolver,
                                            const EndstreamOffsets* endstream_offsets) {
  const std::size_t n = file.size();
  std::size_t data_start = keyword_end;
  {
    std::size_t p = keyword_end;
    while (p < n && (file[p] == ' ' || file[p] == '\t')) ++p;
    if (p < n && file[p] == '\r') {
      data_start = (p + 1 < n && file[p + 1] == '\n') ? p + 2 : p + 1;
    } else if (p < n && file[p] == '\n') {
      data_start = p + 1;
    }
  }

  std::optional<std::size_t> data_end;
  std::optional<std::size_t> fallback_end;
  if (auto length = declared_length(dict, resolver); length && *length <= n - data_start) {
    const std::size_t end = data_start + static_cast<std::size_t>(*length);
    if (stream_end_follows(file, end)) {
      data_end = end;
    } else {
      fallback_end = end;
    }
  }
  if (!data_end) {
    if (auto e = next_endstream(file, data_start, endstream_offsets)) {
      std::size_t end = *e;
      if (end > data_start && file[end - 1] == '\n') --end;
      if (end > data_start && file[end - 1] == '\r') --end;
      data_end = end;
    } else if (fallback_end) {
      data_end = fallback_end;
    } else {
      return make_unexpected(CosError::syntax("stream without endstream", data_start));
    }
  }

  const std::size_t buffer_size = shared_file && *shared_file ? (*shared_file)->size() : n;
  if (*data_end > buffer_size) {
    return make_unexpected(CosError::syntax("stream data past the end of the file", data_start));
  }
  const std::size_t length = *data_end - data_start;
  dict.set(names::Length, Object(static_cast<std::int64_t>(length)));
  Stream stream;
  stream.dict = std::move(dict);
  if (shared_file && *shared_file) {
    stream.data = *shared_file;
    stream.start = data_start;
    stream.end = *data_end;
  } else {
    stream.data = std::make_shared<const ByteVector>(file.begin() + data_start,
                                                     file.begin() + *data_end);
    stream.start = 0;
    stream.end = length;
  }
  return Object(std::move(stream));
}

}  // namespace

Expected<IndirectObject, CosError> read_indirect_object(ByteSpan file,
                                                        const StreamData* shared_file,
                                                        std::uint64_t offset,
                                                        LengthResolver length_resolver,
                                                        const EndstreamOffsets* endstream_offsets) {
  Lexer lx(file, static_cast<std::size_t>(std::min<std::uint64_t>(offset, file.size())));
  lx.skip_whitespace();
  const auto number = detail::parse_unsigned_decimal(lx.next_token());
  lx.skip_whitespace();
  const auto generation = detail::parse_unsigned_decimal(lx.next_token());
  if (!number || !generation) {
    return make_unexpected(CosError::syntax("expected object header", offset));
  }
  if (!lx.match_keyword("obj")) {
    return make_unexpected(CosError::syntax("expected 'obj'", lx.position()));
  }
  IndirectObject result;
  result.number = static_cast<std::uint32_t>(std::min<std::uint64_t>(*number, UINT32_MAX));
  result.generation = static_cast<std::uint16_t>(std::min<std::uint64_t>(*generation, UINT16_MAX));

  lx.reset_object_count();
  auto body = parse_object(lx, 0);
  if (!body) {
    // A stray delimiter before "endobj" is a damaged null, not a lost object.
    if (lx.match_keyword("endobj")) return result;
    return make_unexpected(std::move(body.error()));
  }
  lx.skip_whitespace();
  if (body->is_dictionary() && lx.match_keyword("stream")) {
    auto stream = read_stream_data(file, shared_file, std::move(body->dictionary()), lx.position(),
                                   length_resolver, endstream_offsets);
    if (!stream) return make_unexpected(std::move(stream.error()));
    result.object = std::move(*stream);
    return result;
  }
  result.object = std::move(*body);
  return result;
}

std::optional<std::uint16_t> object_header_at(ByteSpan file, std::uint32_t number,
                                              std::uint64_t offset) noexcept {
  if (offset > file.size()) return std::nullopt;
  const auto start = static_cast<std::size_t>(offset);
  Lexer lx(file.subspan(start, std::min(kHeaderWindow, file.size() - start)));
  lx.skip_whitespace();
  const auto n = detail::parse_unsigned_decimal(lx.next_token(), UINT32_MAX);
  if (!n || *n != number) return std::nullopt;
  lx.skip_whitespace();
  const auto g = detail::parse_unsigned_decimal(lx.next_token(), UINT16_MAX);
  if (!g || !lx.match_keyword("obj")) return std::nullopt;
  return static_cast<std::uint16_t>(*g);
}

bool is_endstream_at(ByteSpan bytes, std::uint64_t offset) noexcept {
  if (offset > bytes.size() || bytes.size() - offset < kEndstream.size()) return false;
  const auto p = static_cast<std::size_t>(offset);
  if (std::memcmp(bytes.data() + p, kEndstream.data(), kEndstream.size()) != 0) return false;
  const std::size_t after = p + kEndstream.size();
  return after == bytes.size() || !is_regular(bytes[after]);
}

EndstreamOffsets find_endstream_offsets(ByteSpan file) {
  EndstreamOffsets out;
  const std::string_view text = as_chars(file);
  for (std::size_t p = text.find(kEndstream); p != std::string_view::npos;
       p = text.find(kEndstream, p + 1)) {
    if (is_endstream_at(file, p)) out.push_back(p);
  }
  return out;
}

}  // namespace pdfdrell::cos
