#include "engine/cos/document/decode_parms.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/cos/document/objects.h"
#include "engine/cos/names.h"
#include "engine/filters/chain.h"

namespace pdfdrell::cos {
namespace {

// The parameter keys the decoders read, in the order a rebuilt parameter
// dictionary lists them.
constexpr std::string_view kDecodeParmKeys[] = {
    "Predictor", "Colors",           "BitsPerComponent",       "Columns",
    "EarlyChange", "K",              "Rows",                   "EndOfLine",
    "EncodedByteAlign", "EndOfBlock", "BlackIs1",              "DamagedRowsBeforeError",
    "ColorTransform",
};

bool is_crypt_name(const Object& value) { return value.is_name(names::Crypt.bytes()); }

// The value, or the object its reference leads to (held by `holder`).
const Object& loaded(const Document& document, const Object& value, SharedObject& holder,
                     bool& changed) {
  if (!value.is_reference()) return value;
  changed = true;
  holder = resolve_reference(document, value);
  return *holder;
}

// One parameter dictionary with its indirect values loaded and reduced to
// the keys the decoders read.
Object direct_parameters(const Document& document, const Object& value, bool& changed) {
  SharedObject holder;
  const Dictionary* d = loaded(document, value, holder, changed).as_dictionary();
  if (!d) return Object();
  Dictionary out;
  for (std::string_view key : kDecodeParmKeys) {
    const Object* entry = d->find(key);
    if (!entry) continue;
    SharedObject entry_holder;
    const Object& v = loaded(document, *entry, entry_holder, changed);
    if (v.is_bool() || v.is_number()) out.set(key, v);
  }
  // The globals stream is loaded by the JBIG2 decoder itself, which caches it
  // by this reference.
  if (const Object* globals = d->find(names::JBIG2Globals); globals && globals->is_reference()) {
    out.set(names::JBIG2Globals, *globals);
  }
  return Object(std::move(out));
}

Stream copy_with(const Stream& stream, Dictionary dict) {
  Stream out;
  out.dict = std::move(dict);
  out.data = stream.data;
  out.start = stream.start;
  out.end = stream.end;
  return out;
}

std::int64_t fax_number(const Document& document, const Dictionary& parms, std::string_view key,
                        std::int64_t fallback) {
  const Object* value = parms.find(key);
  if (!value) return fallback;
  const SharedObject v = resolve_reference(document, *value);
  if (auto i = v->as_integer()) return *i;
  if (auto r = v->as_real()) return whole_real_to_integer(*r).value_or(fallback);
  return fallback;
}

bool fax_flag(const Document& document, const Dictionary& parms, std::string_view key,
              bool fallback) {
  const Object* value = parms.find(key);
  if (!value) return fallback;
  return resolve_reference(document, *value)->as_bool().value_or(fallback);
}

struct DirectParms {
  Object value;
  bool changed = false;  // a reference was loaded
};

std::optional<DirectParms> direct_parms(const Document& document, const Dictionary& dictionary) {
  const Object* parms = dictionary.find(names::DecodeParms);
  if (!parms) return std::nullopt;
  std::vector<bool> crypt_marks;
  if (const Object* filter = dictionary.find(names::Filter)) {
    if (const Array* array = filter->as_array()) {
      for (const Object& element : *array) crypt_marks.push_back(is_crypt_name(element));
    } else {
      crypt_marks.push_back(is_crypt_name(*filter));
    }
  }
  // A chain this long is refused when it is decoded; loading its parameters
  // first would only cost work.
  const auto steps = std::count(crypt_marks.begin(), crypt_marks.end(), false);
  if (static_cast<std::size_t>(steps) > filters::kMaxChainLength) return DirectParms{*parms};

  bool changed = false;
  SharedObject holder;
  const Object& value = loaded(document, *parms, holder, changed);
  Object rebuilt;
  if (const Array* array = value.as_array()) {
    Array out;
    const std::size_t n = std::min(crypt_marks.size(), array->size());
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      out.push_back(crypt_marks[i] ? Object() : direct_parameters(document, (*array)[i], changed));
    }
    rebuilt = Object(std::move(out));
  } else {
    rebuilt = direct_parameters(document, value, changed);
  }
  if (!changed) return DirectParms{*parms};
  return DirectParms{std::move(rebuilt), true};
}

}  // namespace

std::optional<Object> direct_decode_parms(const Document& document, const Dictionary& dictionary) {
  auto direct = direct_parms(document, dictionary);
  if (!direct) return std::nullopt;
  return std::move(direct->value);
}

DecodableStream resolve_decode_parms(const Document& document, const Stream& stream) {
  auto direct = direct_parms(document, stream.dict);
  if (!direct || !direct->changed) return DecodableStream::borrow(stream);
  Dictionary dict = stream.dict;
  dict.set(names::DecodeParms, std::move(direct->value));
  return DecodableStream::own(copy_with(stream, std::move(dict)));
}

DecodableStream stream_for_decoding(const Document& document, const Stream& stream) {
  auto direct = direct_parms(document, stream.dict);
  if (!direct || !direct->changed) return DecodableStream::borrow(stream);
  Dictionary dict;
  if (const Object* filter = stream.dict.find(names::Filter)) dict.set(names::Filter, *filter);
  dict.set(names::DecodeParms, std::move(direct->value));
  return DecodableStream::own(copy_with(stream, std::move(dict)));
}

Dictionary last_filter_parms(const Document& document, const Dictionary& stream_dictionary) {
  std::size_t position = 0;
  if (const Array* filters = stream_dictionary.find_array(names::Filter)) {
    for (std::size_t i = filters->size(); i > 0; --i) {
      if (!is_crypt_name((*filters)[i - 1])) {
        position = i - 1;
        break;
      }
    }
  }
  const Object* parms = stream_dictionary.find(names::DecodeParms);
  if (!parms) return {};
  const SharedObject value = resolve_reference(document, *parms);
  if (const Array* array = value->as_array()) {
    if (position >= array->size()) return {};
    const SharedObject element = resolve_reference(document, (*array)[position]);
    if (const Dictionary* d = element->any_dictionary()) return *d;
    return {};
  }
  if (const Dictionary* d = value->any_dictionary(); d && position == 0) return *d;
  return {};
}

std::optional<FaxParams> read_decode_parms(const Document& document, const Stream& stream) {
  auto chain = checked_filter_chain(stream);
  if (!chain || chain->empty() || chain->back().kind != FilterKind::CcittFax) return std::nullopt;
  const Dictionary parms = last_filter_parms(document, stream.dict);
  FaxParams out;
  out.k = fax_number(document, parms, names::K, out.k);
  out.columns = fax_number(document, parms, names::Columns, out.columns);
  out.rows = fax_number(document, parms, names::Rows, out.rows);
  out.end_of_line = fax_flag(document, parms, names::EndOfLine, out.end_of_line);
  out.encoded_byte_align = fax_flag(document, parms, "EncodedByteAlign", out.encoded_byte_align);
  out.end_of_block = fax_flag(document, parms, "EndOfBlock", out.end_of_block);
  out.black_is_1 = fax_flag(document, parms, names::BlackIs1, out.black_is_1);
  return out;
}

}  // namespace pdfdrell::cos
