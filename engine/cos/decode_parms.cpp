#include "engine/cos/decode_parms.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/cos/document/objects.h"
#include "engine/cos/names.h"

namespace pdfdrell::cos {

namespace {

// The keys a made-direct parameter dictionary keeps, in this order; then
// /JBIG2Globals, kept as a reference.
constexpr std::string_view kParameterKeys[] = {
    "Predictor", "Colors",           "BitsPerComponent", "Columns",
    "EarlyChange", "K",              "Rows",             "EndOfLine",
    "EncodedByteAlign", "EndOfBlock", "BlackIs1",        "DamagedRowsBeforeError",
    "ColorTransform",
};

// A value, loaded through the document when it is a reference.
class Loaded {
 public:
  Loaded(const Document& document, const Object& value) {
    if (value.is_reference()) {
      holder_ = resolve_reference(document, value);
      value_ = holder_.get();
    } else {
      value_ = &value;
    }
  }
  const Object& operator*() const noexcept { return *value_; }
  const Object* operator->() const noexcept { return value_; }

 private:
  SharedObject holder_;
  const Object* value_ = nullptr;
};

Object direct_parameters(const Document& document, const Object& value, bool& changed) {
  if (value.is_reference()) changed = true;
  const Loaded loaded(document, value);
  const Dictionary* dict = loaded->as_dictionary();
  if (!dict) return Object();
  Dictionary out;
  for (std::string_view key : kParameterKeys) {
    const Object* item = dict->find(key);
    if (!item) continue;
    if (item->is_reference()) changed = true;
    const Loaded v(document, *item);
    if (v->is_bool() || v->is_number()) out.set(key, *v);
  }
  if (const Object* globals = dict->find(names::JBIG2Globals); globals && globals->is_reference()) {
    out.set(names::JBIG2Globals, *globals);
  }
  return Object(std::move(out));
}

// The /DecodeParms value made direct, or nothing when no reference was met
// (or the chain is too long to be decoded anyway).
std::optional<Object> resolved_decode_parms(const Document& document, const Stream& stream) {
  const Object* parms = stream.dict.find(names::DecodeParms);
  if (!parms) return std::nullopt;
  std::vector<bool> crypt;
  if (const Object* filter = stream.dict.find(names::Filter)) {
    if (const Array* items = filter->as_array()) {
      for (const Object& item : *items) crypt.push_back(item.is_name(names::Crypt));
    } else {
      crypt.push_back(filter->is_name(names::Crypt));
    }
  }
  if (std::count(crypt.begin(), crypt.end(), false) > 8) return std::nullopt;

  bool changed = parms->is_reference();
  const Loaded value(document, *parms);
  Object resolved;
  if (const Array* items = value->as_array()) {
    Array out;
    const std::size_t n = std::min(crypt.size(), items->size());
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      out.push_back(crypt[i] ? Object() : direct_parameters(document, (*items)[i], changed));
    }
    resolved = Object(std::move(out));
  } else {
    resolved = direct_parameters(document, *value, changed);
  }
  if (!changed) return std::nullopt;
  return resolved;
}

std::int64_t number_or(const Document& document, const Dictionary& parms, std::string_view key,
                       std::int64_t fallback) {
  const Object* item = parms.find(key);
  if (!item) return fallback;
  const Loaded v(document, *item);
  if (auto i = v->as_integer()) return *i;
  if (auto r = v->as_real()) return whole_real_to_integer(*r).value_or(fallback);
  return fallback;
}

bool flag_or(const Document& document, const Dictionary& parms, std::string_view key, bool fallback) {
  const Object* item = parms.find(key);
  if (!item) return fallback;
  return Loaded(document, *item)->as_bool().value_or(fallback);
}

}  // namespace

Dictionary last_filter_parms(const Document& document, const Dictionary& stream_dict) {
  std::size_t position = 0;
  if (const Array* filters = stream_dict.find_array(names::Filter)) {
    for (std::size_t i = filters->size(); i-- > 0;) {
      if (!(*filters)[i].is_name(names::Crypt)) {
        position = i;
        break;
      }
    }
  }
  const Object* parms = stream_dict.find(names::DecodeParms);
  if (!parms) return {};
  const Loaded value(document, *parms);
  if (const Array* items = value->as_array()) {
    if (position >= items->size()) return {};
    const Loaded element(document, (*items)[position]);
    if (const Dictionary* d = element->any_dictionary()) return *d;
    return {};
  }
  if (const Dictionary* d = value->any_dictionary(); d && position == 0) return *d;
  return {};
}

std::optional<FaxParams> read_decode_parms(const Document& document, const Stream& stream) {
  auto chain = checked_filter_chain(stream);
  if (!chain || chain->empty() || !(chain->back().kind == FilterKind::CcittFax)) return std::nullopt;
  const Dictionary parms = last_filter_parms(document, stream.dict);
  FaxParams fax;
  fax.k = number_or(document, parms, names::K, fax.k);
  fax.columns = number_or(document, parms, names::Columns, fax.columns);
  fax.rows = number_or(document, parms, names::Rows, fax.rows);
  fax.end_of_line = flag_or(document, parms, names::EndOfLine, fax.end_of_line);
  fax.encoded_byte_align = flag_or(document, parms, names::EncodedByteAlign, fax.encoded_byte_align);
  fax.end_of_block = flag_or(document, parms, names::EndOfBlock, fax.end_of_block);
  fax.black_is_1 = flag_or(document, parms, names::BlackIs1, fax.black_is_1);
  return fax;
}

DecodingStream resolve_decode_parms(const Document& document, const Stream& stream) {
  auto resolved = resolved_decode_parms(document, stream);
  if (!resolved) return DecodingStream::borrowed(stream);
  Stream copy;
  copy.dict = stream.dict.clone();
  copy.dict.set(names::DecodeParms, std::move(*resolved));
  copy.data = stream.data;
  copy.start = stream.start;
  copy.end = stream.end;
  return DecodingStream::owned(std::move(copy));
}

DecodingStream stream_for_decoding(const Document& document, const Stream& stream) {
  auto resolved = resolved_decode_parms(document, stream);
  if (!resolved) return DecodingStream::borrowed(stream);
  Stream copy;
  if (const Object* filter = stream.dict.find(names::Filter)) copy.dict.set(names::Filter, *filter);
  copy.dict.set(names::DecodeParms, std::move(*resolved));
  copy.data = stream.data;
  copy.start = stream.start;
  copy.end = stream.end;
  return DecodingStream::owned(std::move(copy));
}

}  // namespace pdfdrell::cos
