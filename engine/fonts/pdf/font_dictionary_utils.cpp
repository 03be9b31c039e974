#include "engine/fonts/pdf/font_dictionary_utils.h"

#include "engine/cos/document/objects.h"

namespace pdfdrell::fonts {

std::optional<cos::Dictionary> resolve_dictionary(const cos::Document& document,
                                                  const cos::Object* object) {
  if (!object) return std::nullopt;
  return cos::resolve_dictionary(document, *object);
}

std::vector<double> number_array(const cos::Document& document, const cos::Object* object) {
  std::vector<double> numbers;
  if (!object) return numbers;
  cos::SharedObject resolved = cos::resolve_reference(document, *object);
  const cos::Array* array = resolved->as_array();
  if (!array) return numbers;
  numbers.reserve(array->size());
  for (const cos::Object& element : *array) {
    cos::SharedObject value = cos::resolve_reference(document, element);
    numbers.push_back(value->as_number().value_or(0));
  }
  return numbers;
}

void insert_keeping_smallest(std::map<std::uint32_t, std::uint32_t>& map, std::uint32_t key,
                             std::uint32_t value) {
  auto [it, added] = map.try_emplace(key, value);
  if (!added && value < it->second) it->second = value;
}

std::optional<std::uint32_t> parse_cmap_u32(const CmapRawToken& token) {
  if (token.kind != CmapRawToken::Kind::Raw) return std::nullopt;
  std::string_view word = as_chars(token.bytes);
  if (word.starts_with('+')) word.remove_prefix(1);
  if (word.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

bool push_bfrange_entry(std::vector<BfRangeEntry>& entries, std::uint32_t& budget,
                        std::uint32_t& sequence, std::uint32_t first, std::uint32_t last,
                        std::vector<std::uint16_t> destination) {
  if (budget < 2) return false;
  budget -= 2;
  if (sequence != 0xFFFFFFFFu) ++sequence;
  entries.push_back({std::move(destination), first, last, sequence});
  return true;
}

std::vector<CodeSegment> flatten_code_ranges(std::span<const CodeRange> ranges, bool later_wins) {
  std::vector<CodeSegment> segments;
  for (const SweepBoundary& b : sweep_code_ranges(
           ranges, later_wins ? OverlapRule::LastDefinedWins : OverlapRule::FirstDefinedWins)) {
    segments.push_back({b.at, b.range.has_value(), b.range.value_or(0)});
  }
  return segments;
}

}  // namespace pdfdrell::fonts
