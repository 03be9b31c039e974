#include "engine/content/detail/object_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace pdfdrell::content::detail {
namespace {

using cos::Object;
using cos::ObjectKind;

constexpr char kUpperHex[] = "0123456789ABCDEF";

inline void put(ByteVector& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }
inline void put(ByteVector& out, char c) { out.push_back(static_cast<std::uint8_t>(c)); }

void write_unsigned(std::uint64_t value, ByteVector& out) {
  char buf[20];
  char* p = buf + sizeof buf;
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  out.insert(out.end(), p, buf + sizeof buf);
}

void write_integer(std::int64_t v, ByteVector& out) {
  if (v < 0) {
    put(out, '-');
    // Negating in unsigned arithmetic keeps INT64_MIN exact.
    write_unsigned(0 - static_cast<std::uint64_t>(v), out);
  } else {
    write_unsigned(static_cast<std::uint64_t>(v), out);
  }
}

void write_real(double value, ByteVector& out) {
  if (!std::isfinite(value)) {
    put(out, '0');
    return;
  }
  if (value == std::trunc(value) && std::fabs(value) <= 2147483647.0) {
    write_integer(static_cast<std::int64_t>(value), out);  // -0.0 gives 0
    return;
  }
  // Fixed notation without a precision is the shortest text that reads back
  // to the same double. The largest doubles need 309 digits.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (r.ec != std::errc()) {  // cannot happen with this buffer; keep the output valid
    put(out, '0');
    return;
  }
  const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  put(out, text);
  // A whole value beyond the integer range must still read back as a real.
  if (text.find('.') == std::string_view::npos) put(out, '.');
}

constexpr bool name_needs_escape(std::uint8_t b) {
  if (b <= 0x20 || b >= 0x7F) return true;
  switch (b) {
    case '#': case '%': case '(': case ')': case '/':
    case '<': case '>': case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

// Bytes that cost an escape in a literal string; HT, LF and CR do not count.
constexpr bool is_costly(std::uint8_t b) {
  return (b < 0x20 || b > 0x7E) && b != '\t' && b != '\n' && b != '\r';
}

void write_string(const cos::PdfString& s, ByteVector& out) {
  std::size_t costly = 0;
  for (unsigned char b : s.bytes) costly += is_costly(b);
  if (s.hex || costly * 4 > s.bytes.size()) {
    out.reserve(out.size() + s.bytes.size() * 2 + 2);
    put(out, '<');
    for (unsigned char b : s.bytes) {
      put(out, kUpperHex[b >> 4]);
      put(out, kUpperHex[b & 15]);
    }
    put(out, '>');
    return;
  }
  put(out, '(');
  for (unsigned char b : s.bytes) {
    switch (b) {
      case '\b': put(out, "\\b"); break;
      case '\t': put(out, "\\t"); break;
      case '\n': put(out, "\\n"); break;
      case '\f': put(out, "\\f"); break;
      case '\r': put(out, "\\r"); break;
      case '(': put(out, "\\("); break;
      case ')': put(out, "\\)"); break;
      case '\\': put(out, "\\\\"); break;
      default:
        if (b < 0x20 || b > 0x7E) {
          const char esc[4] = {'\\', static_cast<char>('0' + (b >> 6)),
                               static_cast<char>('0' + ((b >> 3) & 7)),
                               static_cast<char>('0' + (b & 7))};
          put(out, std::string_view(esc, 4));
        } else {
          put(out, static_cast<char>(b));
        }
    }
  }
  put(out, ')');
}

void write_dictionary(const cos::Dictionary& dict, ByteVector& out) {
  put(out, "<<");
  for (const cos::DictionaryEntry& e : dict) {
    write_name(e.key(), out);
    put(out, ' ');
    write_object(e.value, out);
  }
  put(out, ">>");
}

// Content syntax has no streams; a stream handed in as an operand is written
// as the object writer writes one, with its true length.
void write_stream(const cos::Stream& s, ByteVector& out) {
  const ByteSpan raw = s.raw_bytes();
  cos::Dictionary dict = s.dict;
  dict.set("Length", static_cast<std::int64_t>(raw.size()));
  write_dictionary(dict, out);
  put(out, "\nstream\n");
  out.insert(out.end(), raw.begin(), raw.end());
  put(out, "\nendstream");
}

}  // namespace

void write_name(std::string_view name, ByteVector& out) {
  put(out, '/');
  for (unsigned char b : name) {
    if (name_needs_escape(b)) {
      put(out, '#');
      put(out, kUpperHex[b >> 4]);
      put(out, kUpperHex[b & 15]);
    } else {
      put(out, static_cast<char>(b));
    }
  }
}

void write_object(const Object& object, ByteVector& out) {
  switch (object.kind()) {
    case ObjectKind::Null:
      put(out, "null");
      break;
    case ObjectKind::Boolean:
      put(out, *object.as_bool() ? "true" : "false");
      break;
    case ObjectKind::Integer:
      write_integer(*object.as_integer(), out);
      break;
    case ObjectKind::Real:
      write_real(*object.as_real(), out);
      break;
    case ObjectKind::String:
      write_string(*object.as_string(), out);
      break;
    case ObjectKind::Name:
      write_name(*object.as_name(), out);
      break;
    case ObjectKind::Array: {
      put(out, '[');
      bool first = true;
      for (const Object& item : *object.as_array()) {
        if (!first) put(out, ' ');
        first = false;
        write_object(item, out);
      }
      put(out, ']');
      break;
    }
    case ObjectKind::Dictionary:
      write_dictionary(*object.as_dictionary(), out);
      break;
    case ObjectKind::Stream:
      write_stream(*object.as_stream(), out);
      break;
    case ObjectKind::Reference: {
      const cos::ObjectId id = *object.as_reference();
      write_unsigned(id.number, out);
      put(out, ' ');
      write_unsigned(id.generation, out);
      put(out, " R");
      break;
    }
  }
}

}  // namespace pdfdrell::content::detail
