#include "engine/cos/document/objects.h"

#include <limits>
#include <string>

#include "engine/cos/document/cache.h"
#include "engine/cos/document/object_stream.h"
#include "engine/cos/document/security.h"
#include "engine/cos/document/state.h"
#include "engine/cos/document/xref.h"
#include "engine/cos/estimate.h"
#include "engine/cos/indirect_object.h"
#include "engine/cos/parser.h"

namespace pdfdrell::cos {
namespace {

using LoadResult = Expected<SharedObject, CosError>;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                          : a + b;
}

SharedObject new_null() { return make_shared_object(Object()); }

// The /Length resolver of reads at listed offsets; a negative value is no
// length, so the reader finds the data's end by itself.
struct PlainLengthResolver {
  const Document* document;
  std::optional<std::uint64_t> operator()(ObjectId id) const {
    auto v = resolve_length_reference(*document, id);
    if (!v || *v < 0) return std::nullopt;
    return static_cast<std::uint64_t>(*v);
  }
};

struct SearchLengthResolver {
  const Document* document;
  std::optional<std::uint64_t> operator()(ObjectId id) const {
    auto v = resolve_search_length_reference(*document, id);
    if (!v || *v < 0) return std::nullopt;
    return static_cast<std::uint64_t>(*v);
  }
};

bool stored_in_clear(const Document& d, std::uint32_t number) {
  if (d.read_encrypt_object && *d.read_encrypt_object == number) return true;
  return d.unencrypted_objects && d.unencrypted_objects->contains(number);
}

// One attempt of the read chain: the object at `offset` when its header
// carries `number`, decrypted.
std::optional<Object> read_at(const Document& d, std::uint32_t number, std::uint64_t offset) {
  const PlainLengthResolver resolver{&d};
  auto read = read_indirect_object(d.file(), &d.file_bytes, offset, resolver,
                                   &d.endstream_offset_list());
  if (!read || read->number != number) return std::nullopt;
  return decrypt_loaded_object(d, std::move(read->object), number, read->generation);
}

// The generation recorded for an unreadable object.
std::uint16_t recorded_generation(const Document& d, std::uint32_t number, const XrefEntry& entry) {
  if (const ObjectEntry* e = d.find_entry(number)) return e->generation;
  if (entry.kind == XrefEntry::Kind::Free || entry.kind == XrefEntry::Kind::InFile)
    return entry.generation;
  return 0;
}

// Why an object listed at `offset` could not be read, for the read report.
void record_unreadable_at_offset(const Document& d, std::uint32_t number, const XrefEntry& entry) {
  auto store = d.unreadable->lock();
  if (!store || !(*store)->may_record(number, d.objects)) return;
  auto again = read_indirect_object(d.file(), &d.file_bytes, entry.offset);
  const std::string message =
      again ? std::string("no readable copy was found at its cross-reference offset or elsewhere "
                          "in the file")
            : again.error().message();
  (*store)->record(number, recorded_generation(d, number, entry), message);
}

LoadResult read_listed_in_file(const Document& d, std::uint32_t number, const XrefEntry& entry) {
  if (auto o = read_at(d, number, entry.offset)) return make_shared_object(std::move(*o));
  if (d.header_shift != 0) {
    if (auto o = read_at(d, number, saturating_add(entry.offset, d.header_shift)))
      return make_shared_object(std::move(*o));
  }
  if (d.repair_map && !d.repair_map->empty()) {
    auto it = d.repair_map->find(number);
    if (it != d.repair_map->end()) {
      if (auto o = read_at(d, number, it->second.offset)) return make_shared_object(std::move(*o));
    }
  }
  if (auto found = find_object_by_search(d, number)) {
    return make_shared_object(
        decrypt_loaded_object(d, std::move(found->object), number, found->generation));
  }
  record_unreadable_at_offset(d, number, entry);
  return make_unexpected(CosError::missing_object(number));
}

LoadResult read_from_object_stream(const Document& d, std::uint32_t number,
                                   const XrefEntry& entry) {
  auto stream = load_object_stream(d, entry.stream_number);
  if (!stream) return make_unexpected(std::move(stream.error()));
  const ObjectStream& os = **stream;
  const ObjectStreamEntry* member = nullptr;
  if (entry.index < os.entries.size()) {
    const ObjectStreamEntry& at = os.entries[entry.index];
    if (at.valid && at.number == number) member = &at;
  }
  if (!member) {
    for (const ObjectStreamEntry& e : os.entries) {
      if (e.valid && e.number == number) {
        member = &e;
        break;
      }
    }
  }
  if (!member) return make_unexpected(CosError::missing_object(number));
  const ByteSpan data(*os.data);
  Lexer lexer(data, std::min<std::uint64_t>(member->offset, data.size()));
  auto parsed = parse_object(lexer, 0);
  if (!parsed) return make_unexpected(std::move(parsed.error()));
  return make_shared_object(std::move(*parsed));
}

// Steps 4 to 8 of a load from the file, with N already pushed.
LoadResult load_from_file(const Document& d, std::uint32_t number, const XrefEntry& entry) {
  GuardedOperation guarded;
  const std::uint64_t edited_before = edited_read_count();
  const ReadScopeStart scope = begin_read_scope();

  LoadResult result = [&]() -> LoadResult {
    switch (entry.kind) {
      case XrefEntry::Kind::InFile:
        return read_listed_in_file(d, number, entry);
      case XrefEntry::Kind::InObjectStream:
        return read_from_object_stream(d, number, entry);
      default:
        return new_null();
    }
  }();

  const DependencyList dependencies = collect_read_dependencies(scope);
  end_read_scope();

  const bool poisoned = !result && result.error().kind() == CosError::Kind::LockPoisoned;
  if (!result && !poisoned) {
    if (auto store = d.unreadable->lock(); store && (*store)->may_record(number, d.objects))
      (*store)->record(number, recorded_generation(d, number, entry), result.error().message());
  }

  if (poisoned || edited_read_count() != edited_before) return result;
  {
    auto cache = d.object_cache->lock();
    if (!cache) return make_unexpected(CosError::lock_poisoned());
    if (result) {
      (*cache)->insert(number, *result, estimated_write_size(**result, d.file_bytes.get()),
                       dependencies);
    } else {
      (*cache)->insert(number, result.error(), 0, dependencies);
    }
  }
  if (auto trimmed = trim_object_cache(d, number); !trimmed)
    return make_unexpected(std::move(trimmed.error()));
  return result;
}

// The header generation of `number` at `offset`, or at offset + shift.
std::optional<std::uint16_t> header_generation(const Document& d, std::uint32_t number,
                                               std::uint64_t offset) {
  if (auto g = object_header_at(d.file(), number, offset)) return g;
  if (d.header_shift != 0 && offset <= std::numeric_limits<std::uint64_t>::max() - d.header_shift)
    return object_header_at(d.file(), number, offset + d.header_shift);
  return std::nullopt;
}

// Whether (number, generation) exists by the index entry alone.
bool exists_in_index(const Document& d, std::uint32_t number, std::uint16_t generation,
                     const XrefEntry& entry) {
  switch (entry.kind) {
    case XrefEntry::Kind::InObjectStream:
      return generation == 0;
    case XrefEntry::Kind::InFile: {
      if (generation == entry.generation) return true;
      auto header = header_generation(d, number, entry.offset);
      return header && *header == generation;
    }
    default:
      return false;
  }
}

// Pops the loading stack on every way out of a load.
struct StackEntry {
  ~StackEntry() { pop_loading_stack(); }
};

}  // namespace

Object decrypt_loaded_object(const Document& document, Object object, std::uint32_t number,
                             std::uint16_t generation) {
  if (!document.read_security || stored_in_clear(document, number)) return object;
  return decrypt_object(document, *document.read_security, std::move(object), number, generation);
}

namespace {

// load_object_checked with the index entry already looked up, or not (null).
LoadResult load_checked(const Document& d, std::uint32_t number, const XrefEntry* known) {
  if (!d.objects.empty()) {
    auto it = d.objects.find(number);
    if (it != d.objects.end()) {
      note_object_read(number);
      note_edited_read();
      if (it->second.is_deleted()) return new_null();
      return it->second.object;
    }
  }
  {
    auto cache = d.object_cache->lock();
    if (!cache) return make_unexpected(CosError::lock_poisoned());
    if (const CachedLoad* hit = (*cache)->find(number);
        hit && cached_entry_valid(hit->dependencies, d.objects)) {
      note_object_read(number, hit->dependencies);
      if (const auto* object = std::get_if<SharedObject>(&hit->result)) return *object;
      return make_unexpected(std::get<CosError>(hit->result));
    }
  }
  note_object_read(number);
  if (!push_loading_stack(number)) {
    return make_unexpected(
        CosError::syntax("reference cycle while loading object " + std::to_string(number), 0));
  }
  StackEntry pop;
  if (known) return load_from_file(d, number, *known);
  return load_from_file(d, number, xref_lookup(*d.xref_index, number, d.file()));
}

}  // namespace

LoadResult load_object_checked(const Document& d, std::uint32_t number) {
  return load_checked(d, number, nullptr);
}

LoadResult load_object(const Document& d, std::uint32_t number, std::uint16_t generation) {
  if (d.find_entry(number)) {
    if (d.has_object(number, generation)) return load_checked(d, number, nullptr);
    note_edited_read();
  } else {
    // The entry decides existence and then where to read: look it up once.
    const XrefEntry entry = xref_lookup(*d.xref_index, number, d.file());
    if (exists_in_index(d, number, generation, entry)) return load_checked(d, number, &entry);
  }
  note_object_read(number);
  return new_null();
}

SharedObject null_object_on_error(CosError) { return new_null(); }

SharedObject load_object_or_null(const Document& d, std::uint32_t number,
                                 std::uint16_t generation) {
  auto result = load_object(d, number, generation);
  if (!result) return null_object_on_error(std::move(result.error()));
  return std::move(*result);
}

SharedObject resolve_reference(const Document& d, const Object& value) {
  auto id = value.as_reference();
  if (!id) return make_shared_object(value.clone());
  SharedObject result = load_object_or_null(d, id->number, id->generation);
  for (int step = 0; step < kMaxReferenceChain; ++step) {
    auto next = result->as_reference();
    if (!next) break;
    result = load_object_or_null(d, next->number, next->generation);
  }
  return result;
}

std::optional<Dictionary> resolve_dictionary(const Document& d, const Object& value) {
  SharedObject resolved = resolve_reference(d, value);
  if (const Dictionary* dict = resolved->any_dictionary()) return dict->clone();
  return std::nullopt;
}

std::optional<FoundObject> find_object_by_search(const Document& d, std::uint32_t number) {
  if (auto searched = d.searched_numbers->lock(); searched && (*searched)->contains(number))
    return std::nullopt;

  struct SearchGuard {
    SearchGuard() { enter_search(); }
    ~SearchGuard() { leave_search(); }
  } guard;

  std::optional<FoundObject> found;
  const SearchLengthResolver resolver{&d};
  for (std::uint64_t position : d.header_position_list(number)) {
    auto read = read_indirect_object(d.file(), &d.file_bytes, position, resolver,
                                     &d.endstream_offset_list());
    if (!read || read->number != number) continue;
    found = FoundObject{read->number, read->generation, std::move(read->object)};
  }
  if (!found) {
    if (auto searched = d.searched_numbers->lock()) (*searched)->insert(number);
  }
  return found;
}

// --- generation queries -------------------------------------------------------

bool Document::has_object(std::uint32_t number, std::uint16_t generation) const {
  if (const ObjectEntry* e = find_entry(number)) {
    switch (e->kind) {
      case ObjectEntry::Kind::Live:
        return generation == e->generation;
      case ObjectEntry::Kind::Mismatched:
        return generation == e->generation || generation == e->header_generation;
      case ObjectEntry::Kind::Deleted:
        return false;
    }
  }
  return exists_in_index(*this, number, generation, xref_lookup(*xref_index, number, file()));
}

std::optional<std::uint16_t> Document::actual_generation(std::uint32_t number,
                                                         std::uint16_t generation) const {
  if (const ObjectEntry* e = find_entry(number)) {
    if (e->kind != ObjectEntry::Kind::Mismatched) return std::nullopt;
    return generation == e->generation ? e->header_generation : e->generation;
  }
  const XrefEntry entry = xref_lookup(*xref_index, number, file());
  if (entry.kind != XrefEntry::Kind::InFile) return std::nullopt;
  auto header = header_generation(*this, number, entry.offset);
  if (!header || *header == entry.generation) return std::nullopt;
  return generation == entry.generation ? *header : entry.generation;
}

std::vector<std::uint16_t> Document::object_generations(std::uint32_t number) const {
  auto pair = [](std::uint16_t a, std::uint16_t b) {
    if (a == b) return std::vector<std::uint16_t>{a};
    return a < b ? std::vector<std::uint16_t>{a, b} : std::vector<std::uint16_t>{b, a};
  };
  if (const ObjectEntry* e = find_entry(number)) {
    switch (e->kind) {
      case ObjectEntry::Kind::Live:
        return {e->generation};
      case ObjectEntry::Kind::Mismatched:
        return pair(e->generation, e->header_generation);
      case ObjectEntry::Kind::Deleted:
        return {};
    }
  }
  const XrefEntry entry = xref_lookup(*xref_index, number, file());
  switch (entry.kind) {
    case XrefEntry::Kind::InFile: {
      auto header = header_generation(*this, number, entry.offset);
      return header ? pair(entry.generation, *header) : std::vector<std::uint16_t>{entry.generation};
    }
    case XrefEntry::Kind::InObjectStream:
      return {0};
    default:
      return {};
  }
}

bool Document::xref_copy_matches(std::uint32_t number) const {
  const XrefEntry entry = xref_lookup(*xref_index, number, file());
  switch (entry.kind) {
    case XrefEntry::Kind::InFile: {
      auto matches = [&](std::uint64_t offset) {
        auto read = read_indirect_object(file(), &file_bytes, offset);
        return read && read->number == number && read->generation == entry.generation;
      };
      if (matches(entry.offset)) return true;
      if (header_shift == 0) return false;
      return matches(saturating_add(entry.offset, header_shift));
    }
    case XrefEntry::Kind::InObjectStream: {
      auto stream = load_object_stream(*this, entry.stream_number);
      if (!stream) return false;
      const auto& entries = (*stream)->entries;
      return entry.index < entries.size() && entries[entry.index].valid &&
             entries[entry.index].number == number;
    }
    default:
      return true;
  }
}

void Document::delete_object(std::uint32_t number, std::uint16_t generation) {
  const std::uint16_t next = generation == 0xFFFF ? generation : static_cast<std::uint16_t>(generation + 1);
  objects.insert_or_assign(number, ObjectEntry::deleted(next));
}

}  // namespace pdfdrell::cos
