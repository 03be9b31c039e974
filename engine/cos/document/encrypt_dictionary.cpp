#include "engine/cos/document/encrypt_dictionary.h"

#include <utility>

#include "engine/cos/document/objects.h"
#include "engine/cos/names.h"

namespace pdfdrell::cos {
namespace {

// The value itself, or the object its reference leads to, kept alive by
// `holder`. Plain values are not copied.
const Object& resolved(const Document& document, const Object& value, SharedObject& holder) {
  if (!value.is_reference()) return value;
  holder = resolve_reference(document, value);
  return *holder;
}

// An Integer, or a finite whole Real saturated to 64 bits.
std::optional<std::int64_t> integer_value(const Object& value) {
  if (auto i = value.as_integer()) return i;
  if (auto r = value.as_real()) return whole_real_to_integer(*r);
  return std::nullopt;
}

std::optional<std::int64_t> resolved_integer(const Document& document,
                                             const Dictionary& dictionary, std::string_view key) {
  const Object* value = dictionary.find(key);
  if (!value) return std::nullopt;
  SharedObject holder;
  return integer_value(resolved(document, *value, holder));
}

ByteVector to_bytes(std::string_view s) { return ByteVector(s.begin(), s.end()); }

// The /CF entry's dictionary, resolved and copied; nothing when the value is
// neither a Dictionary nor a Stream.
std::optional<Dictionary> crypt_filter_dictionary(const Document& document, const Object& value) {
  SharedObject holder;
  if (const Dictionary* d = resolved(document, value, holder).any_dictionary()) return *d;
  return std::nullopt;
}

std::optional<Dictionary> crypt_filters_of(const Document& document, const Dictionary& encrypt) {
  const Object* cf = encrypt.find(names::CF);
  if (!cf) return std::nullopt;
  return crypt_filter_dictionary(document, *cf);
}

crypt::CryptMethod method_of(const Document& document, const Dictionary& filter) {
  const auto cfm = dict_get_name_resolved(document, filter, names::CFM);
  return cfm ? crypt::crypt_method_from_cfm(as_chars(*cfm)) : crypt::CryptMethod::None;
}

// The key length in bits. /V 5 and up is always AES-256; /V 4 takes the
// length of its StdCF filter (in bytes, or in bits when it is above 32).
std::int64_t key_length(const Document& document, const Dictionary& encrypt,
                        const std::optional<Dictionary>& filters, std::int64_t v) {
  if (v >= 5) return 256;
  if (v == 4) {
    if (filters) {
      if (const Object* std_cf = filters->find("StdCF")) {
        if (auto d = crypt_filter_dictionary(document, *std_cf)) {
          auto n = resolved_integer(document, *d, names::Length);
          if (n && *n >= 1) return *n <= 32 ? *n * 8 : *n;
        }
      }
    }
    return 128;
  }
  return resolved_integer(document, encrypt, names::Length).value_or(40);
}

}  // namespace

std::optional<ByteVector> dict_get_name_resolved(const Document& document,
                                                 const Dictionary& dictionary,
                                                 std::string_view key) {
  const Object* value = dictionary.find(key);
  if (!value) return std::nullopt;
  SharedObject holder;
  if (auto name = resolved(document, *value, holder).as_name()) return to_bytes(*name);
  return std::nullopt;
}

ByteVector dict_get_string_resolved(const Document& document, const Dictionary& dictionary,
                                    std::string_view key) {
  const Object* value = dictionary.find(key);
  if (!value) return {};
  SharedObject holder;
  if (const PdfString* s = resolved(document, *value, holder).as_string()) return to_bytes(s->bytes);
  return {};
}

crypt::SecurityDictionary read_security_dictionary(const Document& document,
                                                   const Dictionary& encrypt) {
  crypt::SecurityDictionary out;
  const std::optional<Dictionary> filters = crypt_filters_of(document, encrypt);
  if (filters) {
    for (const DictionaryEntry& entry : *filters) {
      auto filter = crypt_filter_dictionary(document, entry.value);
      if (!filter) continue;
      out.crypt_filters.push_back({to_bytes(entry.key()), method_of(document, *filter)});
    }
  }
  out.v = resolved_integer(document, encrypt, names::V).value_or(0);
  out.length = key_length(document, encrypt, filters, out.v);
  out.filter = dict_get_name_resolved(document, encrypt, names::Filter).value_or(ByteVector());
  out.r = resolved_integer(document, encrypt, names::R).value_or(0);
  out.o = dict_get_string_resolved(document, encrypt, names::O);
  out.u = dict_get_string_resolved(document, encrypt, names::U);
  out.oe = dict_get_string_resolved(document, encrypt, names::OE);
  out.ue = dict_get_string_resolved(document, encrypt, names::UE);
  out.perms = dict_get_string_resolved(document, encrypt, names::Perms);
  // The low 32 bits, so /P -4 and /P 4294967292 read alike.
  if (auto p = resolved_integer(document, encrypt, names::P)) {
    out.p = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*p)));
  }
  if (const Object* em = encrypt.find(names::EncryptMetadata)) {
    SharedObject holder;
    out.encrypt_metadata = resolved(document, *em, holder).as_bool().value_or(true);
  }
  if (auto stm_f = dict_get_name_resolved(document, encrypt, names::StmF)) out.stm_f = *stm_f;
  if (auto str_f = dict_get_name_resolved(document, encrypt, names::StrF)) out.str_f = *str_f;
  if (auto eff = dict_get_name_resolved(document, encrypt, names::EFF)) out.eff = *eff;
  return out;
}

bool encrypt_filters_efopen_only(const Document& document, const Dictionary& encrypt) {
  const std::optional<Dictionary> filters = crypt_filters_of(document, encrypt);
  if (!filters) return false;
  bool seen = false;
  for (const DictionaryEntry& entry : *filters) {
    auto filter = crypt_filter_dictionary(document, entry.value);
    if (!filter || method_of(document, *filter) == crypt::CryptMethod::None) continue;
    const auto event = dict_get_name_resolved(document, *filter, names::AuthEvent);
    if (!event || as_chars(*event) != "EFOpen") return false;
    seen = true;
  }
  return seen;
}

std::set<std::uint32_t> collect_unencrypted_objects(const Document& document,
                                                    const Object& encrypt_value) {
  std::vector<ObjectId> stack;
  encrypt_value.collect_references(stack);
  if (const Object* id = document.trailer.find(names::ID)) id->collect_references(stack);

  // The stack is bounded by the references of at most kMaxUnencryptedObjects
  // objects, each of which stands in the file.
  std::set<std::uint32_t> out;
  while (!stack.empty()) {
    const ObjectId top = stack.back();
    stack.pop_back();
    if (out.size() >= kMaxUnencryptedObjects || out.contains(top.number)) continue;
    const SharedObject object = load_object_or_null(document, top.number, top.generation);
    if (object->is_null() || object->is_stream()) continue;
    out.insert(top.number);
    object->collect_references(stack);
  }
  return out;
}

}  // namespace pdfdrell::cos
