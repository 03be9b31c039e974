#include "engine/content/inline_image.h"

#include <cstdint>
#include <cstring>

#include "engine/content/detail/inline_image_reader.h"
#include "engine/content/interpreter_route.h"
#include "engine/cos/lexer.h"
#include "engine/cos/parser.h"

namespace pdfdrell::content {
namespace {

using cos::Dictionary;
using cos::Object;

// A white-space byte or a delimiter character.
inline bool is_delimiter_byte(std::uint8_t b) noexcept { return !cos::is_regular(b); }

// `keyword` at p, followed by a delimiter byte or the end of the buffer.
bool keyword_at(ByteSpan buffer, std::size_t p, std::string_view keyword) noexcept {
  const std::size_t n = buffer.size();
  if (p > n || n - p < keyword.size()) return false;
  if (std::memcmp(buffer.data() + p, keyword.data(), keyword.size()) != 0) return false;
  const std::size_t after = p + keyword.size();
  return after == n || is_delimiter_byte(buffer[after]);
}

ByteVector copy_range(ByteSpan buffer, std::size_t begin, std::size_t end) {
  if (begin >= end || end > buffer.size()) return {};
  return ByteVector(buffer.begin() + static_cast<std::ptrdiff_t>(begin),
                    buffer.begin() + static_cast<std::ptrdiff_t>(end));
}

// The value of the full key, else of its abbreviation.
const Object* lookup(const Dictionary& dict, std::string_view full, std::string_view abbreviated) {
  const Object* o = dict.find(full);
  return o ? o : dict.find(abbreviated);
}

// An Integer, or a finite whole Real saturated to 64 bits.
std::optional<std::int64_t> whole_number(const Object* o) {
  if (!o) return std::nullopt;
  if (auto i = o->as_integer()) return i;
  if (auto r = o->as_real()) return cos::whole_real_to_integer(*r);
  return std::nullopt;
}

struct RouteAnswer {
  std::size_t data_begin;  // absolute offsets
  std::size_t data_end;
  std::size_t end;
};

// Asks the installed interpreter reader for the first instruction of the
// bytes from "BI" on and keeps its answer only when it is an inline image
// whose data lies in those bytes and whose reading stopped just behind an
// "EI" (white space behind it aside).
std::optional<RouteAnswer> ask_interpreter(ByteSpan buffer, std::size_t begin) {
  const FirstInstructionReader reader = installed_first_instruction_reader();
  if (!reader || begin >= buffer.size()) return std::nullopt;
  const ByteSpan tail = buffer.subspan(begin);
  const std::optional<FirstInstruction> answer = reader(tail);
  if (!answer || !answer->is_inline_image) return std::nullopt;

  // Pointers into different buffers may not be compared with <.
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(tail.data());
  const std::uintptr_t data = reinterpret_cast<std::uintptr_t>(answer->raw_data.data());
  if (answer->raw_data.data() == nullptr || data < base || data - base > tail.size()) return std::nullopt;
  const std::size_t ds = static_cast<std::size_t>(data - base);
  if (answer->raw_data.size() > tail.size() - ds) return std::nullopt;
  const std::size_t de = ds + answer->raw_data.size();

  if (answer->end > tail.size()) return std::nullopt;
  std::size_t r = answer->end;
  while (r > de && cos::is_whitespace(tail[r - 1])) --r;
  if (r < de + 2 || tail[r - 2] != 'E' || tail[r - 1] != 'I') return std::nullopt;

  std::size_t data_end = begin + de;
  const std::size_t data_begin = begin + ds;
  // The interpreter may count the white space in front of "EI" as data.
  if (buffer.size() - data_end >= 2 && data_end > data_begin && buffer[data_end] == 'E' &&
      buffer[data_end + 1] == 'I' && cos::is_whitespace(buffer[data_end - 1]))
    --data_end;
  return RouteAnswer{data_begin, data_end, begin + r};
}

// Rule a: does the image name a filter (Filter, else F, neither Null nor an
// empty array)?
bool names_filter(const Dictionary& dict) {
  auto given = [](const Object* o) {
    return o && !o->is_null() && !(o->is_array() && o->as_array()->empty());
  };
  return given(dict.find("Filter")) || given(dict.find("F"));
}

// Rule b: a key written both in full and abbreviated with different values.
bool keys_disagree(const Dictionary& dict) {
  static constexpr std::string_view kPairs[][2] = {{"Width", "W"},
                                                   {"Height", "H"},
                                                   {"ColorSpace", "CS"},
                                                   {"BitsPerComponent", "BPC"},
                                                   {"ImageMask", "IM"}};
  for (const auto& pair : kPairs) {
    const Object* full = dict.find(pair[0]);
    const Object* abbreviated = dict.find(pair[1]);
    if (full && abbreviated && !full->equals(*abbreviated)) return true;
  }
  return false;
}

// Rule c's length of the sample data, from width, height, colour space and
// bits per component; nothing when they do not describe an unfiltered image.
std::optional<std::uint64_t> computed_length(const Dictionary& dict) {
  const auto width = whole_number(lookup(dict, "Width", "W"));
  const auto height = whole_number(lookup(dict, "Height", "H"));
  if (!width || !height || *width < 1 || *height < 1) return std::nullopt;

  bool mask = false;
  if (const Object* im = lookup(dict, "ImageMask", "IM"); im && !im->is_null()) {
    if (!im->is_bool()) return std::nullopt;
    mask = *im->as_bool();
  }
  std::optional<std::int64_t> bits;
  if (const Object* bpc = lookup(dict, "BitsPerComponent", "BPC"); bpc && !bpc->is_null()) {
    bits = whole_number(bpc);
    if (!bits) return std::nullopt;
  }

  std::uint64_t components = 1;
  std::uint64_t bits_per_component = 1;
  if (mask) {
    if (bits && *bits != 1) return std::nullopt;
  } else {
    const Object* cs = lookup(dict, "ColorSpace", "CS");
    if (!cs) return std::nullopt;
    std::int64_t max_bits = 16;
    if (const cos::Array* a = cs->as_array()) {
      if (a->size() != 4 || !((*a)[0].is_name("I") || (*a)[0].is_name("Indexed")))
        return std::nullopt;
      max_bits = 8;
    } else if (cs->is_name("G") || cs->is_name("DeviceGray")) {
      components = 1;
    } else if (cs->is_name("RGB") || cs->is_name("DeviceRGB")) {
      components = 3;
    } else if (cs->is_name("CMYK") || cs->is_name("DeviceCMYK")) {
      components = 4;
    } else {
      return std::nullopt;
    }
    if (!bits) return std::nullopt;
    const std::int64_t b = *bits;
    if ((b != 1 && b != 2 && b != 4 && b != 8 && b != 16) || b > max_bits) return std::nullopt;
    bits_per_component = static_cast<std::uint64_t>(b);
  }

  std::uint64_t row_bits = 0;
  std::uint64_t length = 0;
  if (__builtin_mul_overflow(static_cast<std::uint64_t>(*width), components * bits_per_component,
                             &row_bits))
    return std::nullopt;
  const std::uint64_t row_bytes = row_bits / 8 + (row_bits % 8 != 0);
  if (__builtin_mul_overflow(row_bytes, static_cast<std::uint64_t>(*height), &length))
    return std::nullopt;
  return length;
}

// Rules c and d: data of `length` bytes from `data_begin`, then white space
// and "EI". Rule c also refuses data whose last byte is white space while
// "EI" follows at once: the count would then cut into the white space that
// belongs in front of "EI".
std::optional<InlineImageEnd> end_after_length(ByteSpan buffer, std::size_t data_begin,
                                               std::uint64_t length, bool check_byte_before,
                                               detail::ScanState& scan) {
  const std::size_t n = buffer.size();
  if (data_begin > n || length >= n - data_begin) return std::nullopt;
  const std::size_t x = data_begin + static_cast<std::size_t>(length);
  const std::size_t y = scan.skip_whitespace(x);
  if (y >= n) return std::nullopt;
  if (check_byte_before && y == x && x > 0 && cos::is_whitespace(buffer[x - 1])) return std::nullopt;
  if (!keyword_at(buffer, y, "EI")) return std::nullopt;
  return InlineImageEnd{x, y + 2};
}

// Rule d: L, or Length when L is absent, as a whole number of at least 0.
std::optional<std::uint64_t> declared_length(const Dictionary& dict) {
  const Object* o = dict.find("L");
  if (!o) o = dict.find("Length");
  const auto v = whole_number(o);
  if (!v || *v < 0) return std::nullopt;
  return static_cast<std::uint64_t>(*v);
}

// The end marker of the image's first filter, for the search of rule e.
std::string_view filter_terminator(const Dictionary& dict) {
  const Object* f = lookup(dict, "Filter", "F");
  if (!f) return {};
  if (const cos::Array* a = f->as_array()) f = a->empty() ? nullptr : &(*a)[0];
  if (!f) return {};
  if (f->is_name("ASCIIHexDecode") || f->is_name("AHx")) return ">";
  if (f->is_name("ASCII85Decode") || f->is_name("A85")) return "~>";
  return {};
}

// Does a gap between two "EI" candidates hold the start of another inline
// image: "BI" at its start, or behind white space, followed by a delimiter
// byte or the end of the gap?
bool gap_starts_image(ByteSpan gap) {
  const std::size_t g = gap.size();
  if (g >= 2 && gap[0] == 'B' && gap[1] == 'I' && (g == 2 || is_delimiter_byte(gap[2]))) return true;
  for (std::size_t i = 0; i + 3 <= g; ++i) {
    if (cos::is_whitespace(gap[i]) && gap[i + 1] == 'B' && gap[i + 2] == 'I' &&
        (i + 3 == g || is_delimiter_byte(gap[i + 3])))
      return true;
  }
  return false;
}

// Rule e: the first "EI" that ends an image, carried on past later ones while
// the bytes between look like binary image data (a byte of 0x80 or more) and
// hold no start of another image.
InlineImageEnd searched_end(ByteSpan buffer, std::size_t data_begin, std::string_view terminator) {
  std::optional<InlineImageEnd> current = find_inline_image_end(buffer, data_begin, terminator);
  if (!current) return InlineImageEnd{buffer.size(), buffer.size()};
  for (;;) {
    const auto next = find_inline_image_end(buffer, current->after_ei, terminator);
    if (!next || next->data_end <= current->after_ei) break;
    const ByteSpan gap = buffer.subspan(current->after_ei, next->data_end - current->after_ei);
    bool binary = false;
    for (std::uint8_t b : gap) {
      if (b >= 0x80) {
        binary = true;
        break;
      }
    }
    if (!binary || gap_starts_image(gap)) break;
    current = next;
  }
  return *current;
}

// Reads an entry's value into the dictionary; false when it cannot be read.
bool read_value(ByteSpan buffer, cos::Lexer& lexer, std::size_t value_begin,
                detail::ScanState& scan, Dictionary& dict, std::string_view key) {
  if (value_begin < buffer.size()) {
    const std::uint8_t first = buffer[value_begin];
    if ((first == '(' || first == '<' || first == '[') && !scan.may_read_container(value_begin))
      return false;
  }
  lexer.reset_object_count();
  auto value = cos::parse_object(lexer, 0);
  if (!value) {
    // The search for the end starts at the key, in front of what this read
    // went through, and the pass goes on from there.
    scan.note_failed_read(value_begin, lexer.position());
    return false;
  }
  dict.set(key, std::move(*value));
  return true;
}

}  // namespace

std::optional<InlineImageEnd> find_inline_image_end(ByteSpan buffer, std::size_t from,
                                                    std::string_view terminator) {
  const std::size_t n = buffer.size();
  if (from > n || n - from < 2) return std::nullopt;
  const std::uint8_t* d = buffer.data();
  const std::size_t k = terminator.size();
  std::size_t e = from;
  while (e + 2 <= n) {
    const void* hit = std::memchr(d + e, 'E', n - 1 - e);
    if (!hit) break;
    e = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - d);
    if (d[e + 1] != 'I') {
      ++e;
      continue;
    }
    const bool behind_white = e > from && cos::is_whitespace(d[e - 1]);
    const bool behind_terminator =
        k > 0 && e - from >= k && std::memcmp(d + e - k, terminator.data(), k) == 0;
    const bool qualifies = e == from || behind_white || behind_terminator;
    if (qualifies && (e + 2 == n || is_delimiter_byte(d[e + 2])))
      return InlineImageEnd{behind_white ? e - 1 : e, e + 2};
    ++e;
  }
  return std::nullopt;
}

InlineImageRead read_inline_image(ByteSpan buffer, std::size_t begin, std::size_t after_bi) {
  detail::ScanState scan(buffer);
  return detail::read_inline_image(buffer, begin, after_bi, scan);
}

namespace detail {

InlineImageRead read_inline_image(ByteSpan buffer, std::size_t begin, std::size_t after_bi,
                                  ScanState& scan) {
  const std::size_t n = buffer.size();
  cos::Lexer lexer(buffer, std::min(after_bi, n));
  Dictionary dict;

  // The dictionary, up to the keyword ID.
  bool id_found = false;
  std::size_t after_id = 0;
  std::size_t unreadable_at = 0;
  for (;;) {
    lexer.skip_whitespace();
    const std::size_t key_begin = lexer.position();
    if (keyword_at(buffer, key_begin, "ID")) {
      id_found = true;
      after_id = key_begin + 2;
      break;
    }
    // The content ended inside the dictionary: keep what was read.
    if (key_begin >= n) return InlineImageRead{InlineImage{std::move(dict), {}}, n, false};
    // Only a solidus starts a name; anything else is no key, and the search
    // for the end starts right there whatever it would read as.
    if (buffer[key_begin] == '/') {
      lexer.reset_object_count();
      auto key = cos::parse_object(lexer, 0);
      lexer.skip_whitespace();
      const std::size_t value_begin = lexer.position();
      if (key && key->is_name() && read_value(buffer, lexer, value_begin, scan, dict, *key->as_name()))
        continue;
    }
    unreadable_at = key_begin;
    break;
  }

  if (const auto route = ask_interpreter(buffer, begin)) {
    if (!id_found) return InlineImageRead{std::nullopt, route->end, true};
    return InlineImageRead{
        InlineImage{std::move(dict), copy_range(buffer, route->data_begin, route->data_end)},
        route->end, false};
  }

  if (!id_found) {
    const auto found = find_inline_image_end(buffer, unreadable_at);
    return InlineImageRead{std::nullopt, found ? found->after_ei : n, true};
  }

  // Exactly one byte behind ID separates it from the data, whatever it is.
  const std::size_t data_begin = std::min(n, after_id + 1);
  std::optional<InlineImageEnd> end;
  if (!names_filter(dict) && !keys_disagree(dict)) {
    if (const auto length = computed_length(dict))
      end = end_after_length(buffer, data_begin, *length, true, scan);
  }
  if (!end) {
    if (const auto length = declared_length(dict))
      end = end_after_length(buffer, data_begin, *length, false, scan);
  }
  if (!end) end = searched_end(buffer, data_begin, filter_terminator(dict));
  return InlineImageRead{InlineImage{std::move(dict), copy_range(buffer, data_begin, end->data_end)},
                         end->after_ei, true};
}

}  // namespace detail
}  // namespace pdfdrell::content
