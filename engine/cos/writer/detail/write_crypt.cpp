#include "engine/cos/writer/detail/write_crypt.h"

#include <optional>
#include <string>

#include "engine/cos/document.h"
#include "engine/cos/names.h"
#include "engine/crypt/object_crypt.h"

namespace pdfdrell::cos::writer_detail {
namespace {

using crypt::CryptMethod;

struct Context {
  const crypt::SecurityHandler& handler;
  std::uint32_t number;
  std::uint16_t generation;
};

bool below_v4(const crypt::SecurityHandler& handler) { return handler.dictionary().v < 4; }

PdfString encrypt_string(const PdfString& s, const Context& c) {
  const CryptMethod method =
      below_v4(c.handler) ? CryptMethod::Rc4 : c.handler.filter_table().string_method;
  ByteVector out = crypt::crypt_object_data(c.handler, method, c.number, c.generation, s.span(),
                                            crypt::Direction::Encrypt);
  return PdfString{std::string(as_chars(out)), true};
}

// A dictionary whose /Contents holds a signature's bytes, which must stay as
// they are: /Contents a String, no /Subtype, and /Type /Sig or /DocTimeStamp,
// or no /Type and a /ByteRange array.
bool is_signature_dictionary(const Dictionary& d) {
  const Object* contents = d.find(names::Contents);
  if (!contents || !contents->is_string()) return false;
  if (const Object* subtype = d.find(names::Subtype); subtype && !subtype->is_null()) return false;
  if (const Object* type = d.find(names::Type); type && !type->is_null()) {
    return type->is_name("Sig") || type->is_name("DocTimeStamp");
  }
  const Object* range = d.find(names::ByteRange);
  return range && range->is_array();
}

Object encrypt_direct(const Object& value, const Context& c);

Dictionary encrypt_dictionary(const Dictionary& d, const Context& c) {
  const bool signature = is_signature_dictionary(d);
  Dictionary out = d;
  for (DictionaryEntry& e : out) {
    if (signature && e.key() == names::Contents.bytes() && e.value.is_string()) continue;
    e.value = encrypt_direct(e.value, c);
  }
  return out;
}

Object encrypt_direct(const Object& value, const Context& c) {
  switch (value.kind()) {
    case ObjectKind::String:
      return Object(encrypt_string(value.string(), c));
    case ObjectKind::Array: {
      Array out;
      out.reserve(value.array().size());
      for (const Object& o : value.array()) out.push_back(encrypt_direct(o, c));
      return Object(std::move(out));
    }
    case ObjectKind::Dictionary:
      return Object(encrypt_dictionary(value.dictionary(), c));
    default:
      return value;
  }
}

// The position of the Crypt filter in /Filter, as the values stand.
std::optional<std::size_t> crypt_filter_position(const Dictionary& d) {
  const Object* filter = d.find(names::Filter);
  if (!filter) return std::nullopt;
  if (filter->is_name("Crypt")) return 0;
  if (const Array* a = filter->as_array(); a && a->size() < 10) {
    for (std::size_t i = 0; i < a->size(); ++i) {
      if ((*a)[i].is_name("Crypt")) return i;
    }
  }
  return std::nullopt;
}

// The name of the stream's own crypt filter: the /Name of its decode
// parameters, "Identity" when they name none.
std::optional<std::string> crypt_filter_name(const Dictionary& d) {
  auto position = crypt_filter_position(d);
  if (!position) return std::nullopt;
  const Object* parms = d.find(names::DecodeParms);
  const Object* element = nullptr;
  if (parms) {
    if (const Array* a = parms->as_array()) {
      if (*position < a->size()) element = &(*a)[*position];
    } else if (*position == 0) {
      element = parms;
    }
  }
  if (element) {
    if (const Dictionary* pd = element->any_dictionary()) {
      if (auto name = pd->find_name(names::Name)) return std::string(*name);
    }
  }
  return std::string("Identity");
}

bool table_has_filter(const crypt::SecurityHandler& handler, std::string_view name) {
  for (const crypt::CryptFilterEntry& e : handler.dictionary().crypt_filters) {
    if (as_chars(e.name) == name) return true;
  }
  return false;
}

// Drops the Crypt entries of /Filter with their decode parameters.
void strip_crypt_filters(Dictionary& d) {
  const Object* filter = d.find(names::Filter);
  Array items;
  if (filter) {
    if (const Array* a = filter->as_array()) {
      items = *a;
    } else {
      items.push_back(*filter);
    }
  }
  const Object* parms = d.find(names::DecodeParms);
  std::optional<Object> new_parms;
  if (parms && parms->is_array()) {
    Array kept;
    const Array& pa = parms->array();
    for (std::size_t i = 0; i < std::min(items.size(), pa.size()); ++i) {
      if (!items[i].is_name("Crypt")) kept.push_back(pa[i]);
    }
    new_parms = Object(std::move(kept));
  } else if (parms && !(parms->is_dictionary() && !items.empty() && items[0].is_name("Crypt"))) {
    new_parms = *parms;
  }
  Array kept_filters;
  for (Object& item : items) {
    if (!item.is_name("Crypt")) kept_filters.push_back(std::move(item));
  }
  if (new_parms) {
    d.set(names::DecodeParms, std::move(*new_parms));
  } else {
    d.remove(names::DecodeParms);
  }
  if (kept_filters.empty()) {
    d.remove(names::Filter);
    if (const Array* p = d.find_array(names::DecodeParms); p && p->empty()) {
      d.remove(names::DecodeParms);
    }
  } else {
    d.set(names::Filter, Object(std::move(kept_filters)));
  }
}

CryptMethod stream_method(const crypt::SecurityHandler& handler, const Dictionary& d,
                          const std::optional<std::string>& own_filter) {
  if (below_v4(handler)) return CryptMethod::Rc4;
  if (own_filter) return crypt::crypt_filter_method(handler.filter_table(), as_bytes(*own_filter));
  if (d.find_name(names::Type) == std::optional<std::string_view>("EmbeddedFile")) {
    return handler.filter_table().embedded_file_method;
  }
  return handler.filter_table().stream_method;
}

}  // namespace

Object encrypt_object(const crypt::SecurityHandler& handler, const Object& object,
                      std::uint32_t number, std::uint16_t generation, bool new_security) {
  const Context c{handler, number, generation};
  if (!object.is_stream()) return encrypt_direct(object, c);

  const Stream& in = object.stream();
  if (in.dict.find_name(names::Type) == std::optional<std::string_view>("Metadata") &&
      !handler.dictionary().encrypt_metadata) {
    Stream out;
    out.dict = encrypt_dictionary(in.dict, c);
    out.data = in.data;
    out.start = in.start;
    out.end = in.end;
    return Object(std::move(out));
  }
  Dictionary dict = in.dict;
  std::optional<std::string> own_filter = crypt_filter_name(dict);
  if (new_security && own_filter && !table_has_filter(handler, *own_filter)) {
    strip_crypt_filters(dict);
    own_filter.reset();
  }
  dict = encrypt_dictionary(dict, c);
  const CryptMethod method = stream_method(handler, in.dict, own_filter);
  ByteVector data = crypt::crypt_object_data(handler, method, number, generation, in.raw_bytes(),
                                             crypt::Direction::Encrypt);
  return Object(Stream::make(std::move(dict), std::move(data)));
}

bool stream_needs_file_key(const Document& document, const Dictionary& stream_dict) {
  if (!document.read_security || !document.read_security->file_key().empty()) return false;
  const crypt::SecurityHandler& handler = *document.read_security;
  return stream_method(handler, stream_dict, crypt_filter_name(stream_dict)) != CryptMethod::None;
}

}  // namespace pdfdrell::cos::writer_detail
