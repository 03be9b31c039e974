#include "engine/cos/writer/xref_output.h"

#include <algorithm>
#include <random>

#include "engine/cos/names.h"
#include "engine/cos/serialize.h"
#include "engine/cos/stream_decode.h"

namespace pdfdrell::cos {
namespace {

constexpr std::uint64_t kFnvBasis = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

struct Fnv {
  std::uint64_t h = kFnvBasis;
  void byte(std::uint8_t b) {
    h ^= b;
    h *= kFnvPrime;
  }
  void bytes(ByteSpan s) {
    for (std::uint8_t b : s) byte(b);
  }
  void be64(std::uint64_t v) {
    for (int shift = 56; shift >= 0; shift -= 8) byte(static_cast<std::uint8_t>(v >> shift));
  }
};

void put_be(std::uint64_t v, unsigned width, std::uint8_t* out) {
  for (unsigned i = 0; i < width; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * (width - 1 - i)));
}

unsigned bytes_needed(std::uint64_t v) {
  unsigned n = 1;
  while (n < 8 && (v >> (8 * n)) != 0) ++n;
  return n;
}

// Zero-padded decimal into a fixed field; the value must fit.
void put_padded(std::uint64_t v, unsigned width, std::uint8_t* out) {
  for (unsigned i = width; i-- > 0;) {
    out[i] = static_cast<std::uint8_t>('0' + v % 10);
    v /= 10;
  }
}

Object id_string(const std::array<std::uint8_t, 16>& id) {
  return Object(PdfString{std::string(reinterpret_cast<const char*>(id.data()), id.size()), true});
}

// The type field of a stream row: 0 free, 1 in the file, 2 in an object stream.
std::uint8_t row_type(XrefEntry::Kind kind) {
  switch (kind) {
    case XrefEntry::Kind::InFile: return 1;
    case XrefEntry::Kind::InObjectStream: return 2;
    default: return 0;
  }
}

void put(ByteVector& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

// Consecutive numbers form one subsection: (first number, count) for each.
template <class F>
void for_each_run(std::span<const std::pair<std::uint32_t, XrefEntry>> rows, F&& f) {
  std::size_t i = 0;
  while (i < rows.size()) {
    std::size_t j = i + 1;
    while (j < rows.size() && rows[j].first == rows[j - 1].first + 1) ++j;
    f(i, j);
    i = j;
  }
}

}  // namespace

void XrefEntries::set(std::uint32_t number, XrefEntry entry) {
  if (!rows_.empty() && rows_.back().first >= number) sorted_ = false;
  rows_.emplace_back(number, entry);
}

void XrefEntries::normalise() const {
  if (sorted_) return;
  // Stable, so among repeats of a number the later one sits last and wins.
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::size_t out = 0;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (out > 0 && rows_[out - 1].first == rows_[i].first) {
      rows_[out - 1] = rows_[i];
    } else {
      rows_[out++] = rows_[i];
    }
  }
  rows_.resize(out);
  sorted_ = true;
}

std::span<const std::pair<std::uint32_t, XrefEntry>> XrefEntries::sorted() const {
  normalise();
  return rows_;
}

const XrefEntry* XrefEntries::find(std::uint32_t number) const {
  normalise();
  auto it = std::lower_bound(rows_.begin(), rows_.end(), number,
                             [](const auto& row, std::uint32_t n) { return row.first < n; });
  return it != rows_.end() && it->first == number ? &it->second : nullptr;
}

bool XrefEntries::contains(std::uint32_t number) const { return find(number) != nullptr; }

std::size_t XrefEntries::size() const {
  normalise();
  return rows_.size();
}

void write_xref_table(const XrefEntries& entries, bool complete_file, ByteVector& out) {
  put(out, "xref\n");
  std::span<const std::pair<std::uint32_t, XrefEntry>> given = entries.sorted();
  std::vector<std::pair<std::uint32_t, XrefEntry>> with_zero;
  if (complete_file && (given.empty() || given.front().first != 0)) {
    with_zero.reserve(given.size() + 1);
    with_zero.emplace_back(0, XrefEntry::free(65535));
    with_zero.insert(with_zero.end(), given.begin(), given.end());
    given = with_zero;
  }
  if (given.empty()) {
    put(out, "0 0\n");
    return;
  }
  out.reserve(out.size() + given.size() * 20 + 64);
  for_each_run(given, [&](std::size_t begin, std::size_t end) {
    write_decimal(given[begin].first, out);
    out.push_back(' ');
    write_decimal(end - begin, out);
    out.push_back('\n');
    const std::size_t at = out.size();
    out.resize(at + (end - begin) * 20);
    std::uint8_t* line = out.data() + at;
    for (std::size_t i = begin; i < end; ++i, line += 20) {
      const XrefEntry& e = given[i].second;
      const bool in_use = e.kind == XrefEntry::Kind::InFile;
      // An offset beyond ten digits cannot be named by a table; such a file
      // would be over 9 GB, far past anything we hold in memory.
      put_padded(in_use ? std::min<std::uint64_t>(e.offset, 9999999999ull) : 0, 10, line);
      line[10] = ' ';
      put_padded(e.generation, 5, line + 11);
      line[16] = ' ';
      line[17] = in_use ? 'n' : 'f';
      line[18] = ' ';
      line[19] = '\n';
    }
  });
}

void write_trailer_keyword(ByteVector& out) { put(out, "trailer\n"); }

void write_startxref(std::uint64_t offset, ByteVector& out) {
  put(out, "\nstartxref\n");
  write_decimal(offset, out);
  put(out, "\n%%EOF\n");
}

void write_xref_stream(ByteVector& out, std::uint64_t base_offset, Dictionary& trailer,
                       XrefEntries& entries, std::uint32_t stream_number) {
  const std::uint64_t own_offset = base_offset + out.size();
  entries.set(stream_number, XrefEntry::in_file(own_offset, 0));
  if (!trailer.contains(names::Prev) && !entries.contains(0)) {
    entries.set(0, XrefEntry::free(65535));
  }
  const auto rows = entries.sorted();

  std::uint64_t max_second = 0;
  std::uint64_t max_third = 0;
  for (const auto& [number, e] : rows) {
    switch (e.kind) {
      case XrefEntry::Kind::None:
      case XrefEntry::Kind::Free:
        max_third = std::max<std::uint64_t>(max_third, e.generation);
        break;
      case XrefEntry::Kind::InFile:
        max_second = std::max(max_second, e.offset);
        max_third = std::max<std::uint64_t>(max_third, e.generation);
        break;
      case XrefEntry::Kind::InObjectStream:
        max_second = std::max<std::uint64_t>(max_second, e.stream_number);
        max_third = std::max<std::uint64_t>(max_third, e.index);
        break;
    }
  }
  const unsigned w2 = bytes_needed(max_second);
  const unsigned w3 = bytes_needed(max_third);
  const unsigned columns = 1 + w2 + w3;

  // Rows with the PNG Up predictor: each byte less the byte above it.
  ByteVector predicted(rows.size() * (columns + 1));
  std::uint8_t previous[17] = {};
  std::uint8_t row[17];
  std::uint8_t* dst = predicted.data();
  for (const auto& [number, e] : rows) {
    std::uint64_t second = 0;
    std::uint64_t third = 0;
    switch (e.kind) {
      case XrefEntry::Kind::None:
      case XrefEntry::Kind::Free: third = e.generation; break;
      case XrefEntry::Kind::InFile: second = e.offset; third = e.generation; break;
      case XrefEntry::Kind::InObjectStream: second = e.stream_number; third = e.index; break;
    }
    row[0] = row_type(e.kind);
    put_be(second, w2, row + 1);
    put_be(third, w3, row + 1 + w2);
    *dst++ = 2;
    for (unsigned c = 0; c < columns; ++c) {
      *dst++ = static_cast<std::uint8_t>(row[c] - previous[c]);
      previous[c] = row[c];
    }
  }

  Array index;
  for_each_run(rows, [&](std::size_t begin, std::size_t end) {
    index.emplace_back(static_cast<std::int64_t>(rows[begin].first));
    index.emplace_back(static_cast<std::int64_t>(end - begin));
  });

  Dictionary dict = trailer.clone();
  const std::int64_t size = std::int64_t{stream_number} + 1;
  dict.set(names::Type, Object(names::XRef));
  dict.set(names::Size, Object(size));
  dict.set(names::W, Object(Array{Object(1), Object(static_cast<std::int64_t>(w2)),
                                  Object(static_cast<std::int64_t>(w3))}));
  dict.set(names::Index, Object(std::move(index)));
  Stream stream = make_flate_stream(std::move(dict), predicted);
  stream.dict.set(names::DecodeParms,
                  Object(Dictionary{{names::Predictor, Object(12)},
                                    {names::Columns, Object(static_cast<std::int64_t>(columns))}}));
  write_indirect_object(stream_number, 0, Object(std::move(stream)), out);
  write_startxref(own_offset, out);
  trailer.set(names::Size, Object(size));
}

Object content_file_id(ByteSpan bytes, std::uint64_t seed) {
  Fnv fnv;
  fnv.h ^= seed;
  const std::size_t step = std::max<std::size_t>(1, bytes.size() / 4096);
  for (std::size_t i = 0; i < bytes.size(); i += step) fnv.byte(bytes[i]);
  const std::size_t tail = std::min<std::size_t>(64, bytes.size());
  for (std::size_t i = 0; i < tail; ++i) fnv.byte(bytes[bytes.size() - 1 - i]);

  const std::uint64_t h = fnv.h;
  const std::uint64_t rotated = (h << 29) | (h >> 35);
  std::array<std::uint8_t, 16> id{};
  put_be(h, 8, id.data());
  put_be(0x9e3779b97f4a7c15ull * rotated, 8, id.data() + 8);
  return Object(Array{id_string(id), id_string(id)});
}

void ensure_file_id(Dictionary& trailer, std::uint64_t seed, ByteSpan bytes) {
  if (const Array* id = trailer.find_array(names::ID); id && id->size() == 2) return;
  trailer.set(names::ID, content_file_id(bytes, seed));
}

Object fresh_file_id(const std::optional<std::array<std::uint8_t, 16>>& source, std::uint64_t value,
                     ByteSpan bytes) {
  std::uint64_t g;
  if (source) {
    Fnv s;
    s.bytes(*source);
    g = s.h;
  } else {
    std::random_device rd;
    g = (std::uint64_t{rd()} << 32) ^ rd();
  }
  std::array<std::uint8_t, 16> id{};
  for (std::uint8_t which = 0; which < 2; ++which) {
    Fnv f;
    f.be64(g);
    f.byte(which);
    f.be64(value);
    f.be64(bytes.size());
    f.bytes(bytes);
    put_be(f.h, 8, id.data() + 8 * which);
  }
  return id_string(id);
}

}  // namespace pdfdrell::cos
