#include "engine/fonts/sfnt.h"

#include <algorithm>
#include <cstdio>

#include "engine/fonts/detail/big_endian.h"

namespace pdfdrell::fonts {

using detail::read_u16;
using detail::read_u32;
using detail::sub_span;

namespace {

constexpr std::uint32_t kTrueTypeVersion = 0x00010000;
constexpr std::uint32_t kHighestUnicode = 0x10FFFF;

}  // namespace

std::string message(const SfntError& error) {
  if (error.kind == SfntError::Kind::OutOfBounds) return "An offset was out of bounds";
  char text[40];
  std::snprintf(text, sizeof text, "Invalid sfnt version 0x%08X", static_cast<unsigned>(error.version));
  return text;
}

Expected<SfntFont, SfntError> SfntFont::parse(ByteSpan program) {
  auto version = read_u32(program, 0);
  auto count = read_u16(program, 4);
  if (!version || !count || program.size() < 12) {
    return make_unexpected(SfntError{SfntError::Kind::OutOfBounds});
  }
  if (*version != kTrueTypeVersion && *version != table_tag("OTTO") &&
      *version != table_tag("true")) {
    return make_unexpected(SfntError{SfntError::Kind::InvalidVersion, *version});
  }
  if (!sub_span(program, 12, std::size_t{*count} * 16)) {
    return make_unexpected(SfntError{SfntError::Kind::OutOfBounds});
  }
  return SfntFont(program, *count);
}

Expected<SfntFont, SfntError> SfntFont::parse_face(ByteSpan file, std::uint32_t index) {
  if (read_u32(file, 0) != table_tag("ttcf")) {
    if (index != 0) return make_unexpected(SfntError{SfntError::Kind::OutOfBounds});
    return parse(file);
  }
  auto count = read_u32(file, 8);
  if (!count || index >= *count) return make_unexpected(SfntError{SfntError::Kind::OutOfBounds});
  auto offset = read_u32(file, 12 + std::size_t{index} * 4);
  if (!offset) return make_unexpected(SfntError{SfntError::Kind::OutOfBounds});
  auto version = read_u32(file, *offset);
  auto tables = read_u16(file, std::size_t{*offset} + 4);
  if (!version || !tables) return make_unexpected(SfntError{SfntError::Kind::OutOfBounds});
  if (*version != kTrueTypeVersion && *version != table_tag("OTTO") &&
      *version != table_tag("true")) {
    return make_unexpected(SfntError{SfntError::Kind::InvalidVersion, *version});
  }
  if (!sub_span(file, std::size_t{*offset} + 12, std::size_t{*tables} * 16)) {
    return make_unexpected(SfntError{SfntError::Kind::OutOfBounds});
  }
  return SfntFont(file, *tables, *offset);
}

std::optional<ByteSpan> SfntFont::table(TableTag tag) const {
  for (std::size_t i = 0; i < table_count_; ++i) {
    std::size_t record = directory_ + 12 + i * 16;
    if (read_u32(program_, record) != tag) continue;
    auto offset = read_u32(program_, record + 8);
    auto length = read_u32(program_, record + 12);
    if (!offset || !length) return std::nullopt;
    return sub_span(program_, *offset, *length);
  }
  return std::nullopt;
}

std::uint16_t SfntFont::units_per_em() const {
  auto head = table(table_tag("head"));
  if (!head) return 0;
  return read_u16(*head, 18).value_or(0);
}

std::optional<std::uint16_t> SfntFont::advance_width(std::uint32_t glyph) const {
  auto hhea = table(table_tag("hhea"));
  auto hmtx = table(table_tag("hmtx"));
  if (!hhea || !hmtx) return std::nullopt;
  auto long_metrics = read_u16(*hhea, 34);
  if (!long_metrics || *long_metrics == 0) return std::nullopt;
  std::size_t index = std::min<std::size_t>(glyph, *long_metrics - 1u);
  return read_u16(*hmtx, index * 4);
}

std::optional<Charmap> SfntFont::charmap() const {
  auto cmap = table(table_tag("cmap"));
  if (!cmap) return std::nullopt;
  auto count = read_u16(*cmap, 2);
  if (!count) return std::nullopt;

  // Lower rank is better: full Unicode, then BMP Unicode, then symbol.
  auto rank_of = [](std::uint16_t platform, std::uint16_t encoding, std::uint16_t format) -> int {
    if (format == 12 && ((platform == 3 && encoding == 10) || platform == 0)) return 0;
    if (format == 4 && ((platform == 3 && encoding == 1) || platform == 0)) return 1;
    if (platform == 3 && encoding == 0 && (format == 4 || format == 12)) return 2;
    return -1;
  };
  std::optional<Charmap> best;
  int best_rank = 3;
  for (std::size_t i = 0; i < *count; ++i) {
    std::size_t record = 4 + i * 8;
    auto platform = read_u16(*cmap, record);
    auto encoding = read_u16(*cmap, record + 2);
    auto offset = read_u32(*cmap, record + 4);
    if (!platform || !encoding || !offset) break;
    auto format = read_u16(*cmap, *offset);
    if (!format) continue;
    int rank = rank_of(*platform, *encoding, *format);
    if (rank < 0 || rank >= best_rank) continue;
    // The subtable runs to the end of 'cmap'; its own length field is not
    // trusted, since damaged fonts often get it wrong.
    best = Charmap(cmap->subspan(*offset), *platform, *encoding, *format);
    best_rank = rank;
  }
  return best;
}

namespace {

// Format 4: parallel arrays of segment ends, starts, deltas and range offsets.
struct Format4 {
  ByteSpan table;
  std::size_t segments = 0;
  std::size_t ends = 14, starts = 0, deltas = 0, range_offsets = 0;

  static std::optional<Format4> open(ByteSpan table) {
    auto doubled = read_u16(table, 6);
    if (!doubled) return std::nullopt;
    Format4 f{table, std::size_t{*doubled} / 2};
    f.starts = f.ends + f.segments * 2 + 2;
    f.deltas = f.starts + f.segments * 2;
    f.range_offsets = f.deltas + f.segments * 2;
    if (!sub_span(table, 0, f.range_offsets + f.segments * 2)) return std::nullopt;
    return f;
  }
  std::uint16_t end(std::size_t i) const { return *read_u16(table, ends + 2 * i); }
  std::uint16_t start(std::size_t i) const { return *read_u16(table, starts + 2 * i); }

  std::uint32_t glyph(std::size_t i, std::uint32_t c) const {
    std::uint16_t delta = *read_u16(table, deltas + 2 * i);
    std::size_t at = range_offsets + 2 * i;
    std::uint16_t range_offset = *read_u16(table, at);
    if (range_offset == 0) return (c + delta) & 0xFFFF;
    auto glyph = read_u16(table, at + range_offset + 2 * (c - start(i)));
    if (!glyph || *glyph == 0) return 0;
    return (*glyph + delta) & 0xFFFF;
  }
};

// Format 12: sequential groups of (first char, last char, first glyph).
struct Format12 {
  ByteSpan table;
  std::size_t groups = 0;

  static std::optional<Format12> open(ByteSpan table) {
    auto count = read_u32(table, 12);
    if (!count) return std::nullopt;
    // Count only the groups that are really there.
    std::size_t present = (table.size() - 16) / 12;
    return Format12{table, std::min<std::size_t>(*count, present)};
  }
  std::uint32_t first(std::size_t i) const { return *read_u32(table, 16 + 12 * i); }
  std::uint32_t last(std::size_t i) const { return *read_u32(table, 20 + 12 * i); }
  std::uint32_t glyph(std::size_t i) const { return *read_u32(table, 24 + 12 * i); }
};

}  // namespace

std::uint32_t Charmap::glyph_of(char32_t c) const {
  if (format_ == 4) {
    auto f = Format4::open(subtable_);
    if (!f || c > 0xFFFF) return 0;
    for (std::size_t i = 0; i < f->segments; ++i) {
      if (f->end(i) < c) continue;
      if (f->start(i) > c) return 0;
      return f->glyph(i, c);
    }
    return 0;
  }
  if (format_ == 12) {
    auto f = Format12::open(subtable_);
    if (!f) return 0;
    std::size_t low = 0, high = f->groups;
    while (low < high) {
      std::size_t mid = low + (high - low) / 2;
      if (f->last(mid) < c) {
        low = mid + 1;
      } else if (f->first(mid) > c) {
        high = mid;
      } else {
        return f->glyph(mid) + (c - f->first(mid));
      }
    }
  }
  return 0;
}

bool Charmap::walk(const std::function<bool(CharmapEntry)>& visit) const {
  // Characters at or below `next - 1` have been visited already.
  std::uint64_t next = 0;
  if (format_ == 4) {
    auto f = Format4::open(subtable_);
    if (!f) return true;
    for (std::size_t i = 0; i < f->segments; ++i) {
      std::uint32_t first = std::max<std::uint64_t>(f->start(i), next);
      std::uint32_t last = f->end(i);
      for (std::uint32_t c = first; c <= last && c >= next; ++c) {
        next = std::uint64_t{c} + 1;
        if (!visit({c, f->glyph(i, c)})) return false;
      }
    }
    return true;
  }
  if (format_ == 12) {
    auto f = Format12::open(subtable_);
    if (!f) return true;
    for (std::size_t i = 0; i < f->groups && next <= kHighestUnicode; ++i) {
      std::uint64_t first = std::max<std::uint64_t>(f->first(i), next);
      std::uint64_t last = std::min<std::uint64_t>(f->last(i), kHighestUnicode);
      for (std::uint64_t c = first; c <= last; ++c) {
        next = c + 1;
        auto glyph = static_cast<std::uint32_t>(f->glyph(i) + (c - f->first(i)));
        if (!visit({static_cast<char32_t>(c), glyph})) return false;
      }
    }
  }
  return true;
}

}  // namespace pdfdrell::fonts
