#include "engine/filters/filter_kind.h"

#include <utility>

#include "engine/base/utf8.h"

namespace pdfdrell::filters {
namespace {

struct NameEntry {
  std::string_view name;
  FilterKind::Variant variant;
};

constexpr NameEntry kNames[] = {
    {"FlateDecode", FilterKind::Flate},      {"Fl", FilterKind::Flate},
    {"LZWDecode", FilterKind::Lzw},          {"LZW", FilterKind::Lzw},
    {"ASCIIHexDecode", FilterKind::AsciiHex}, {"AHx", FilterKind::AsciiHex},
    {"ASCII85Decode", FilterKind::Ascii85},  {"A85", FilterKind::Ascii85},
    {"RunLengthDecode", FilterKind::RunLength}, {"RL", FilterKind::RunLength},
    {"DCTDecode", FilterKind::Dct},          {"DCT", FilterKind::Dct},
    {"JPXDecode", FilterKind::Jpx},          {"JBIG2Decode", FilterKind::Jbig2},
    {"CCITTFaxDecode", FilterKind::CcittFax}, {"CCF", FilterKind::CcittFax},
    {"Crypt", FilterKind::Crypt},
};

constexpr std::string_view kCanonical[] = {
    "FlateDecode", "LZWDecode", "ASCIIHexDecode", "ASCII85Decode", "RunLengthDecode",
    "DCTDecode",   "JPXDecode", "JBIG2Decode",    "CCITTFaxDecode", "Crypt",
};

}  // namespace

FilterKind FilterKind::other(std::string name) {
  FilterKind kind(Other);
  kind.other_name_ = std::move(name);
  return kind;
}

FilterKind FilterKind::from_name(ByteSpan name) {
  if (!name.empty() && name.front() == '/') name = name.subspan(1);
  const std::string_view text = as_chars(name);
  for (const NameEntry& entry : kNames) {
    if (entry.name == text) return FilterKind(entry.variant);
  }
  return other(lossy_utf8(as_chars(name)));
}

std::string_view FilterKind::canonical_name() const {
  if (variant_ == Other) return other_name_;
  return kCanonical[variant_];
}

}  // namespace pdfdrell::filters
