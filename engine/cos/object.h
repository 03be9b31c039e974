// The values of the PDF object model: Object and its parts.
//
// Objects are values: copying an Object copies its strings, names, arrays and
// dictionaries. Only a stream's data buffer is shared, immutable and reference
// counted. Accessors answer std::optional (or a null pointer for containers)
// on a kind mismatch, so a lookup that can miss shows at the call site. No
// accessor follows an indirect reference; that is the document's job.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/cos/detail/key_index.h"
#include "engine/cos/detail/small_bytes.h"
#include "engine/cos/error.h"
#include "engine/cos/object_id.h"

namespace pdfdrell::cos {

class Object;
class Dictionary;
struct Stream;

enum class ObjectKind : std::uint8_t {
  Null,
  Boolean,
  Integer,
  Real,
  String,
  Name,
  Array,
  Dictionary,
  Stream,
  Reference,
};

// The bytes of a String object, after the escapes of the file syntax, and
// whether the file wrote it in hexadecimal. Strings the program makes have
// hex false.
struct PdfString {
  std::string bytes;
  bool hex = false;

  ByteSpan span() const noexcept { return as_bytes(bytes); }
  friend bool operator==(const PdfString&, const PdfString&) = default;
};

// A name's bytes, without the solidus, as a view: used to make Name objects
// and to spell dictionary keys. The Object made from it copies the bytes.
class Name {
 public:
  constexpr explicit Name(std::string_view bytes) noexcept : bytes_(bytes) {}
  constexpr std::string_view bytes() const noexcept { return bytes_; }
  constexpr operator std::string_view() const noexcept { return bytes_; }
  friend constexpr bool operator==(Name a, Name b) noexcept { return a.bytes_ == b.bytes_; }

 private:
  std::string_view bytes_;
};

using Array = std::vector<Object>;

// One PDF value, 16 bytes. Null, booleans, numbers, references and names of up
// to 14 bytes live inline; strings, long names, arrays, dictionaries and
// streams in one owned heap block each.
class Object {
 public:
  Object() noexcept { bytes_[0] = static_cast<unsigned char>(ObjectKind::Null); }
  Object(std::nullptr_t) noexcept : Object() {}
  Object(bool b) noexcept { set_inline(ObjectKind::Boolean, b); }
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
  Object(T v) noexcept {
    set_inline(ObjectKind::Integer, static_cast<std::int64_t>(v));
  }
  Object(double v) noexcept { set_inline(ObjectKind::Real, v); }
  Object(ObjectId id) noexcept { set_inline(ObjectKind::Reference, id); }
  Object(Name name) { set_name(name.bytes()); }
  Object(PdfString s) { set_heap(ObjectKind::String, new PdfString(std::move(s))); }
  Object(Array a) { set_heap(ObjectKind::Array, new Array(std::move(a))); }
  Object(Dictionary d);
  Object(Stream s);
  // A C string would silently become a Boolean: say Name{...} or PdfString{...}.
  Object(const char*) = delete;

  static Object new_name(std::string_view bytes) { return Object(Name(bytes)); }
  static Object new_string(std::string_view bytes, bool hex = false) {
    return Object(PdfString{std::string(bytes), hex});
  }

  Object(const Object& other);
  Object(Object&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.bytes_[0] = static_cast<unsigned char>(ObjectKind::Null);
  }
  Object& operator=(const Object& other) {
    if (this != &other) {
      Object copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  Object& operator=(Object&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      other.bytes_[0] = static_cast<unsigned char>(ObjectKind::Null);
    }
    return *this;
  }
  ~Object() { release(); }

  // A deep copy (the same as copying); stream data stays shared.
  Object clone() const { return *this; }

  ObjectKind kind() const noexcept { return static_cast<ObjectKind>(bytes_[0]); }
  bool is_null() const noexcept { return kind() == ObjectKind::Null; }
  bool is_bool() const noexcept { return kind() == ObjectKind::Boolean; }
  bool is_integer() const noexcept { return kind() == ObjectKind::Integer; }
  bool is_real() const noexcept { return kind() == ObjectKind::Real; }
  bool is_number() const noexcept { return is_integer() || is_real(); }
  bool is_string() const noexcept { return kind() == ObjectKind::String; }
  bool is_name() const noexcept { return kind() == ObjectKind::Name; }
  bool is_name(std::string_view bytes) const noexcept {
    auto n = as_name();
    return n && *n == bytes;
  }
  bool is_array() const noexcept { return kind() == ObjectKind::Array; }
  bool is_dictionary() const noexcept { return kind() == ObjectKind::Dictionary; }
  bool is_stream() const noexcept { return kind() == ObjectKind::Stream; }
  bool is_reference() const noexcept { return kind() == ObjectKind::Reference; }

  std::optional<bool> as_bool() const noexcept {
    if (!is_bool()) return std::nullopt;
    return load<bool>();
  }
  std::optional<std::int64_t> as_integer() const noexcept {
    if (!is_integer()) return std::nullopt;
    return load<std::int64_t>();
  }
  std::optional<double> as_real() const noexcept {
    if (!is_real()) return std::nullopt;
    return load<double>();
  }
  // An Integer or a Real, as a double.
  std::optional<double> as_number() const noexcept {
    if (is_integer()) return static_cast<double>(load<std::int64_t>());
    if (is_real()) return load<double>();
    return std::nullopt;
  }
  // The name's bytes; the view lives as long as this Object is unchanged.
  std::optional<std::string_view> as_name() const noexcept {
    if (!is_name()) return std::nullopt;
    return name_view();
  }
  std::optional<ObjectId> as_reference() const noexcept {
    if (!is_reference()) return std::nullopt;
    return load<ObjectId>();
  }

  // Containers: a pointer into this Object, or null on another kind.
  const PdfString* as_string() const noexcept { return heap_if<PdfString>(ObjectKind::String); }
  PdfString* as_string() noexcept { return heap_if<PdfString>(ObjectKind::String); }
  const Array* as_array() const noexcept { return heap_if<Array>(ObjectKind::Array); }
  Array* as_array() noexcept { return heap_if<Array>(ObjectKind::Array); }
  const Dictionary* as_dictionary() const noexcept {
    return heap_if<Dictionary>(ObjectKind::Dictionary);
  }
  Dictionary* as_dictionary() noexcept { return heap_if<Dictionary>(ObjectKind::Dictionary); }
  const Stream* as_stream() const noexcept { return heap_if<Stream>(ObjectKind::Stream); }
  Stream* as_stream() noexcept { return heap_if<Stream>(ObjectKind::Stream); }
  // The dictionary of a Dictionary, or the dictionary of a Stream.
  const Dictionary* any_dictionary() const noexcept;
  Dictionary* any_dictionary() noexcept;

  // Checked access for code that has already tested the kind: a mismatch is a
  // broken invariant and throws std::logic_error.
  const PdfString& string() const { return checked<PdfString>(ObjectKind::String); }
  PdfString& string() { return checked<PdfString>(ObjectKind::String); }
  const Array& array() const { return checked<Array>(ObjectKind::Array); }
  Array& array() { return checked<Array>(ObjectKind::Array); }
  const Dictionary& dictionary() const { return checked<Dictionary>(ObjectKind::Dictionary); }
  Dictionary& dictionary() { return checked<Dictionary>(ObjectKind::Dictionary); }
  const Stream& stream() const { return checked<Stream>(ObjectKind::Stream); }
  Stream& stream() { return checked<Stream>(ObjectKind::Stream); }

  // Appends the id of every Reference inside, depth-first in writing order:
  // array elements in order, dictionary and stream-dictionary values in entry
  // order; stream data is never looked at. `out` needs push_back(ObjectId)
  // (a vector, or a deque used as a queue).
  template <class Out>
  void collect_references(Out& out) const;

  // Structural equality: same kind and value. Integer 1 and Real 1.0 differ;
  // NaN equals nothing; dictionaries compare in order; streams by dictionary
  // and raw bytes.
  bool equals(const Object& other) const;
  friend bool operator==(const Object& a, const Object& b) { return a.equals(b); }

 private:
  static constexpr std::size_t kInlineName = 14;
  static constexpr unsigned char kHeapName = 0xFF;

  template <class T>
  T load() const noexcept {
    T v;
    std::memcpy(&v, bytes_ + 8, sizeof v);
    return v;
  }
  template <class T>
  void set_inline(ObjectKind k, T v) noexcept {
    static_assert(sizeof(T) <= 8 && std::is_trivially_copyable_v<T>);
    bytes_[0] = static_cast<unsigned char>(k);
    std::memset(bytes_ + 8, 0, 8);
    std::memcpy(bytes_ + 8, &v, sizeof v);
  }
  template <class T>
  void set_heap(ObjectKind k, T* p) noexcept {
    bytes_[0] = static_cast<unsigned char>(k);
    std::memcpy(bytes_ + 8, &p, sizeof p);
  }
  template <class T>
  T* heap() const noexcept {
    T* p;
    std::memcpy(&p, bytes_ + 8, sizeof p);
    return p;
  }
  template <class T>
  T* heap_if(ObjectKind k) const noexcept {
    return kind() == k ? heap<T>() : nullptr;
  }
  template <class T>
  T& checked(ObjectKind k) const {
    if (kind() != k) throw_kind_mismatch(k);
    return *heap<T>();
  }
  [[noreturn]] void throw_kind_mismatch(ObjectKind wanted) const;

  // Name layout: bytes_[1] is the inline length (0..14) with the bytes at
  // [2, 16), or kHeapName with a std::string* at [8, 16).
  void set_name(std::string_view bytes) {
    bytes_[0] = static_cast<unsigned char>(ObjectKind::Name);
    if (bytes.size() <= kInlineName) {
      bytes_[1] = static_cast<unsigned char>(bytes.size());
      std::memcpy(bytes_ + 2, bytes.data(), bytes.size());
    } else {
      bytes_[1] = kHeapName;
      auto* s = new std::string(bytes);
      std::memcpy(bytes_ + 8, &s, sizeof s);
    }
  }
  std::string_view name_view() const noexcept {
    if (bytes_[1] == kHeapName) return *heap<std::string>();
    return {reinterpret_cast<const char*>(bytes_ + 2), bytes_[1]};
  }
  void release() noexcept;

  alignas(8) unsigned char bytes_[16];
};

static_assert(sizeof(Object) == 16);

// One dictionary entry. The key cannot change in place: the index of a large
// dictionary depends on it.
class DictionaryEntry {
 public:
  DictionaryEntry(std::string_view key, Object v) : value(std::move(v)), key_(key) {}
  std::string_view key() const noexcept { return key_.view(); }

  Object value;

 private:
  detail::SmallBytes key_;
};

// Entries in insertion order with unique keys. Setting an existing key keeps
// its place; removing keeps the others in order. Up to 31 entries are searched
// by a scan; a dictionary that grows past that gets a hash index for life
// (copies take it along), which every later change keeps up to date.
class Dictionary {
 public:
  // A dictionary that already holds this many entries builds its index when
  // the next key arrives.
  static constexpr std::size_t kIndexThreshold = 31;

  Dictionary() = default;
  Dictionary(std::initializer_list<std::pair<std::string_view, Object>> entries);
  Dictionary(const Dictionary& other);
  Dictionary(Dictionary&&) noexcept = default;
  Dictionary& operator=(const Dictionary& other);
  Dictionary& operator=(Dictionary&&) noexcept = default;
  ~Dictionary() = default;

  Dictionary clone() const { return *this; }

  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  auto begin() noexcept { return entries_.begin(); }
  auto end() noexcept { return entries_.end(); }
  auto begin() const noexcept { return entries_.begin(); }
  auto end() const noexcept { return entries_.end(); }
  const DictionaryEntry& entry(std::size_t position) const { return entries_.at(position); }
  DictionaryEntry& entry(std::size_t position) { return entries_.at(position); }
  void reserve(std::size_t n) { entries_.reserve(n); }

  // The position of the key's entry, if present.
  std::optional<std::size_t> position(std::string_view key) const noexcept;
  bool contains(std::string_view key) const noexcept { return position(key).has_value(); }
  const Object* find(std::string_view key) const noexcept;
  Object* find(std::string_view key) noexcept;

  void set(std::string_view key, Object value);
  std::optional<Object> remove(std::string_view key);

  // Typed lookups: nothing when absent or of another kind. A Reference is
  // never followed.
  // An Integer, or a finite whole Real truncated and saturated to 64 bits.
  std::optional<std::int64_t> find_integer(std::string_view key) const noexcept;
  std::optional<double> find_number(std::string_view key) const noexcept;
  std::optional<bool> find_bool(std::string_view key) const noexcept;
  std::optional<std::string_view> find_name(std::string_view key) const noexcept;
  std::optional<ObjectId> find_reference(std::string_view key) const noexcept;
  const PdfString* find_string(std::string_view key) const noexcept;
  const Array* find_array(std::string_view key) const noexcept;
  const Dictionary* find_dictionary(std::string_view key) const noexcept;

  bool has_index() const noexcept { return index_ != nullptr; }

  // Same entries in the same order; the index plays no part.
  bool equals(const Dictionary& other) const;
  friend bool operator==(const Dictionary& a, const Dictionary& b) { return a.equals(b); }

 private:
  std::vector<DictionaryEntry> entries_;
  std::unique_ptr<detail::KeyIndex> index_;
};

// The lookup and change operations under their model names.
inline std::optional<std::size_t> dict_get(const Dictionary& d, std::string_view key) noexcept {
  return d.position(key);
}
inline void dict_set(Dictionary& d, std::string_view key, Object value) {
  d.set(key, std::move(value));
}
inline std::optional<Object> dict_remove(Dictionary& d, std::string_view key) {
  return d.remove(key);
}
inline std::optional<std::int64_t> dict_get_integer(const Dictionary& d,
                                                    std::string_view key) noexcept {
  return d.find_integer(key);
}
inline std::optional<std::string_view> dict_get_name(const Dictionary& d,
                                                     std::string_view key) noexcept {
  return d.find_name(key);
}
inline std::optional<ObjectId> dict_get_reference(const Dictionary& d,
                                                  std::string_view key) noexcept {
  return d.find_reference(key);
}

// Truncates a finite whole real to an integer, saturating at the int64 bounds;
// nothing for a fraction, infinity or NaN.
std::optional<std::int64_t> whole_real_to_integer(double r) noexcept;

// The shared, immutable buffer behind stream data.
using StreamData = std::shared_ptr<const ByteVector>;

// A stream: its dictionary and its raw (still encoded) bytes, a span
// [start, end) of a shared buffer. Streams read from a file point into the
// file's bytes, so reading a file copies no stream data.
struct Stream {
  Dictionary dict;
  StreamData data;
  std::size_t start = 0;
  std::size_t end = 0;

  // A stream owning `bytes` in a new buffer; the dictionary is left as given.
  static Stream make(Dictionary dict, ByteVector bytes);

  // The raw bytes; empty when the span does not fit the buffer.
  ByteSpan raw_bytes() const noexcept;
  // end - start, or 0 when end is the smaller (the span's nominal length).
  std::size_t span_length() const noexcept { return end >= start ? end - start : 0; }

  // Same buffer and span, or the same raw bytes.
  bool data_equals(const Stream& other) const noexcept;
  bool equals(const Stream& other) const { return dict.equals(other.dict) && data_equals(other); }
};

// Gives a stream that points into part of a foreign buffer a buffer of its
// own holding just its raw bytes, so a stored stream never keeps a larger
// buffer (another document's whole file) alive. Streams spanning their whole
// buffer, or pointing into `file_bytes` (the same buffer, by identity), and
// every other kind come back unchanged.
Object detach_stream_data(const ByteVector* file_bytes, Object object);

// A loaded object as handed out by the document: shared and read-only. To
// change it, copy the Object and store the copy back.
using SharedObject = std::shared_ptr<const Object>;

inline SharedObject make_shared_object(Object o) {
  return std::make_shared<const Object>(std::move(o));
}

// --- inline definitions that need the complete types ------------------------

inline Object::Object(Dictionary d) { set_heap(ObjectKind::Dictionary, new Dictionary(std::move(d))); }
inline Object::Object(Stream s) { set_heap(ObjectKind::Stream, new Stream(std::move(s))); }

inline const Dictionary* Object::any_dictionary() const noexcept {
  if (is_dictionary()) return heap<Dictionary>();
  if (is_stream()) return &heap<Stream>()->dict;
  return nullptr;
}
inline Dictionary* Object::any_dictionary() noexcept {
  if (is_dictionary()) return heap<Dictionary>();
  if (is_stream()) return &heap<Stream>()->dict;
  return nullptr;
}

template <class Out>
void Object::collect_references(Out& out) const {
  switch (kind()) {
    case ObjectKind::Reference:
      out.push_back(load<ObjectId>());
      break;
    case ObjectKind::Array:
      for (const Object& o : *heap<Array>()) o.collect_references(out);
      break;
    case ObjectKind::Dictionary:
      for (const DictionaryEntry& e : *heap<Dictionary>()) e.value.collect_references(out);
      break;
    case ObjectKind::Stream:
      for (const DictionaryEntry& e : heap<Stream>()->dict) e.value.collect_references(out);
      break;
    default:
      break;
  }
}

inline std::optional<std::size_t> Dictionary::position(std::string_view key) const noexcept {
  if (index_) return index_->find(key);
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::string_view k = entries_[i].key();
    if (k.size() == key.size() && std::memcmp(k.data(), key.data(), k.size()) == 0) return i;
  }
  return std::nullopt;
}

inline const Object* Dictionary::find(std::string_view key) const noexcept {
  auto p = position(key);
  return p ? &entries_[*p].value : nullptr;
}
inline Object* Dictionary::find(std::string_view key) noexcept {
  auto p = position(key);
  return p ? &entries_[*p].value : nullptr;
}

}  // namespace pdfdrell::cos
