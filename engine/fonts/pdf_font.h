// A font resource of an existing document, read so that editors can work
// with the text the document already shows in it: how shown bytes split into
// codes, how wide each code is, which text it stands for, whether it really
// draws a character, and which bytes show a given text. The record is
// immutable once loaded; every operation is a pure read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/keyed_hash.h"
#include "engine/cos/document.h"
#include "engine/fonts/code_text_map.h"
#include "engine/fonts/font_stream.h"
#include "engine/fonts/range_index.h"
#include "engine/fonts/sfnt.h"
#include "engine/fonts/standard14.h"

namespace pdfdrell::fonts {

struct CodespaceRange {
  std::string low;   // bytes
  std::string high;  // bytes
  std::uint32_t byte_count = 1;
  friend bool operator==(const CodespaceRange&, const CodespaceRange&) = default;
};

// How shown bytes split into codes.
struct Codespace {
  enum class Kind : std::uint8_t { OneByte, TwoByte, Ranges };
  Kind kind = Kind::OneByte;
  std::vector<CodespaceRange> ranges;  // Ranges: in declaration order
};

struct CidRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::uint32_t first_cid = 0;
};

struct WidthRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  double width = 0;
};

struct SplitCode {
  std::uint32_t code;
  std::uint32_t length;  // bytes
  friend bool operator==(const SplitCode&, const SplitCode&) = default;
};

struct PdfFont {
  bool is_cid = false;
  Codespace codespace;
  std::uint32_t code_bytes = 1;
  std::uint32_t first_char = 0;
  std::vector<double> widths;  // glyph space
  double default_width = 0;
  bool dw_given = false;
  double scale = 0.001;
  std::optional<StandardFont> standard_font;
  std::vector<CidRange> cid_ranges;
  RangeIndex cid_range_index;  // the range listed first wins
  KeyedMap<std::uint32_t, double> cid_widths;
  std::vector<WidthRange> width_ranges;
  RangeIndex width_range_index;  // the range listed first wins
  std::vector<bool> glyph_cids;
  bool is_subset = false;
  CodeTextMap code_text_map;
  KeyedMap<char32_t, std::uint32_t> char_to_code;
  bool budget_exhausted = false;
  double ascent = 0.9;
  double descent = -0.25;
  bool bold = false;
  bool italic = false;
  std::string name;

  // Every input byte belongs to exactly one code.
  std::vector<SplitCode> split_codes(ByteSpan bytes) const;
  // Text-space width for a font size of 1.
  double code_width(std::uint32_t code) const;
  bool code_shows_char(std::uint32_t code, char32_t c) const;
  // Codes without text contribute nothing.
  std::string decode_text(ByteSpan bytes) const;
  // The bytes that show the text with the lowest code for each character;
  // nothing when some character cannot be shown (or the font's loading hit
  // the decode budget and the text is not empty).
  std::optional<ByteVector> encode_text(std::string_view text) const;
  // True when every pair's code reads as exactly its character and the map
  // has a range over the codes 0xFF to 0x1FF whose destination is `unit`.
  bool matches_code_pairs(std::span<const std::pair<std::uint32_t, char32_t>, 17> pairs,
                          std::uint16_t unit) const;

  // The CID of a code: the code itself without CID ranges; nothing when
  // ranges exist and none applies.
  std::optional<std::uint32_t> cid_of(std::uint32_t code) const;
  // Builds the range indexes and char_to_code after the fields are filled.
  void finish();
};

// Stores the code for the character unless it already has a lower one.
inline void insert_lowest_code(KeyedMap<char32_t, std::uint32_t>& map, char32_t c,
                               std::uint32_t code) {
  auto [it, added] = map.try_emplace(c, code);
  if (!added && code < it->second) it->second = code;
}

// Reads a font dictionary; never fails: missing entries keep the defaults.
// Streams are decoded at 16 MiB a filter within the context's budget.
PdfFont load_pdf_font(FontStreamContext& context, const cos::Dictionary& font);

// BaseFont (bad UTF-8 replaced) when it is a Name; for a Type3 font the
// FontName of its descriptor; else empty.
std::string pdf_font_name(const cos::Document& document, const cos::Dictionary& font);

// What program_code_width needs of a simple TrueType font.
struct ProgramWidthContext {
  const CodeTextMap& code_text_map;
  const SfntFont& program;
  bool unmapped_blank = false;
};

// The code's width in thousandths of an em from the program, appended to
// `widths` and returned.
double program_code_width(std::uint32_t code, const ProgramWidthContext& context,
                          std::vector<double>& widths);

}  // namespace pdfdrell::fonts
