// The text that each character code of a document font stands for, from its
// ToUnicode CMap and, for simple fonts, its encoding: what decoding, encoding
// and measuring of shown text start from.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/keyed_hash.h"
#include "engine/cos/document.h"
#include "engine/fonts/font_stream.h"
#include "engine/fonts/range_index.h"
#include "engine/fonts/sfnt.h"

namespace pdfdrell::fonts {

// A ToUnicode mapping of a run of codes: the destination's last unit counts
// up with the code.
struct ToUnicodeRange {
  std::vector<std::uint16_t> destination;  // 0 to 256 UTF-16 units
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::uint32_t order = 0;
  friend bool operator==(const ToUnicodeRange&, const ToUnicodeRange&) = default;
};

// A ToUnicode CMap claims at most this many entries (a single mapping takes
// one, a range two); the rest of the CMap is not read.
inline constexpr std::uint32_t kToUnicodeEntryBudget = 0x100000;

struct CodeTextMap {
  std::vector<ToUnicodeRange> ranges;  // in definition order
  RangeIndex range_index;              // the range defined last wins
  // Range number by code below 0x10000, -1 for none; as long as the highest
  // such code any range covers, plus one.
  std::vector<std::int32_t> direct;
  KeyedMap<std::uint32_t, std::pair<std::uint32_t, std::string>> singles;
  std::vector<std::uint64_t> single_codes;  // bit set of singles below 0x10000
  std::map<std::uint32_t, std::string> encoding;  // simple fonts only

  // The code's text: the later of its range and single mapping, else its
  // encoding entry.
  std::optional<std::string> text_of(std::uint32_t code) const;

  // While a CMap is read: `budget` and `order` travel with the map. False,
  // with the mapping dropped, when the budget is spent.
  bool insert_single(std::uint32_t& budget, std::uint32_t& order, std::uint32_t code,
                     std::string text);
  bool insert_range(std::uint32_t& budget, std::uint32_t& order, std::uint32_t first,
                    std::uint32_t last, std::vector<std::uint16_t> destination);
  // Builds range_index, direct and single_codes after mappings were added.
  void rebuild_indexes();
};

// The text of a code inside a range: the destination with the code's offset
// added to its last unit, read as UTF-16 with lone surrogates as U+FFFD.
std::string cmap_range_text(const ToUnicodeRange& range, std::uint32_t code);

// Adds the bfchar and bfrange mappings of a ToUnicode CMap (everything else,
// codespace ranges included, is skipped) and rebuilds the indexes.
void parse_to_unicode_cmap(ByteSpan cmap, CodeTextMap& map);

// The UTF-16 units of big-endian bytes; an odd last byte becomes the high
// byte of a last unit.
std::vector<std::uint16_t> utf16be_units(ByteSpan bytes);
// The text of the first 256 units, lone surrogates as U+FFFD.
std::string utf16be_text(ByteSpan bytes);

// The identity ToUnicode CMap of Type0 fonts named Identity-H or Identity-V:
// every code from U+0020 that is a character stands for itself.
std::string identity_to_unicode_cmap();

// A character code with the one character it stands for.
struct CodeText {
  std::uint32_t code;
  char32_t character;
  friend bool operator==(const CodeText&, const CodeText&) = default;
};

// The Macintosh Roman character of a code of a TrueType program, when the
// program's Windows and Macintosh maps agree on its glyph and that glyph has
// the character's standard Macintosh name.
std::optional<CodeText> mac_roman_code_text(const SfntFont& font, std::uint32_t code);

// The code-to-text map of a font dictionary. Never fails: missing or damaged
// entries give fewer mappings. A decode refused by the budget sets the
// context's flag.
CodeTextMap read_code_text_map(FontStreamContext& context, const cos::Dictionary& font,
                               bool is_type0);

// The items of a Differences array, references resolved.
std::vector<cos::Object> differences_items(const cos::Document& document,
                                           const cos::Object& differences);

}  // namespace pdfdrell::fonts
