#include "engine/cos/document/crypt_object.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/cos/decode_parms.h"
#include "engine/cos/document/state.h"
#include "engine/cos/names.h"
#include "engine/crypt/object_crypt.h"

namespace pdfdrell::cos {
namespace {

using crypt::CryptMethod;

// Filter arrays this long are not searched for a Crypt step: no writer makes
// them, and the search would cost a budget unit per element.
constexpr std::size_t kMaxCryptSearch = 10;
// Longer names are not kept when the Crypt steps are stripped.
constexpr std::size_t kMaxStrippedFilterName = 128;

// A value to look at: references are resolved under the thread's budget (a
// refused one reads as Null); plain values cost nothing.
class Looked {
 public:
  Looked(const Document& document, const Object& value) {
    if (value.is_reference()) {
      budgeted_.emplace(resolve_within_budget(document, value));
      value_ = &**budgeted_;
    } else {
      value_ = &value;
    }
  }
  const Object& operator*() const noexcept { return *value_; }
  const Object* operator->() const noexcept { return value_; }

 private:
  std::optional<BudgetedValue> budgeted_;
  const Object* value_ = nullptr;
};

// Without a document, a reference is taken as it stands.
const Object* looked_at(const Document* document, const Object& value,
                        std::optional<Looked>& holder) {
  if (!document) return &value;
  holder.emplace(*document, value);
  return &**holder;
}

bool is_rc4_only(const crypt::SecurityHandler& handler) { return handler.dictionary().v < 4; }

crypt::Direction direction(const CryptContext& context) {
  return context.decrypt ? crypt::Direction::Decrypt : crypt::Direction::Encrypt;
}

Dictionary crypt_entries(const Dictionary& dictionary, const CryptContext& context) {
  Dictionary out;
  out.reserve(dictionary.size());
  for (const DictionaryEntry& e : dictionary) out.set(e.key(), crypt_direct_object(e.value, context));
  return out;
}

bool is_crypt_name(const Object& value) { return value.is_name(names::Crypt.bytes()); }

// The position of the Crypt step in /Filter, if any.
std::optional<std::size_t> crypt_position(const Document& document, const Dictionary& dictionary) {
  const Object* filter = dictionary.find(names::Filter);
  if (!filter) return std::nullopt;
  const Looked value(document, *filter);
  if (const Array* array = value->as_array()) {
    if (array->size() >= kMaxCryptSearch) return std::nullopt;
    for (std::size_t i = 0; i < array->size(); ++i) {
      if (is_crypt_name(*Looked(document, (*array)[i]))) return i;
    }
    return std::nullopt;
  }
  if (is_crypt_name(*value)) return 0;
  return std::nullopt;
}

// The /Name of the parameters at `position`, resolved.
std::optional<ByteVector> filter_name_at(const Document& document, const Dictionary& dictionary,
                                         std::size_t position) {
  const Object* parms = dictionary.find(names::DecodeParms);
  if (!parms) return std::nullopt;
  const Looked value(document, *parms);
  const Object* element = nullptr;
  if (const Array* array = value->as_array()) {
    if (position < array->size()) element = &(*array)[position];
  } else if (position == 0) {
    element = &*value;
  }
  if (!element) return std::nullopt;
  const Looked parameters(document, *element);
  const Dictionary* d = parameters->any_dictionary();
  if (!d) return std::nullopt;
  const Object* name = d->find(names::Name);
  if (!name) return std::nullopt;
  const Looked looked_name(document, *name);
  const auto bytes = looked_name->as_name();
  if (!bytes) return std::nullopt;
  return ByteVector(bytes->begin(), bytes->end());
}

CryptMethod stream_method(const crypt::SecurityHandler& handler,
                          const std::optional<ByteVector>& filter_name, bool embedded_file) {
  if (is_rc4_only(handler)) return CryptMethod::Rc4;
  const crypt::CryptFilterTable& table = handler.filter_table();
  if (filter_name) return crypt::crypt_filter_method(table, *filter_name);
  return embedded_file ? table.embedded_file_method : table.stream_method;
}

bool has_crypt_filter(const crypt::SecurityHandler& handler, const ByteVector& name) {
  for (const crypt::CryptFilterEntry& entry : handler.dictionary().crypt_filters) {
    if (entry.name == name) return true;
  }
  return false;
}

Object crypt_stream(const Document& document, const crypt::SecurityHandler& handler,
                    const Stream& stream, const CryptContext& context, CryptMode mode) {
  std::optional<std::string_view> type;
  std::optional<Looked> type_holder;
  if (const Object* t = stream.dict.find(names::Type)) {
    type_holder.emplace(document, *t);
    type = (*type_holder)->as_name();
  }
  const bool xref = type == names::XRef.bytes();
  const bool metadata = type == names::Metadata.bytes();
  if ((mode == CryptMode::Decrypt && xref) ||
      (metadata && !handler.dictionary().encrypt_metadata)) {
    Stream out;
    out.dict = crypt_entries(stream.dict, context);
    out.data = stream.data;
    out.start = stream.start;
    out.end = stream.end;
    return Object(std::move(out));
  }

  std::optional<ByteVector> filter_name = stream_crypt_filter_name(document, stream.dict);
  Dictionary dict;
  if (mode == CryptMode::EncryptNew && filter_name && !has_crypt_filter(handler, *filter_name)) {
    dict = crypt_entries(strip_crypt_filters(document, stream), context);
    filter_name.reset();
  } else {
    dict = crypt_entries(stream.dict, context);
  }
  const bool embedded_file = type == names::EmbeddedFile.bytes();
  const CryptMethod method = stream_method(handler, filter_name, embedded_file);
  ByteVector bytes = crypt::crypt_object_data(handler, method, context.number, context.generation,
                                              stream.raw_bytes(), direction(context));
  return Object(Stream::make(std::move(dict), std::move(bytes)));
}

}  // namespace

Object crypt_object(const Document& document, const crypt::SecurityHandler& handler,
                    const Object& object, std::uint32_t number, std::uint16_t generation,
                    CryptMode mode) {
  const GuardedOperation guard;
  const CryptContext context{&handler, number, generation, mode == CryptMode::Decrypt};
  if (const Dictionary* d = object.as_dictionary()) {
    if (is_signature_dictionary(&document, *d)) {
      return Object(crypt_signature_dictionary(*d, context));
    }
    return Object(crypt_entries(*d, context));
  }
  if (const Stream* s = object.as_stream()) return crypt_stream(document, handler, *s, context, mode);
  return crypt_direct_object(object, context);
}

Object crypt_direct_object(const Object& value, const CryptContext& context) {
  switch (value.kind()) {
    case ObjectKind::String:
      return Object(crypt_string(value.string(), context));
    case ObjectKind::Array: {
      Array out;
      out.reserve(value.array().size());
      for (const Object& element : value.array()) out.push_back(crypt_direct_object(element, context));
      return Object(std::move(out));
    }
    case ObjectKind::Dictionary: {
      const Dictionary& d = value.dictionary();
      if (is_signature_dictionary(nullptr, d)) return Object(crypt_signature_dictionary(d, context));
      return Object(crypt_entries(d, context));
    }
    default:
      return value;
  }
}

PdfString crypt_string(const PdfString& string, const CryptContext& context) {
  const crypt::SecurityHandler& handler = *context.handler;
  const CryptMethod method =
      is_rc4_only(handler) ? CryptMethod::Rc4 : handler.filter_table().string_method;
  const ByteVector bytes = crypt::crypt_object_data(handler, method, context.number,
                                                    context.generation, string.span(),
                                                    direction(context));
  return PdfString{std::string(bytes.begin(), bytes.end()), string.hex || !context.decrypt};
}

bool is_signature_dictionary(const Document* document, const Dictionary& dictionary) {
  const Object* contents = dictionary.find(names::Contents);
  if (!contents || !contents->is_string()) return false;
  if (const Object* subtype = dictionary.find(names::Subtype)) {
    std::optional<Looked> holder;
    if (!looked_at(document, *subtype, holder)->is_null()) return false;
  }
  if (const Object* type = dictionary.find(names::Type)) {
    std::optional<Looked> holder;
    const Object* t = looked_at(document, *type, holder);
    if (!t->is_null()) {
      return t->is_name(names::Sig.bytes()) || t->is_name(names::DocTimeStamp.bytes());
    }
  }
  const Object* byte_range = dictionary.find(names::ByteRange);
  if (!byte_range) return false;
  std::optional<Looked> holder;
  return looked_at(document, *byte_range, holder)->is_array();
}

Dictionary crypt_signature_dictionary(const Dictionary& dictionary, const CryptContext& context) {
  Dictionary out;
  out.reserve(dictionary.size());
  for (const DictionaryEntry& e : dictionary) {
    if (e.key() == names::Contents.bytes() && e.value.is_string()) {
      out.set(e.key(), e.value);
    } else {
      out.set(e.key(), crypt_direct_object(e.value, context));
    }
  }
  return out;
}

std::optional<ByteVector> stream_crypt_filter_name(const Document& document,
                                                   const Dictionary& stream_dictionary) {
  const std::uint32_t refused_before = refused_reference_count();
  const std::optional<std::size_t> position = crypt_position(document, stream_dictionary);
  if (!position) return std::nullopt;
  if (auto name = filter_name_at(document, stream_dictionary, *position)) return name;
  // A refused reference may have hidden the filter's name: then the stream's
  // filter is unknown rather than Identity.
  if (refused_reference_count() != refused_before) return std::nullopt;
  const std::string_view identity = "Identity";
  return ByteVector(identity.begin(), identity.end());
}

Dictionary strip_crypt_filters(const Document& document, const Stream& stream) {
  const Dictionary& dict = stream.dict;
  // The filter list, each item marked whether it is the Crypt step.
  Array items;
  std::vector<bool> marked;
  auto add_item = [&](const Object& element) {
    if (is_crypt_name(*Looked(document, element))) {
      items.push_back(Object(names::Crypt));
      marked.push_back(true);
      return;
    }
    const auto name = element.as_name();
    if ((name && name->size() < kMaxStrippedFilterName) || element.is_reference()) {
      items.push_back(element);
    } else {
      items.push_back(Object());
    }
    marked.push_back(false);
  };
  if (const Object* filter = dict.find(names::Filter)) {
    if (const Array* array = filter->as_array()) {
      for (const Object& element : *array) add_item(element);
    } else {
      add_item(*filter);
    }
  }

  // The parameters made direct against the item list, so that their
  // positions line up with the items.
  Stream probe;
  probe.dict = dict;
  probe.dict.set(names::Filter, Object(items));
  const DecodingStream direct = resolve_decode_parms(document, probe);
  const Object* parms = direct->dict.find(names::DecodeParms);

  std::optional<Object> new_parms;
  if (parms && parms->is_array()) {
    const Array& elements = parms->array();
    Array kept;
    const std::size_t n = std::min(items.size(), elements.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (!marked[i]) kept.push_back(elements[i]);
    }
    new_parms = Object(std::move(kept));
  } else if (parms && parms->is_dictionary() && !marked.empty() && marked[0]) {
    new_parms.reset();
  } else if (const Object* own = dict.find(names::DecodeParms)) {
    new_parms = *own;
  }

  Dictionary out = dict;
  if (new_parms) {
    out.set(names::DecodeParms, std::move(*new_parms));
  } else {
    out.remove(names::DecodeParms);
  }
  Array left;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!marked[i]) left.push_back(std::move(items[i]));
  }
  if (left.empty()) {
    out.remove(names::Filter);
    if (const Array* p = out.find_array(names::DecodeParms); p && p->empty()) {
      out.remove(names::DecodeParms);
    }
  } else {
    out.set(names::Filter, Object(std::move(left)));
  }
  return out;
}

}  // namespace pdfdrell::cos
