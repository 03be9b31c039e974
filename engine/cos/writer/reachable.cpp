#include "engine/cos/writer/reachable.h"

#include <algorithm>
#include <array>
#include <deque>
#include <limits>

#include "engine/cos/document.h"
#include "engine/cos/document/cache.h"
#include "engine/cos/estimate.h"
#include "engine/cos/names.h"

namespace pdfdrell::cos {
namespace {

constexpr std::uint64_t kMaxNumbered = 4294967295u;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                           : a + b;
}

void seed_queue(const Dictionary& trailer, std::deque<ObjectId>& queue) {
  for (std::string_view key : {names::Root.bytes(), names::Info.bytes(), names::Encrypt.bytes()}) {
    if (auto ref = trailer.find_reference(key)) queue.push_back(*ref);
  }
  if (const Dictionary* encrypt = trailer.find_dictionary(names::Encrypt)) {
    Object(*encrypt).collect_references(queue);
  }
  for (const DictionaryEntry& e : trailer) {
    if (!is_xref_trailer_key(e.key())) e.value.collect_references(queue);
  }
}

}  // namespace

CosError too_many_objects_error() { return CosError::syntax("too many objects to save", 0); }

bool is_xref_trailer_key(std::string_view key) noexcept {
  static constexpr std::array<std::string_view, 13> kKeys = {
      "W",      "ID",     "Info",   "Prev",    "Root",    "Size",       "Type",
      "Index",  "Filter", "Length", "Encrypt", "XRefStm", "DecodeParms"};
  return std::find(kKeys.begin(), kKeys.end(), key) != kKeys.end();
}

Expected<ReachableObjects, CosError> collect_reachable_objects(DocumentFork& fork,
                                                               const Dictionary& trailer,
                                                               bool keep_loaded) {
  ReachableObjects result;
  std::deque<ObjectId> queue;
  seed_queue(trailer, queue);
  const ByteVector* file_buffer = fork.document.file_bytes.get();
  std::uint64_t kept_bytes = 0;

  while (!queue.empty()) {
    const ObjectId id = queue.front();
    queue.pop_front();
    if (result.renumbering.contains(id)) continue;
    SharedObject loaded = load_object_cached_or_null(fork, id.number, id.generation);
    if (!loaded || loaded->is_null()) continue;
    const ObjectId actual{id.number, fork.document.generation_of(id.number)};
    if (auto it = result.renumbering.find(actual); it != result.renumbering.end()) {
      result.renumbering.emplace(id, it->second);
      continue;
    }
    if (result.records.size() >= kMaxNumbered) return make_unexpected(too_many_objects_error());
    const auto new_number = static_cast<std::uint32_t>(result.records.size() + 1);
    result.renumbering.emplace(id, new_number);
    result.renumbering.emplace(actual, new_number);
    result.records.push_back({id.number, actual.generation, loaded->is_stream()});
    loaded->collect_references(queue);

    SharedObject kept;
    if (keep_loaded) {
      const std::uint64_t total =
          saturating_add(kept_bytes, estimated_write_size(*loaded, file_buffer, 0));
      if (total <= kKeepLoadedBytes) {
        kept_bytes = total;
        kept = std::move(loaded);
      }
    }
    result.preloaded.push_back(std::move(kept));
  }
  return result;
}

Expected<std::vector<std::uint32_t>, CosError> reachable_objects(const Document& document) {
  DocumentFork fork = document.fork();
  const Dictionary trailer = fork.document.trailer.clone();
  auto walk = collect_reachable_objects(fork, trailer, false);
  if (!walk) return make_unexpected(walk.error());
  std::vector<std::uint32_t> numbers;
  numbers.reserve(walk->records.size());
  for (const ReachableRecord& r : walk->records) numbers.push_back(r.number);
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

namespace {

// Copying first and then changing only the references costs one pass over
// the value, against a key lookup per entry when rebuilding dictionaries.
void renumber_in_place(Object& object, const Renumbering& renumbering) {
  switch (object.kind()) {
    case ObjectKind::Reference: {
      auto it = renumbering.find(*object.as_reference());
      object = it == renumbering.end() ? Object() : Object(ObjectId{it->second, 0});
      break;
    }
    case ObjectKind::Array:
      for (Object& o : object.array()) renumber_in_place(o, renumbering);
      break;
    case ObjectKind::Dictionary:
      for (DictionaryEntry& e : object.dictionary()) renumber_in_place(e.value, renumbering);
      break;
    case ObjectKind::Stream:
      for (DictionaryEntry& e : object.stream().dict) renumber_in_place(e.value, renumbering);
      break;
    default:
      break;
  }
}

}  // namespace

Object renumber_references(const Object& object, const Renumbering& renumbering) {
  Object copy = object;
  renumber_in_place(copy, renumbering);
  return copy;
}

}  // namespace pdfdrell::cos
