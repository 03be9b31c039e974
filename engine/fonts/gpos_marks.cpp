// The mark-positioning test of the shaper's subset check: a font subset made
// for other text often keeps its Thai glyphs but drops the GPOS features that
// place tone marks and vowels, and then draws them on top of each other.
#include <array>
#include <optional>
#include <string_view>

#include "engine/fonts/detail/big_endian.h"
#include "engine/fonts/sfnt.h"
#include "engine/fonts/shaping.h"

namespace pdfdrell::fonts {

using detail::read_u16;
using detail::read_u32;

namespace {

// The offset (from `list`) of the first record tagged `tag` in a
// tag-and-offset record list with a leading count.
std::optional<std::size_t> find_record(ByteSpan table, std::size_t list, TableTag tag) {
  auto count = read_u16(table, list);
  if (!count) return std::nullopt;
  for (std::size_t i = 0; i < *count; ++i) {
    std::size_t record = list + 2 + i * 6;
    auto record_tag = read_u32(table, record);
    auto offset = read_u16(table, record + 4);
    if (!record_tag || !offset) return std::nullopt;
    if (*record_tag == tag) return *offset;
  }
  return std::nullopt;
}

}  // namespace

bool has_thai_mark_positioning(ByteSpan font_program) {
  auto font = SfntFont::parse(font_program);
  if (!font) return false;
  auto gpos = font->table(table_tag("GPOS"));
  if (!gpos || gpos->size() < 10) return false;
  std::size_t script_list = read_u16(*gpos, 4).value_or(0);
  std::size_t feature_list = read_u16(*gpos, 6).value_or(0);
  auto inside_with_count = [&](std::size_t offset) {
    return offset != 0 && offset + 2 <= gpos->size();
  };
  if (!inside_with_count(script_list) || !inside_with_count(feature_list)) return false;

  std::optional<std::size_t> script;
  for (std::string_view tag : {"thai", "DFLT", "dflt", "latn"}) {
    if (auto offset = find_record(*gpos, script_list, table_tag(tag))) {
      script = script_list + *offset;
      break;
    }
  }
  if (!script) return false;

  std::optional<std::size_t> language;
  if (auto offset = find_record(*gpos, *script + 2, table_tag("dflt"))) {
    language = *script + *offset;
  } else if (auto default_offset = read_u16(*gpos, *script); default_offset && *default_offset) {
    language = *script + *default_offset;
  }
  if (!language) return false;

  std::uint16_t feature_count = *read_u16(*gpos, feature_list);
  auto names_mark_feature = [&](std::uint16_t index) {
    if (index >= feature_count) return false;
    auto tag = read_u32(*gpos, feature_list + 2 + std::size_t{index} * 6);
    return tag == table_tag("mark") || tag == table_tag("mkmk");
  };
  auto required = read_u16(*gpos, *language + 2);
  auto index_count = read_u16(*gpos, *language + 4);
  if (!required || !index_count) return false;
  if (*required != 0xFFFF && names_mark_feature(*required)) return true;
  for (std::size_t i = 0; i < *index_count; ++i) {
    auto index = read_u16(*gpos, *language + 6 + i * 2);
    if (!index) return false;
    if (names_mark_feature(*index)) return true;
  }
  return false;
}

}  // namespace pdfdrell::fonts
