#include "engine/cos/object.h"

#include <cmath>
#include <stdexcept>

namespace pdfdrell::cos {

Object::Object(const Object& other) {
  std::memcpy(bytes_, other.bytes_, sizeof bytes_);
  switch (other.kind()) {
    case ObjectKind::Name:
      if (other.bytes_[1] == kHeapName) {
        auto* s = new std::string(*other.heap<std::string>());
        std::memcpy(bytes_ + 8, &s, sizeof s);
      }
      break;
    case ObjectKind::String:
      set_heap(ObjectKind::String, new PdfString(*other.heap<PdfString>()));
      break;
    case ObjectKind::Array:
      set_heap(ObjectKind::Array, new Array(*other.heap<Array>()));
      break;
    case ObjectKind::Dictionary:
      set_heap(ObjectKind::Dictionary, new Dictionary(*other.heap<Dictionary>()));
      break;
    case ObjectKind::Stream:
      set_heap(ObjectKind::Stream, new Stream(*other.heap<Stream>()));
      break;
    default:
      break;
  }
}

void Object::release() noexcept {
  switch (kind()) {
    case ObjectKind::Name:
      if (bytes_[1] == kHeapName) delete heap<std::string>();
      break;
    case ObjectKind::String:
      delete heap<PdfString>();
      break;
    case ObjectKind::Array:
      delete heap<Array>();
      break;
    case ObjectKind::Dictionary:
      delete heap<Dictionary>();
      break;
    case ObjectKind::Stream:
      delete heap<Stream>();
      break;
    default:
      break;
  }
  bytes_[0] = static_cast<unsigned char>(ObjectKind::Null);
}

void Object::throw_kind_mismatch(ObjectKind wanted) const {
  static constexpr const char* kNames[] = {"Null",  "Boolean", "Integer",    "Real",   "String",
                                           "Name",  "Array",   "Dictionary", "Stream", "Reference"};
  throw std::logic_error(std::string("object of kind ") + kNames[static_cast<int>(kind())] +
                         " used as " + kNames[static_cast<int>(wanted)]);
}

bool Object::equals(const Object& other) const {
  if (kind() != other.kind()) return false;
  switch (kind()) {
    case ObjectKind::Null:
      return true;
    case ObjectKind::Boolean:
      return load<bool>() == other.load<bool>();
    case ObjectKind::Integer:
      return load<std::int64_t>() == other.load<std::int64_t>();
    case ObjectKind::Real:
      return load<double>() == other.load<double>();
    case ObjectKind::String:
      return *heap<PdfString>() == *other.heap<PdfString>();
    case ObjectKind::Name:
      return name_view() == other.name_view();
    case ObjectKind::Array: {
      const Array& a = *heap<Array>();
      const Array& b = *other.heap<Array>();
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i].equals(b[i])) return false;
      return true;
    }
    case ObjectKind::Dictionary:
      return heap<Dictionary>()->equals(*other.heap<Dictionary>());
    case ObjectKind::Stream:
      return heap<Stream>()->equals(*other.heap<Stream>());
    case ObjectKind::Reference:
      return load<ObjectId>() == other.load<ObjectId>();
  }
  return false;
}

// --- Dictionary --------------------------------------------------------------

Dictionary::Dictionary(std::initializer_list<std::pair<std::string_view, Object>> entries) {
  entries_.reserve(entries.size());
  for (const auto& [key, value] : entries) set(key, value);
}

Dictionary::Dictionary(const Dictionary& other)
    : entries_(other.entries_),
      index_(other.index_ ? std::make_unique<detail::KeyIndex>(*other.index_) : nullptr) {}

Dictionary& Dictionary::operator=(const Dictionary& other) {
  if (this != &other) {
    Dictionary copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void Dictionary::set(std::string_view key, Object value) {
  if (auto p = position(key)) {
    entries_[*p].value = std::move(value);
    return;
  }
  const std::size_t n = entries_.size();
  if (index_) {
    index_->insert(key, n);
  } else if (n >= kIndexThreshold) {
    auto index = std::make_unique<detail::KeyIndex>(n + 1);
    for (std::size_t i = 0; i < n; ++i) index->insert(entries_[i].key(), i);
    index->insert(key, n);
    index_ = std::move(index);
  }
  entries_.emplace_back(key, std::move(value));
}

std::optional<Object> Dictionary::remove(std::string_view key) {
  auto p = position(key);
  if (!p) return std::nullopt;
  Object value = std::move(entries_[*p].value);
  if (index_) index_->remove(key, *p);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*p));
  return value;
}

std::optional<std::int64_t> whole_real_to_integer(double r) noexcept {
  if (!std::isfinite(r) || r - std::trunc(r) != 0.0) return std::nullopt;
  // 2^63 is exact in a double; every double below it converts without UB.
  constexpr double kTwo63 = 9223372036854775808.0;
  if (r >= kTwo63) return INT64_MAX;
  if (r <= -kTwo63) return INT64_MIN;
  return static_cast<std::int64_t>(r);
}

std::optional<std::int64_t> Dictionary::find_integer(std::string_view key) const noexcept {
  const Object* o = find(key);
  if (!o) return std::nullopt;
  if (auto i = o->as_integer()) return i;
  if (auto r = o->as_real()) return whole_real_to_integer(*r);
  return std::nullopt;
}

std::optional<double> Dictionary::find_number(std::string_view key) const noexcept {
  const Object* o = find(key);
  return o ? o->as_number() : std::nullopt;
}

std::optional<bool> Dictionary::find_bool(std::string_view key) const noexcept {
  const Object* o = find(key);
  return o ? o->as_bool() : std::nullopt;
}

std::optional<std::string_view> Dictionary::find_name(std::string_view key) const noexcept {
  const Object* o = find(key);
  return o ? o->as_name() : std::nullopt;
}

std::optional<ObjectId> Dictionary::find_reference(std::string_view key) const noexcept {
  const Object* o = find(key);
  return o ? o->as_reference() : std::nullopt;
}

const PdfString* Dictionary::find_string(std::string_view key) const noexcept {
  const Object* o = find(key);
  return o ? o->as_string() : nullptr;
}

const Array* Dictionary::find_array(std::string_view key) const noexcept {
  const Object* o = find(key);
  return o ? o->as_array() : nullptr;
}

const Dictionary* Dictionary::find_dictionary(std::string_view key) const noexcept {
  const Object* o = find(key);
  return o ? o->as_dictionary() : nullptr;
}

bool Dictionary::equals(const Dictionary& other) const {
  if (entries_.size() != other.entries_.size()) return false;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].key() != other.entries_[i].key()) return false;
    if (!entries_[i].value.equals(other.entries_[i].value)) return false;
  }
  return true;
}

// --- Stream ------------------------------------------------------------------

Stream Stream::make(Dictionary dict, ByteVector bytes) {
  Stream s;
  s.dict = std::move(dict);
  s.end = bytes.size();
  s.data = std::make_shared<const ByteVector>(std::move(bytes));
  return s;
}

ByteSpan Stream::raw_bytes() const noexcept {
  if (!data || start > end || end > data->size()) return {};
  return ByteSpan(data->data() + start, end - start);
}

bool Stream::data_equals(const Stream& other) const noexcept {
  if (data == other.data && start == other.start && end == other.end) return true;
  ByteSpan a = raw_bytes();
  ByteSpan b = other.raw_bytes();
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

Object detach_stream_data(const ByteVector* file_bytes, Object object) {
  Stream* s = object.as_stream();
  if (!s || !s->data) return object;
  if (s->data.get() == file_bytes) return object;
  if (s->span_length() >= s->data->size()) return object;
  ByteSpan raw = s->raw_bytes();
  s->data = std::make_shared<const ByteVector>(raw.begin(), raw.end());
  s->start = 0;
  s->end = raw.size();
  return object;
}

}  // namespace pdfdrell::cos
