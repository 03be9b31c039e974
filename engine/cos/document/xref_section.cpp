#include "engine/cos/document/xref_section.h"

#include <algorithm>
#include <variant>

#include "engine/cos/detail/decimal.h"
#include "engine/cos/document/detail/xref_row.h"
#include "engine/cos/indirect_object.h"
#include "engine/cos/lexer.h"
#include "engine/cos/names.h"
#include "engine/cos/parser.h"
#include "engine/cos/stream_decode.h"

namespace pdfdrell::cos {

namespace {

constexpr std::uint64_t kNumberSpace = std::uint64_t{UINT32_MAX} + 1;

std::uint64_t add_sat(std::uint64_t a, std::uint64_t b) noexcept {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}
std::uint64_t mul_sat(std::uint64_t a, std::uint64_t b) noexcept {
  std::uint64_t r;
  return __builtin_mul_overflow(a, b, &r) ? UINT64_MAX : r;
}

CosError syntax(const char* message, std::uint64_t offset) {
  return CosError::syntax(message, offset);
}

// A subsection's first number and count are usable object numbers. A
// negative first number is refused too: it would name no object.
bool valid_range(std::int64_t first, std::int64_t count, std::int64_t max_count) noexcept {
  if (first < 0 || first > std::int64_t{UINT32_MAX}) return false;
  if (count < 0 || count > max_count) return false;
  return static_cast<std::uint64_t>(first) + static_cast<std::uint64_t>(count) <= kNumberSpace;
}

// The section at the offset: a lexer just after "xref", or the stream.
Expected<std::variant<Lexer, Stream>, CosError> locate_section(const XrefReaderState& state,
                                                               std::uint64_t offset) {
  Lexer lx(state.file, static_cast<std::size_t>(std::min<std::uint64_t>(offset, state.file.size())));
  if (lx.match_keyword("xref")) return lx;
  auto read = read_indirect_object(state.file, nullptr, offset);
  if (!read) return make_unexpected(std::move(read.error()));
  Stream* stream = read->object.as_stream();
  if (!stream) return make_unexpected(syntax("expected xref table or stream", offset));
  if (stream->dict.find_name(names::Type) != std::optional<std::string_view>("XRef")) {
    return make_unexpected(syntax("stream at startxref is not /Type /XRef", offset));
  }
  return std::move(*stream);
}

// ---- classic tables ----------------------------------------------------------

struct TableRow {
  std::size_t start = 0;  // after the row's leading white space
  std::string_view offset, generation, type;
};

TableRow read_row(Lexer& lx) noexcept {
  TableRow row;
  lx.skip_whitespace();
  row.start = lx.position();
  row.offset = lx.next_token();
  lx.skip_whitespace();
  row.generation = lx.next_token();
  lx.skip_whitespace();
  row.type = lx.next_token();
  return row;
}

// "1 G obj" stands at the offset.
bool object_one_at(ByteSpan file, std::uint64_t offset) {
  if (offset > file.size()) return false;
  Lexer lx(file, static_cast<std::size_t>(offset));
  lx.reset_object_count();
  auto number = parse_object(lx, 0);
  if (!number || number->as_integer() != 1) return false;
  lx.reset_object_count();
  auto generation = parse_object(lx, 0);
  if (!generation || !generation->is_integer()) return false;
  return lx.match_keyword("obj");
}

// Writers that count from 1 sometimes still begin with object 0's free row:
// when the next row points at object 1's header, the rows start at 0.
bool numbered_from_zero(const XrefReaderState& state, Lexer lx) {
  const TableRow zero = read_row(lx);
  if (detail::parse_unsigned_decimal(zero.offset) != 0u ||
      detail::parse_unsigned_decimal(zero.generation, UINT32_MAX) != 65535u || zero.type != "f") {
    return false;
  }
  const TableRow one = read_row(lx);
  const auto at = detail::parse_unsigned_decimal(one.offset);
  if (!at || one.type == "f") return false;
  if (object_one_at(state.file, *at)) return true;
  std::uint64_t shifted;
  return state.header_shift != 0 && !__builtin_add_overflow(*at, state.header_shift, &shifted) &&
         object_one_at(state.file, shifted);
}

enum class Step { Go, Decline };

// Walks a table after "xref": subsection headers and rows, then the trailer.
// The visitor sees each subsection and row and may decline the section;
// syntax faults are errors. Nothing comes back when the visitor declined.
template <class Visitor>
Expected<std::optional<Dictionary>, CosError> walk_table(const XrefReaderState& state, Lexer& lx,
                                                         Visitor& visitor) {
  for (;;) {
    lx.skip_whitespace();
    if (lx.match_keyword("trailer")) {
      lx.reset_object_count();
      auto trailer = parse_object(lx, 0);
      if (!trailer) return make_unexpected(std::move(trailer.error()));
      if (!trailer->is_dictionary()) return make_unexpected(syntax("trailer is not a dictionary", lx.position()));
      return std::optional<Dictionary>(std::move(trailer->dictionary()));
    }
    lx.reset_object_count();
    auto first_object = parse_object(lx, 0);
    lx.reset_object_count();
    auto count_object = parse_object(lx, 0);
    if (!first_object || !count_object || !first_object->is_integer() ||
        !count_object->is_integer()) {
      return make_unexpected(syntax("bad xref subsection header", lx.position()));
    }
    const std::int64_t first_read = *first_object->as_integer();
    const std::int64_t count_read = *count_object->as_integer();
    if (!valid_range(first_read, count_read, kMaxSubsectionRows)) {
      return make_unexpected(syntax("invalid xref object range", lx.position()));
    }
    auto first = static_cast<std::uint32_t>(first_read);
    const auto count = static_cast<std::uint32_t>(count_read);
    if (first == 1 && count >= 2 && numbered_from_zero(state, lx)) {
      first = 0;
      visitor.numbered_from_zero();
    }
    if (visitor.subsection(first, count) == Step::Decline) return std::nullopt;
    for (std::uint32_t i = 0; i < count; ++i) {
      const TableRow row = read_row(lx);
      if (row.type != "n" && row.type != "f") return make_unexpected(syntax("bad xref entry", lx.position()));
      std::uint64_t offset = 0;
      if (row.type == "n") {
        auto parsed = detail::parse_unsigned_decimal(row.offset);
        if (!parsed) return make_unexpected(syntax("bad xref entry", lx.position()));
        offset = *parsed;
      }
      if (visitor.row(first + i, i, row, offset) == Step::Decline) return std::nullopt;
    }
    visitor.end_subsection(count);
  }
}

// Records where the rows are; declines what a lookup could not read back.
struct LazyTableVisitor {
  XrefSection section;
  XrefSubsection current;
  std::size_t previous_start = 0;
  bool irregular = false;

  void numbered_from_zero() { section.starts_from_zero = true; }
  Step subsection(std::uint32_t first, std::uint32_t count) {
    section.row_count += count;
    if (section.row_count > kLazyRowLimit) return Step::Decline;
    if (count != 0 && !section.subsections.empty()) {
      const XrefSubsection& last = section.subsections.back();
      if (first < std::uint64_t{last.first_number} + last.count) irregular = true;
    }
    current = XrefSubsection{0, 1, first, count};
    return Step::Go;
  }
  Step row(std::uint32_t number, std::uint32_t i, const TableRow& row, std::uint64_t offset) {
    if (i == 0) {
      current.start = row.start;
    } else if (i == 1) {
      current.row_length = row.start - previous_start;
    } else if (row.start - previous_start != current.row_length) {
      irregular = true;
    }
    previous_start = row.start;
    if (row.type == "n" && offset == 0) {
      return number == 0 ? Step::Go : Step::Decline;
    }
    section.highest_number = std::max(section.highest_number, number);
    section.lists_any = true;
    return Step::Go;
  }
  void end_subsection(std::uint32_t count) {
    if (count != 0) section.subsections.push_back(current);
  }
};

void merge_entry(XrefEntryMap& entries, std::vector<std::uint32_t>& suspects, std::uint32_t number,
                 const XrefEntry& entry) {
  auto [it, inserted] = entries.try_emplace(number, entry);
  if (!inserted && it->second != entry) suspects.push_back(number);
}

struct MergeTableVisitor {
  XrefEntryMap& entries;
  std::vector<std::uint32_t>& suspects;
  std::uint64_t& row_counter;
  std::vector<std::string>& warnings;
  std::uint64_t section_offset;

  void numbered_from_zero() {
    warnings.push_back("xref subsection at " + std::to_string(section_offset) +
                       " is numbered from 1 but begins with object 0's entry; read from 0");
  }
  Step subsection(std::uint32_t, std::uint32_t) { return Step::Go; }
  Step row(std::uint32_t number, std::uint32_t, const TableRow& row, std::uint64_t offset) {
    row_counter = add_sat(row_counter, 1);
    if (row_counter > kMaxChainRows) return Step::Go;
    const std::uint16_t generation = detail::clamp_generation(
        detail::parse_unsigned_decimal(row.generation, UINT32_MAX).value_or(0));
    if (row.type == "f") {
      merge_entry(entries, suspects, number, XrefEntry::free(generation));
    } else if (offset == 0) {
      if (number != 0) suspects.push_back(number);
    } else {
      merge_entry(entries, suspects, number, XrefEntry::in_file(offset, generation));
    }
    return Step::Go;
  }
  void end_subsection(std::uint32_t) {}
};

// ---- cross-reference streams ---------------------------------------------------

struct IndexPair {
  std::int64_t first = 0;
  std::int64_t count = 0;
};

struct StreamLayout {
  std::array<std::uint8_t, 3> widths{};
  std::uint64_t row_width = 0;
  std::vector<IndexPair> pairs;
};

std::optional<std::int64_t> integral_value(const Object& o) {
  if (auto i = o.as_integer()) return i;
  if (auto r = o.as_real()) return whole_real_to_integer(*r);
  return std::nullopt;
}

Expected<StreamLayout, CosError> stream_layout(const Dictionary& dict, std::uint64_t offset) {
  StreamLayout layout;
  const Array* w = dict.find_array(names::W);
  if (!w || w->size() < 3) return make_unexpected(syntax("xref stream /W invalid", offset));
  for (std::size_t i = 0; i < 3; ++i) {
    const std::int64_t v = integral_value((*w)[i]).value_or(0);
    layout.widths[i] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 8));
    layout.row_width += layout.widths[i];
  }
  std::int64_t size = dict.find_integer(names::Size).value_or(0);
  if (size < 0) size = 0;
  if (const Array* index = dict.find_array(names::Index)) {
    std::vector<std::int64_t> values;
    for (const Object& o : *index)
      if (auto v = integral_value(o)) values.push_back(*v);
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) layout.pairs.push_back({values[i], values[i + 1]});
  } else {
    layout.pairs.push_back({0, size});
  }
  if (layout.row_width == 0) return make_unexpected(syntax("xref stream row width 0", offset));
  return layout;
}

bool valid_pair(const IndexPair& p) noexcept { return valid_range(p.first, p.count, INT64_MAX); }

Expected<std::optional<LazyXrefSection>, CosError> read_lazy_stream(const XrefReaderState& state,
                                                                    std::uint64_t offset,
                                                                    Stream stream) {
  auto layout = stream_layout(stream.dict, offset);
  if (!layout) return make_unexpected(std::move(layout.error()));
  const std::uint64_t width = layout->row_width;
  std::uint64_t rows_declared = 0;
  for (const IndexPair& p : layout->pairs) {
    if (!valid_pair(p)) return make_unexpected(syntax("invalid xref object range", offset));
    rows_declared = add_sat(rows_declared, static_cast<std::uint64_t>(p.count));
  }
  if (rows_declared > kLazyRowLimit) return std::nullopt;
  {
    std::uint64_t end = 0;
    for (const IndexPair& p : layout->pairs) {
      if (p.count == 0) continue;
      if (static_cast<std::uint64_t>(p.first) < end) return std::nullopt;
      end = static_cast<std::uint64_t>(p.first) + static_cast<std::uint64_t>(p.count);
    }
  }
  if (mul_sat(rows_declared, width) > kLazyStreamBytesLimit) return std::nullopt;
  const std::uint64_t limit = std::min({state.decode_limit, mul_sat(width, kMaxMergedStreamRows),
                                        kLazyStreamBytesLimit});
  auto decoded = decode_stream_data(stream, limit);
  if (!decoded) return make_unexpected(std::move(decoded.error()));
  if (decoded->size() > kLazyStreamBytesLimit) return std::nullopt;

  LazyXrefSection out;
  XrefSection& section = out.section;
  section.widths = layout->widths;
  const std::uint64_t rows_present = decoded->size() / width;
  std::uint64_t rows_before = 0;
  for (const IndexPair& p : layout->pairs) {
    const std::uint64_t left = rows_present > rows_before ? rows_present - rows_before : 0;
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(p.count, left));
    const auto first = static_cast<std::uint32_t>(p.first);
    if (count != 0) {
      for (std::uint32_t i = 0; i < count; ++i) {
        const auto f = detail::read_stream_row(decoded->data() + (rows_before + i) * width,
                                               section.widths);
        const std::uint32_t number = first + i;
        if (f.type > 2 || (f.type == 1 && f.second == 0 && number != 0)) return std::nullopt;
        if (f.type != 1 || f.second != 0) section.lists_any = true;
      }
      section.subsections.push_back({rows_before * width, width, first, count});
      section.highest_number = std::max(section.highest_number, first + count - 1);
      section.row_count += count;
    }
    rows_before += static_cast<std::uint64_t>(p.count);
  }
  section.stream_rows = std::make_shared<const ByteVector>(std::move(*decoded));
  out.trailer = std::move(stream.dict);
  out.is_stream = true;
  return std::optional<LazyXrefSection>(std::move(out));
}

Expected<XrefTrailer, CosError> merge_stream(const XrefReaderState& state, std::uint64_t offset,
                                             Stream stream, XrefEntryMap& entries,
                                             std::vector<std::uint32_t>& suspects,
                                             std::uint64_t& row_counter) {
  auto layout = stream_layout(stream.dict, offset);
  if (!layout) return make_unexpected(std::move(layout.error()));
  const std::uint64_t width = layout->row_width;
  const std::uint64_t limit = std::min(state.decode_limit, mul_sat(width, kMaxMergedStreamRows));
  auto decoded = decode_stream_data(stream, limit);
  if (!decoded) return make_unexpected(std::move(decoded.error()));
  const std::uint64_t rows = decoded->size() / width;
  std::uint64_t cursor = 0;
  for (const IndexPair& p : layout->pairs) {
    if (!valid_pair(p)) return make_unexpected(syntax("invalid xref object range", offset));
    for (std::int64_t i = 0; i < p.count && cursor < rows; ++i, ++cursor) {
      row_counter = add_sat(row_counter, 1);
      if (row_counter > kMaxChainRows) continue;
      const auto number = static_cast<std::uint32_t>(p.first + i);
      const auto f = detail::read_stream_row(decoded->data() + cursor * width, layout->widths);
      const XrefEntry entry = detail::stream_row_entry(f);
      if (entry.is_none()) {
        // An in-use row at offset 0 or an unknown type names no object.
        if (f.type != 1 || number != 0) suspects.push_back(number);
        continue;
      }
      merge_entry(entries, suspects, number, entry);
    }
  }
  return XrefTrailer{std::move(stream.dict), true};
}

}  // namespace

Expected<std::optional<LazyXrefSection>, CosError> read_xref_section(const XrefReaderState& state,
                                                                     std::uint64_t offset) {
  auto located = locate_section(state, offset);
  if (!located) return make_unexpected(std::move(located.error()));
  if (Stream* stream = std::get_if<Stream>(&*located)) {
    return read_lazy_stream(state, offset, std::move(*stream));
  }
  Lexer& lx = std::get<Lexer>(*located);
  LazyTableVisitor visitor;
  auto trailer = walk_table(state, lx, visitor);
  if (!trailer) return make_unexpected(std::move(trailer.error()));
  if (!*trailer || visitor.irregular) return std::nullopt;
  return std::optional<LazyXrefSection>(
      LazyXrefSection{std::move(visitor.section), std::move(**trailer), false});
}

Expected<XrefTrailer, CosError> merge_xref_section(const XrefReaderState& state,
                                                   std::uint64_t offset, XrefEntryMap& entries,
                                                   std::vector<std::uint32_t>& suspects,
                                                   std::uint64_t& row_counter,
                                                   std::vector<std::string>& warnings) {
  auto located = locate_section(state, offset);
  if (!located) return make_unexpected(std::move(located.error()));
  if (Stream* stream = std::get_if<Stream>(&*located)) {
    return merge_stream(state, offset, std::move(*stream), entries, suspects, row_counter);
  }
  Lexer& lx = std::get<Lexer>(*located);
  MergeTableVisitor visitor{entries, suspects, row_counter, warnings, offset};
  auto trailer = walk_table(state, lx, visitor);
  if (!trailer) return make_unexpected(std::move(trailer.error()));
  return XrefTrailer{std::move(**trailer), false};
}

}  // namespace pdfdrell::cos
