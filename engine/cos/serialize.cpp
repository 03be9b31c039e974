#include "engine/cos/serialize.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace pdfdrell::cos {
namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";

inline void put(ByteVector& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }
inline void put(ByteVector& out, char c) { out.push_back(static_cast<std::uint8_t>(c)); }

void write_integer(std::int64_t v, ByteVector& out) {
  if (v < 0) {
    put(out, '-');
    // Negating in unsigned arithmetic keeps INT64_MIN exact.
    write_decimal(0 - static_cast<std::uint64_t>(v), out);
  } else {
    write_decimal(static_cast<std::uint64_t>(v), out);
  }
}

// Bytes that force #XX in a name: controls, the blank, DEL and above, and the
// delimiters plus #.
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

bool is_costly(std::uint8_t b) { return (b < 0x20 || b > 0x7E) && b != '\t' && b != '\n' && b != '\r'; }

void write_string(const PdfString& s, ByteVector& out) {
  std::size_t costly = 0;
  for (unsigned char b : s.bytes) costly += is_costly(b);
  const std::size_t length = s.bytes.empty() ? 1 : s.bytes.size();
  if (s.hex || costly * 4 > length) {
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

void write_stream(const Stream& s, ByteVector& out) {
  const std::size_t size = s.data ? s.data->size() : 0;
  const std::size_t length = (s.start <= s.end && s.end <= size) ? s.end - s.start : 0;
  // The written /Length is always the true one, direct, in the old key's place.
  Dictionary dict = s.dict;
  dict.set("Length", static_cast<std::int64_t>(length));
  write_dictionary(dict, out);
  put(out, "\nstream\n");
  if (length > 0) {
    const std::uint8_t* begin = s.data->data() + s.start;
    out.insert(out.end(), begin, begin + length);
  }
  put(out, "\nendstream");
}

}  // namespace

void write_decimal(std::uint64_t value, ByteVector& out) {
  char buf[20];
  char* p = buf + sizeof buf;
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  out.insert(out.end(), p, buf + sizeof buf);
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
  // The shortest digits that read back exactly, laid out positionally.
  char sci[64];
  const auto r = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
  std::string_view text(sci, static_cast<std::size_t>(r.ptr - sci));
  const std::size_t e_at = text.find('e');
  std::string_view mantissa = text.substr(0, e_at);
  int exponent = 0;
  std::from_chars(text.data() + e_at + 1 + (text[e_at + 1] == '+'), text.data() + text.size(),
                  exponent);
  if (!mantissa.empty() && mantissa[0] == '-') {
    put(out, '-');
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits += c;
  const int n = static_cast<int>(digits.size());
  if (exponent < 0) {
    put(out, "0.");
    out.insert(out.end(), static_cast<std::size_t>(-exponent - 1), '0');
    put(out, digits);
  } else if (exponent >= n - 1) {
    put(out, digits);
    out.insert(out.end(), static_cast<std::size_t>(exponent - (n - 1)), '0');
    put(out, '.');  // an integral value beyond the integer range still reads as a real
  } else {
    put(out, std::string_view(digits).substr(0, static_cast<std::size_t>(exponent) + 1));
    put(out, '.');
    put(out, std::string_view(digits).substr(static_cast<std::size_t>(exponent) + 1));
  }
}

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

void write_dictionary(const Dictionary& dict, ByteVector& out) {
  put(out, "<<");
  for (const DictionaryEntry& e : dict) {
    write_name(e.key(), out);
    put(out, ' ');
    serialize_object(e.value, out);
  }
  put(out, ">>");
}

void serialize_object(const Object& object, ByteVector& out) {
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
        serialize_object(item, out);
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
      const ObjectId id = *object.as_reference();
      write_decimal(id.number, out);
      put(out, ' ');
      write_decimal(id.generation, out);
      put(out, " R");
      break;
    }
  }
}

void write_indirect_object(std::uint32_t number, std::uint16_t generation, const Object& object,
                           ByteVector& out) {
  write_decimal(number, out);
  put(out, ' ');
  write_decimal(generation, out);
  put(out, " obj\n");
  serialize_object(object, out);
  put(out, "\nendobj\n");
}

std::string serialize_to_string(const Object& object) {
  ByteVector out;
  serialize_object(object, out);
  return std::string(as_chars(out));
}

std::string pdf_date_utc(std::int64_t seconds) {
  // Floor division, so that times before 1970 still have a time of day in
  // 0..86399.
  std::int64_t days = seconds / 86400;
  std::int64_t rem = seconds % 86400;
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  // Days to proleptic Gregorian date, in 400-year eras of 146097 days.
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2);
  char buf[64];
  std::snprintf(buf, sizeof buf, "D:%04lld%02lld%02lld%02lld%02lld%02lldZ",
                static_cast<long long>(year), static_cast<long long>(month),
                static_cast<long long>(day), static_cast<long long>(rem / 3600),
                static_cast<long long>(rem / 60 % 60), static_cast<long long>(rem % 60));
  return buf;
}

}  // namespace pdfdrell::cos
