// The names, parameters and chain entries that every stream filter shares.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/bytes.h"

namespace pdfdrell::filters {

// Which filter a chain entry names. Unknown names are kept with their text so
// that a refusal can say which filter it was.
class FilterKind {
 public:
  enum Variant : std::uint8_t {
    Flate,
    Lzw,
    AsciiHex,
    Ascii85,
    RunLength,
    Dct,
    Jpx,
    Jbig2,
    CcittFax,
    Crypt,
    Other,
  };

  // Implicit, so that `FilterKind kind = FilterKind::Flate;` reads naturally.
  FilterKind(Variant variant) : variant_(variant) {}  // NOLINT(google-explicit-constructor)
  static FilterKind other(std::string name);

  // The bytes after the solidus of a PDF name (a leading "/" is also accepted).
  // Case matters; any name outside the table gives Other. Never fails.
  static FilterKind from_name(ByteSpan name);
  static FilterKind from_name(std::string_view name) { return from_name(as_bytes(name)); }

  Variant variant() const { return variant_; }
  // "FlateDecode" also for a kind read from "Fl"; the given name for Other.
  std::string_view canonical_name() const;
  // The five filters the chain driver decodes.
  bool is_chain_decodable() const { return variant_ <= RunLength; }

  friend bool operator==(const FilterKind&, const FilterKind&) = default;

 private:
  Variant variant_;
  std::string other_name_;  // only for Other
};

// All values are kept as read; each filter checks the ones it uses.
struct FilterParams {
  std::int64_t predictor = 1;
  std::int64_t colors = 1;
  std::int64_t bits_per_component = 8;
  std::int64_t columns = 1;
  std::int64_t early_change = 1;

  friend bool operator==(const FilterParams&, const FilterParams&) = default;
};

// One chain entry. A chain is applied from the first entry to the last (the
// order of the /Filter array).
struct FilterSpec {
  FilterKind kind;
  FilterParams params{};

  friend bool operator==(const FilterSpec&, const FilterSpec&) = default;
};

}  // namespace pdfdrell::filters
