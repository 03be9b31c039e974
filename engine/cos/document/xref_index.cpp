#include <algorithm>

#include "engine/cos/detail/decimal.h"
#include "engine/cos/document/xref.h"
#include "engine/cos/document/detail/xref_row.h"
#include "engine/cos/lexer.h"

namespace pdfdrell::cos {

namespace {

XrefEntry stream_row(const XrefSection& section, std::uint64_t position) noexcept {
  const ByteVector& rows = *section.stream_rows;
  const std::size_t width =
      std::size_t{section.widths[0]} + section.widths[1] + section.widths[2];
  if (position > rows.size() || rows.size() - position < width) return XrefEntry::none();
  return detail::stream_row_entry(detail::read_stream_row(rows.data() + position, section.widths));
}

XrefEntry table_row(ByteSpan file, std::uint64_t position) noexcept {
  Lexer lx(file, static_cast<std::size_t>(std::min<std::uint64_t>(position, file.size())));
  lx.skip_whitespace();
  const std::string_view offset = lx.next_token();
  lx.skip_whitespace();
  const std::string_view generation = lx.next_token();
  lx.skip_whitespace();
  const std::string_view type = lx.next_token();
  if (type.size() != 1 || (type[0] != 'f' && type[0] != 'n')) return XrefEntry::none();
  const std::uint16_t g =
      detail::clamp_generation(detail::parse_unsigned_decimal(generation, UINT32_MAX).value_or(0));
  if (type[0] == 'f') return XrefEntry::free(g);
  const auto o = detail::parse_unsigned_decimal(offset);
  if (!o || *o == 0) return XrefEntry::none();
  return XrefEntry::in_file(*o, g);
}

// How many of a subsection's rows its section can show: a stream section
// holds only the rows its decoded data has room for.
std::uint64_t listed_rows(const XrefSection& section, const XrefSubsection& sub) noexcept {
  if (!section.is_stream()) return sub.count;
  const std::uint64_t width =
      std::uint64_t{section.widths[0]} + section.widths[1] + section.widths[2];
  const std::uint64_t size = section.stream_rows->size();
  if (width == 0 || sub.start > size) return 0;
  return std::min<std::uint64_t>(sub.count, (size - sub.start) / width);
}

}  // namespace

XrefIndex::XrefIndex()
    : form(Merged{std::make_shared<const XrefEntryMap>(),
                  std::make_shared<const std::vector<std::string>>()}) {}

XrefIndex XrefIndex::merged(XrefEntryMap entries, std::vector<std::string> generation_notes) {
  XrefIndex index;
  index.form = Merged{std::make_shared<const XrefEntryMap>(std::move(entries)),
                      std::make_shared<const std::vector<std::string>>(std::move(generation_notes))};
  return index;
}

XrefIndex XrefIndex::lazy(std::vector<XrefSectionPair> sections) {
  Lazy lazy;
  for (const XrefSectionPair& pair : sections) {
    for (const XrefSection* s : {&pair.main, pair.hybrid ? &*pair.hybrid : nullptr}) {
      if (!s) continue;
      lazy.highest_listed = std::max(lazy.highest_listed, s->highest_number);
      lazy.any_listed = lazy.any_listed || s->lists_any;
    }
  }
  lazy.sections = std::move(sections);
  XrefIndex index;
  index.form = std::move(lazy);
  return index;
}

XrefEntry xref_section_row(const XrefSection& section, std::uint32_t number,
                           ByteSpan file) noexcept {
  const auto& subs = section.subsections;
  auto it = std::upper_bound(subs.begin(), subs.end(), number,
                             [](std::uint32_t n, const XrefSubsection& s) { return n < s.first_number; });
  if (it == subs.begin()) return XrefEntry::none();
  const XrefSubsection& sub = *(it - 1);
  const std::uint64_t i = number - sub.first_number;
  if (i >= sub.count) return XrefEntry::none();
  std::uint64_t position = 0;
  if (__builtin_mul_overflow(i, sub.row_length, &position) ||
      __builtin_add_overflow(position, sub.start, &position)) {
    return XrefEntry::none();
  }
  return section.is_stream() ? stream_row(section, position) : table_row(file, position);
}

void xref_section_numbers(const XrefSection& section, std::vector<std::uint32_t>& out) {
  for (const XrefSubsection& sub : section.subsections) {
    const std::uint64_t n = listed_rows(section, sub);
    const std::uint64_t last = std::min<std::uint64_t>(sub.first_number + n, std::uint64_t{UINT32_MAX} + 1);
    for (std::uint64_t k = sub.first_number; k < last; ++k) out.push_back(static_cast<std::uint32_t>(k));
  }
}

XrefEntry xref_lookup(const XrefIndex& index, std::uint32_t number, ByteSpan file) noexcept {
  if (const auto* merged = index.as_merged()) {
    if (!merged->entries) return XrefEntry::none();
    auto it = merged->entries->find(number);
    return it == merged->entries->end() ? XrefEntry::none() : it->second;
  }
  return xref_lookup_sections(index.as_lazy()->sections, number, file);
}

XrefEntry xref_lookup_sections(std::span<const XrefSectionPair> sections, std::uint32_t number,
                               ByteSpan file) noexcept {
  for (const XrefSectionPair& pair : sections) {
    XrefEntry row = xref_section_row(pair.main, number, file);
    if (pair.hybrid && (row.is_none() || row.is_free())) {
      const XrefEntry hybrid = xref_section_row(*pair.hybrid, number, file);
      if (!hybrid.is_none()) row = hybrid;
    }
    if (!row.is_none()) return row;
  }
  return XrefEntry::none();
}

std::vector<std::uint32_t> xref_object_numbers(const XrefIndex& index, ByteSpan file) {
  std::vector<std::uint32_t> out;
  if (const auto* merged = index.as_merged()) {
    if (!merged->entries) return out;
    out.reserve(merged->entries->size());
    for (const auto& [number, entry] : *merged->entries)
      if (entry.is_in_use()) out.push_back(number);
    return out;
  }
  const auto& sections = index.as_lazy()->sections;
  for (const XrefSectionPair& pair : sections) {
    xref_section_numbers(pair.main, out);
    if (pair.hybrid) xref_section_numbers(*pair.hybrid, out);
  }
  // One plain section lists its numbers ascending without repeats already.
  if (!(sections.size() == 1 && !sections.front().hybrid)) {
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
  std::erase_if(out, [&](std::uint32_t n) { return !xref_lookup(index, n, file).is_in_use(); });
  return out;
}

}  // namespace pdfdrell::cos
