#include <limits>

#include "engine/base/utf8.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/names.h"
#include "engine/fonts/code_text_map.h"
#include "engine/fonts/detail/big_endian.h"
#include "engine/fonts/detail/cmap_subtables.h"
#include "engine/fonts/glyph_names.h"
#include "engine/fonts/simple_encodings.h"
#include "engine/fonts/standard14.h"
#include "engine/fonts/truetype_lookups.h"
#include "engine/fonts/win_ansi.h"

namespace pdfdrell::fonts {

namespace {

constexpr std::int64_t kNonsymbolicFlag = 32;
constexpr std::uint32_t kSymbolOffsets[] = {0xF000, 0xF100, 0xF200};

std::string char_text(char32_t c) {
  std::string text;
  append_utf8(text, c);
  return text;
}

// The glyph of a code for a simple font's program-derived encoding: the
// first non-zero answer of the subtables in table order.
std::uint32_t program_glyph(const std::vector<detail::CmapRecord>& records, std::uint32_t code) {
  for (const detail::CmapRecord& r : records) {
    if ((r.platform == 0 || r.platform == 1) && r.encoding == 0) {
      if (std::uint32_t g = detail::cmap_subtable_glyph(r.subtable, code)) return g;
    } else if (r.platform == 3 && (r.encoding == 0 || r.encoding == 1)) {
      if (std::uint32_t g = detail::cmap_subtable_glyph(r.subtable, code)) return g;
      for (std::uint32_t offset : kSymbolOffsets) {
        if (std::uint32_t g = detail::cmap_subtable_glyph(r.subtable, code + offset)) return g;
      }
    }
  }
  return 0;
}

bool version_is(ByteSpan table, std::uint32_t version) {
  return detail::read_u32(table, 0) == version;
}

void add_program_entries(const SfntFont& font, std::map<std::uint32_t, std::string>& encoding) {
  auto cmap = font.table(table_tag("cmap"));
  if (!cmap || cmap->size() < 4) return;
  auto post = font.table(table_tag("post"));
  bool names_usable = false;
  if (post && post->size() >= 32) {
    names_usable = version_is(*post, 0x00010000) ||
                   (version_is(*post, 0x00020000) && detail::read_u16(*post, 32).has_value());
  }
  if (names_usable) {
    std::vector<detail::CmapRecord> records = detail::cmap_records(*cmap);
    bool version_two = version_is(*post, 0x00020000);
    std::vector<std::string> custom = version_two ? post_glyph_names(*post) : std::vector<std::string>{};
    std::uint16_t glyph_count = version_two ? *detail::read_u16(*post, 32) : 0;
    for (std::uint32_t code = 0; code < 256; ++code) {
      std::uint32_t glyph = program_glyph(records, code);
      if (glyph == 0 || glyph > 0xFFFF) continue;
      std::string_view name;
      if (!version_two) {
        name = standard_mac_glyph_name(glyph);
      } else if (glyph < glyph_count) {
        auto index = detail::read_u16(*post, 34 + 2 * std::size_t{glyph});
        if (index && *index < kStandardMacGlyphCount) {
          name = standard_mac_glyph_name(*index);
        } else if (index && *index - kStandardMacGlyphCount < custom.size()) {
          name = custom[*index - kStandardMacGlyphCount];
        }
      }
      std::optional<std::string> text;
      if (!name.empty()) text = glyph_name_to_text(name);
      if (!text) {
        char32_t c = win_ansi_encoding()[code];
        if (c == 0) continue;
        text = char_text(c);
      }
      encoding[code] = std::move(*text);
    }
    return;
  }
  bool post_version_known =
      post && (version_is(*post, 0x00010000) || version_is(*post, 0x00020000) ||
               version_is(*post, 0x00000001) || version_is(*post, 0x00000002));
  bool has_cff = font.table(table_tag("CFF ")).has_value();
  if (post_version_known || has_cff) return;
  for (std::uint32_t code = 0; code < 256; ++code) {
    if (auto found = mac_roman_code_text(font, code)) encoding[code] = char_text(found->character);
  }
}

void add_base_and_program_entries(FontStreamContext& context, const cos::Dictionary& font,
                                  CodeTextMap& map) {
  const cos::Document& document = context.document;
  std::optional<std::string> encoding_name;
  cos::SharedObject encoding_value;
  if (const cos::Object* e = font.find(cos::names::Encoding)) {
    encoding_value = cos::resolve_reference(document, *e);
    if (auto name = encoding_value->as_name()) {
      encoding_name = std::string(*name);
    } else if (const cos::Dictionary* d = encoding_value->as_dictionary()) {
      if (auto base = d->find_name(cos::names::BaseEncoding)) encoding_name = std::string(*base);
    }
  }
  bool symbolic_by_name = false;
  if (auto base_font = font.find_name(cos::names::BaseFont)) {
    Standard14Match m = match_standard14(*base_font);
    symbolic_by_name = m.kind != Standard14Match::Kind::NoMatch &&
                       (m.font == StandardFont::Symbol || m.font == StandardFont::ZapfDingbats);
  }

  const EncodingTable* base = nullptr;
  if (encoding_name) {
    if (*encoding_name != "MacExpertEncoding") {
      base = base_encoding_by_name(*encoding_name);
      if (!base && !symbolic_by_name) base = &standard_encoding();
    }
  } else if (!symbolic_by_name) {
    base = &standard_encoding();
  }
  if (base) {
    for (std::uint32_t code = 0; code < 256; ++code) {
      if ((*base)[code] != 0) map.encoding[code] = char_text((*base)[code]);
    }
  }

  if (!encoding_name && !symbolic_by_name) {
    std::optional<cos::Dictionary> descriptor;
    if (const cos::Object* d = font.find(cos::names::FontDescriptor)) {
      descriptor = cos::resolve_dictionary(document, *d);
    }
    bool nonsymbolic = false;
    if (descriptor) {
      std::optional<std::int64_t> flags;
      if (const cos::Object* f = descriptor->find("Flags")) {
        cos::SharedObject value = cos::resolve_reference(document, *f);
        if (auto i = value->as_integer()) {
          flags = *i;
        } else if (auto r = value->as_real()) {
          flags = cos::whole_real_to_integer(*r);
        }
      }
      if (flags && *flags >= std::numeric_limits<std::int32_t>::min() &&
          *flags <= std::numeric_limits<std::uint32_t>::max()) {
        nonsymbolic = (*flags & kNonsymbolicFlag) != 0;
      }
    }
    if (descriptor && !nonsymbolic) {
      if (const cos::Object* file = descriptor->find("FontFile2")) {
        cos::SharedObject stream = cos::resolve_reference(document, *file);
        if (const cos::Stream* s = stream->as_stream()) {
          if (auto program = decode_font_stream(context, *s, kFontProgramPerFilter)) {
            if (auto repaired = repair_sfnt_version(*program)) *program = std::move(*repaired);
            if (auto parsed = SfntFont::parse(*program)) add_program_entries(*parsed, map.encoding);
          }
        }
      }
    }
  }

  if (const cos::Dictionary* d = encoding_value ? encoding_value->as_dictionary() : nullptr) {
    const cos::Object* differences = d->find(cos::names::Differences);
    if (differences) {
      std::uint32_t code = 0;
      for (const cos::Object& item : differences_items(document, *differences)) {
        if (auto n = item.as_integer()) {
          code = static_cast<std::uint32_t>(
              std::clamp<std::int64_t>(*n, 0, std::numeric_limits<std::uint32_t>::max()));
        } else if (auto name = item.as_name()) {
          if (auto text = glyph_name_to_text(*name)) {
            map.encoding[code] = std::move(*text);
          } else {
            map.encoding.erase(code);
          }
          if (code != std::numeric_limits<std::uint32_t>::max()) ++code;
        }
      }
    }
  }
}

}  // namespace

std::vector<cos::Object> differences_items(const cos::Document& document,
                                           const cos::Object& differences) {
  std::vector<cos::Object> items;
  cos::SharedObject array = cos::resolve_reference(document, differences);
  if (const cos::Array* a = array->as_array()) {
    items.reserve(a->size());
    for (const cos::Object& item : *a) {
      items.push_back(item.is_reference() ? *cos::resolve_reference(document, item) : item);
    }
  }
  return items;
}

std::optional<CodeText> mac_roman_code_text(const SfntFont& font, std::uint32_t code) {
  auto cmap = font.table(table_tag("cmap"));
  if (!cmap) return std::nullopt;
  std::vector<detail::CmapRecord> records = detail::cmap_records(*cmap);
  std::uint32_t glyph = 0;
  for (const detail::CmapRecord& r : records) {
    if (r.platform != 3 || (r.encoding != 0 && r.encoding != 1)) continue;
    glyph = detail::cmap_subtable_glyph(r.subtable, code);
    for (std::size_t i = 0; glyph == 0 && i < std::size(kSymbolOffsets); ++i) {
      glyph = detail::cmap_subtable_glyph(r.subtable, code + kSymbolOffsets[i]);
    }
    if (glyph != 0) break;
  }
  if (glyph == 0) {
    for (const detail::CmapRecord& r : records) {
      if ((r.platform != 0 && r.platform != 1) || r.encoding != 0) continue;
      glyph = detail::cmap_subtable_glyph(r.subtable, code);
      if (glyph != 0) break;
    }
  }
  if (glyph == 0 || code > 255) return std::nullopt;

  std::optional<std::uint32_t> mac_glyph;
  for (const detail::CmapRecord& r : records) {
    if (r.platform != 1 || r.encoding != 0) continue;
    if (std::uint32_t g = detail::cmap_subtable_glyph(r.subtable, code)) {
      mac_glyph = g;
      break;
    }
  }
  if (mac_glyph != glyph) return std::nullopt;

  char32_t character = mac_roman_encoding()[code];
  if (character == 0 || glyph >= kStandardMacGlyphCount) return std::nullopt;
  bool named = glyph_name_to_char(standard_mac_glyph_name(glyph)) == character ||
               (code == 0xCA && glyph == 172);
  if (!named) return std::nullopt;
  return CodeText{code, character};
}

CodeTextMap read_code_text_map(FontStreamContext& context, const cos::Dictionary& font,
                               bool is_type0) {
  CodeTextMap map;
  if (!is_type0) add_base_and_program_entries(context, font, map);
  if (const cos::Object* to_unicode = font.find("ToUnicode")) {
    cos::SharedObject value = cos::resolve_reference(context.document, *to_unicode);
    if (is_type0 && (value->is_name("Identity-H") || value->is_name("Identity-V"))) {
      parse_to_unicode_cmap(as_bytes(identity_to_unicode_cmap()), map);
    } else if (const cos::Stream* s = value->as_stream()) {
      if (auto bytes = decode_font_stream(context, *s, kFontProgramPerFilter)) {
        parse_to_unicode_cmap(*bytes, map);
      }
    }
  }
  map.rebuild_indexes();
  return map;
}

}  // namespace pdfdrell::fonts
