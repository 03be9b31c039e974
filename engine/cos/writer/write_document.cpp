#include "engine/cos/writer/write_document.h"

#include <string_view>
#include <vector>

#include "engine/cos/document.h"
#include "engine/cos/document/cache.h"
#include "engine/cos/document/crypt_object.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/names.h"
#include "engine/cos/serialize.h"
#include "engine/cos/stream_decode.h"
#include "engine/cos/writer/xref_output.h"

namespace pdfdrell::cos {
namespace {

// An object stream holds at most this many members and, past one member, at
// most this many bytes of member data.
constexpr std::size_t kObjectStreamMembers = 100;
constexpr std::size_t kObjectStreamBytes = 8388607;
constexpr std::uint32_t kLastNumber = 4294967295u;

const crypt::SharedSecurityHandler& write_handler(const Document& d) {
  return d.security_changed ? d.write_security : d.read_security;
}

std::optional<std::uint32_t> write_encrypt_number(const Document& d) {
  return d.security_changed ? d.write_encrypt_object : d.read_encrypt_object;
}

CosError read_differently(std::uint32_t number) {
  return CosError::syntax(
      "object " + std::to_string(number) + " read differently while saving; nothing was written", 0);
}

bool weak_method(crypt::CryptMethod m) {
  return m == crypt::CryptMethod::Rc4 || m == crypt::CryptMethod::AesV2;
}

// A handler opened without the password of the embedded files cannot carry
// them into a new file when their method ties the key to the object number.
bool embedded_files_need_their_password(const Document& d) {
  if (!d.read_security || !d.read_security->file_key().empty()) return false;
  const crypt::CryptFilterTable& t = d.read_security->filter_table();
  if (weak_method(t.string_method) || weak_method(t.stream_method) ||
      weak_method(t.embedded_file_method)) {
    return true;
  }
  for (const auto& [name, method] : t.methods) {
    if (weak_method(method)) return true;
  }
  return false;
}

struct PendingObjectStream {
  ByteVector offsets;
  ByteVector data;
  std::uint32_t count = 0;
};

Expected<void, CosError> flush_object_stream(PendingObjectStream& pending, const Document& document,
                                             std::uint32_t& next_free, XrefEntries& entries,
                                             ByteVector& out) {
  if (pending.count == 0) return {};
  if (next_free == kLastNumber) return make_unexpected(too_many_objects_error());
  ByteVector content;
  content.reserve(pending.offsets.size() + pending.data.size());
  content.insert(content.end(), pending.offsets.begin(), pending.offsets.end());
  content.insert(content.end(), pending.data.begin(), pending.data.end());
  Dictionary dict{{names::Type, Object(names::ObjStm)},
                  {names::N, Object(static_cast<std::int64_t>(pending.count))},
                  {names::First, Object(static_cast<std::int64_t>(pending.offsets.size()))}};
  SharedObject stream = make_shared_object(Object(make_flate_stream(std::move(dict), content)));
  entries.set(next_free, XrefEntry::in_file(out.size(), 0));
  stream = encrypt_for_write(document, std::nullopt, next_free, 0, std::move(stream));
  write_indirect_object(next_free, 0, *stream, out);
  ++next_free;
  pending.offsets.clear();
  pending.data.clear();
  pending.count = 0;
  return {};
}

// The new numbers of the objects the encryption dictionary reaches: a reader
// needs them before it can decrypt anything, so they stay out of object
// streams.
std::vector<bool> objects_kept_out(DocumentFork& fork, const Dictionary& trailer,
                                   const ReachableObjects& walk, bool encrypted) {
  std::vector<bool> kept(walk.records.size() + 1, false);
  std::vector<ObjectId> stack;
  if (const Object* encrypt = trailer.find(names::Encrypt)) encrypt->collect_references(stack);
  while (!stack.empty()) {
    const ObjectId id = stack.back();
    stack.pop_back();
    auto it = walk.renumbering.find(id);
    if (it == walk.renumbering.end() || kept[it->second]) continue;
    kept[it->second] = true;
    load_object_cached_or_null(fork, id.number, id.generation)->collect_references(stack);
  }
  if (encrypted) {
    if (auto root = trailer.find_reference(names::Root)) {
      if (auto it = walk.renumbering.find(*root); it != walk.renumbering.end()) kept[it->second] = true;
    }
  }
  return kept;
}

std::string header_version(const Document& document, bool object_streams) {
  std::string version = document.version.substr(0, 3);
  if (object_streams && std::string_view(version) < std::string_view("1.5")) version = "1.5";
  return version;
}

}  // namespace

Expected<void, CosError> check_embedded_file_security(const Document& document) {
  if (!document.read_security || !document.read_security->file_key().empty()) return {};
  const char* reason = nullptr;
  if (document.security_changed || !document.trailer.contains(names::Encrypt)) {
    reason = "the document's security can't change";
  } else {
    for (const auto& [number, entry] : document.objects) {
      if (entry.is_deleted() || !entry.object || !entry.object->is_stream()) continue;
      if (document.stream_needs_file_key(entry.object->stream().dict)) {
        reason = "an edited or added embedded file can't be encrypted";
        break;
      }
    }
  }
  if (!reason) return {};
  return make_unexpected(CosError::unsupported_security(
      std::string(reason) +
      " without the password of the document's embedded files: open it with the password"));
}

void apply_mod_date(Document& document, const SaveOptions& options) {
  if (!options.mod_date) return;
  Object date(PdfString{*options.mod_date, false});
  if (auto info = document.trailer.find_reference(names::Info)) {
    SharedObject loaded = load_object_or_null(document, info->number, info->generation);
    if (!loaded || !loaded->any_dictionary()) return;
    if (!document.has_object(info->number, info->generation)) return;
    Object copy = *loaded;
    copy.any_dictionary()->set(names::ModDate, std::move(date));
    if (auto other = document.actual_generation(info->number, info->generation);
        other && *other != info->generation) {
      copy = detach_stream_data(document.file_bytes.get(), std::move(copy));
      document.store_entry(info->number,
                           ObjectEntry::mismatched(info->generation, *other,
                                                   make_shared_object(std::move(copy))));
    } else {
      document.set_object(info->number, info->generation, std::move(copy));
    }
    return;
  }
  const std::uint32_t number = document.add_object(Dictionary{{names::ModDate, std::move(date)}});
  document.trailer.set(names::Info, Object(ObjectId{number, 0}));
}

SharedObject encrypt_for_write(const Document& document,
                               std::optional<std::uint32_t> document_number,
                               std::uint32_t written_number, std::uint16_t generation,
                               SharedObject object) {
  const crypt::SharedSecurityHandler& handler = write_handler(document);
  if (!handler || !object) return object;
  if (document_number && document_number == write_encrypt_number(document)) return object;
  if (!document.security_changed && document_number &&
      !document.objects.contains(*document_number) && document.unencrypted_objects &&
      document.unencrypted_objects->contains(*document_number)) {
    return object;
  }
  const CryptMode mode = document.security_changed ? CryptMode::EncryptNew : CryptMode::EncryptAsRead;
  return make_shared_object(
      crypt_object(document, *handler, *object, written_number, generation, mode));
}

Expected<SharedObject, CosError> object_for_write(DocumentFork& fork, std::uint32_t number,
                                                  std::uint16_t generation, bool is_stream,
                                                  SharedObject preloaded) {
  if (preloaded) return preloaded;
  auto loaded = load_object_cached(fork, number, generation);
  if (!loaded) return make_unexpected(loaded.error());
  if (!*loaded || (*loaded)->is_null() || (*loaded)->is_stream() != is_stream) {
    return make_unexpected(read_differently(number));
  }
  return *loaded;
}

Dictionary build_rewrite_trailer(const Document& document, const Dictionary& old_trailer,
                                 const Renumbering& renumbering, const SaveOptions& options,
                                 ByteSpan written) {
  Dictionary trailer;
  for (std::string_view key : {names::Root.bytes(), names::Info.bytes(), names::Encrypt.bytes()}) {
    const Object* value = old_trailer.find(key);
    if (!value) continue;
    if (auto ref = value->as_reference()) {
      if (auto it = renumbering.find(*ref); it != renumbering.end()) {
        trailer.set(key, Object(ObjectId{it->second, 0}));
      }
    } else if (key == names::Encrypt.bytes() && value->is_dictionary()) {
      trailer.set(key, renumber_references(*value, renumbering));
    }
  }
  if (const Object* id = old_trailer.find(names::ID)) {
    std::vector<ObjectId> refs;
    id->collect_references(refs);
    if (id->is_array() && refs.empty()) {
      trailer.set(names::ID, *id);
    } else {
      SharedObject resolved = resolve_reference(document, *id);
      Array strings;
      if (const Array* a = resolved->as_array()) {
        for (std::size_t i = 0; i < a->size() && i < 2; ++i) {
          SharedObject item = resolve_reference(document, (*a)[i]);
          strings.push_back(item->is_string() ? *item : Object::new_string("", true));
        }
      }
      trailer.set(names::ID, Object(std::move(strings)));
    }
  }
  for (const DictionaryEntry& e : old_trailer) {
    if (!is_xref_trailer_key(e.key())) trailer.set(e.key(), renumber_references(e.value, renumbering));
  }
  const bool encrypted = write_handler(document) != nullptr;
  if (!encrypted) ensure_file_id(trailer, options.id_seed, written);
  if (document.needs_new_file_id) {
    Object fresh = fresh_file_id(options.id_source, options.id_seed, written);
    if (!encrypted) {
      trailer.set(names::ID, Object(Array{fresh, fresh}));
    } else {
      Object first = Object::new_string("", true);
      if (const Array* a = trailer.find_array(names::ID); a && !a->empty() && (*a)[0].is_string()) {
        first = (*a)[0];
      }
      trailer.set(names::ID, Object(Array{std::move(first), std::move(fresh)}));
    }
  }
  return trailer;
}

Expected<ByteVector, CosError> write_document(const Document& document, const SaveOptions& options) {
  if (document.read_only()) return make_unexpected(CosError::read_only());
  if (auto checked = check_embedded_file_security(document); !checked) {
    return make_unexpected(checked.error());
  }
  if (embedded_files_need_their_password(document)) {
    return make_unexpected(CosError::unsupported_security(
        "the embedded files are encrypted and the document was opened without their password: "
        "open it with the password to save it in full"));
  }

  DocumentFork fork = document.fork();
  apply_mod_date(fork.document, options);
  const Document& doc = fork.document;
  const Dictionary old_trailer = doc.trailer.clone();
  auto walked = collect_reachable_objects(fork, old_trailer, true);
  if (!walked) return make_unexpected(walked.error());
  ReachableObjects& walk = *walked;
  const std::size_t record_count = walk.records.size();
  if (record_count >= kLastNumber) return make_unexpected(too_many_objects_error());

  const std::string header =
      "%PDF-" + header_version(doc, options.object_streams) + "\n%\xE2\xE3\xCF\xD3\n";
  ByteVector out(header.begin(), header.end());
  // Most objects come straight from the file; its size is a fair first guess.
  out.reserve(doc.file_bytes ? doc.file_bytes->size() + 4096 : 4096);

  const bool encrypted = write_handler(doc) != nullptr;
  const std::vector<bool> kept_out = options.object_streams
                                         ? objects_kept_out(fork, old_trailer, walk, encrypted)
                                         : std::vector<bool>();
  XrefEntries entries;
  entries.reserve(record_count + 2);
  std::vector<std::size_t> set_aside;

  for (std::size_t i = 0; i < record_count; ++i) {
    const ReachableRecord& record = walk.records[i];
    const auto t = static_cast<std::uint32_t>(i + 1);
    if (options.object_streams && !record.is_stream && !kept_out[t]) {
      set_aside.push_back(i);
      continue;
    }
    auto object = object_for_write(fork, record.number, record.generation, record.is_stream,
                                   std::move(walk.preloaded[i]));
    if (!object) return make_unexpected(object.error());
    SharedObject stored = encrypt_for_write(doc, record.number, t, 0, std::move(*object));
    entries.set(t, XrefEntry::in_file(out.size(), 0));
    write_indirect_object(t, 0, renumber_references(*stored, walk.renumbering), out);
  }

  auto next_free = static_cast<std::uint32_t>(record_count + 1);
  PendingObjectStream pending;
  ByteVector member;
  for (std::size_t i : set_aside) {
    const ReachableRecord& record = walk.records[i];
    const auto t = static_cast<std::uint32_t>(i + 1);
    auto object = object_for_write(fork, record.number, record.generation, false,
                                   std::move(walk.preloaded[i]));
    if (!object) return make_unexpected(object.error());
    member.clear();
    serialize_object(renumber_references(**object, walk.renumbering), member);
    if (pending.count > 0 && pending.data.size() + member.size() > kObjectStreamBytes) {
      if (auto f = flush_object_stream(pending, doc, next_free, entries, out); !f) {
        return make_unexpected(f.error());
      }
    }
    write_decimal(t, pending.offsets);
    pending.offsets.push_back(' ');
    write_decimal(pending.data.size(), pending.offsets);
    pending.offsets.push_back(' ');
    pending.data.insert(pending.data.end(), member.begin(), member.end());
    pending.data.push_back('\n');
    entries.set(t, XrefEntry::in_object_stream(next_free, pending.count));
    ++pending.count;
    if (pending.count >= kObjectStreamMembers || pending.data.size() > kObjectStreamBytes) {
      if (auto f = flush_object_stream(pending, doc, next_free, entries, out); !f) {
        return make_unexpected(f.error());
      }
    }
  }
  if (auto f = flush_object_stream(pending, doc, next_free, entries, out); !f) {
    return make_unexpected(f.error());
  }

  Dictionary trailer = build_rewrite_trailer(doc, old_trailer, walk.renumbering, options, out);
  if (options.object_streams) {
    write_xref_stream(out, 0, trailer, entries, next_free);
  } else {
    trailer.set(names::Size, Object(static_cast<std::int64_t>(next_free)));
    const std::uint64_t xref_offset = out.size();
    write_xref_table(entries, true, out);
    write_trailer_keyword(out);
    write_dictionary(trailer, out);
    write_startxref(xref_offset, out);
  }
  return out;
}

}  // namespace pdfdrell::cos
