// The document's record of unreadable objects (for the read report) and its
// cache of load results. Both live behind their own mutex on the document
// and are shared with its copies; a fork gets a cache of its own.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/expected.h"
#include "engine/base/keyed_hash.h"
#include "engine/cos/document/state.h"
#include "engine/cos/error.h"
#include "engine/cos/object.h"

namespace pdfdrell::cos {

class Document;
struct DocumentFork;
struct ObjectEntry;
using ObjectTable = std::map<std::uint32_t, ObjectEntry>;

// At most this many live entries are stored and reported.
inline constexpr std::size_t kUnreadableLimit = 100;
// Messages are cut to this many characters.
inline constexpr std::size_t kUnreadableMessageLength = 160;

struct UnreadableObject {
  std::uint16_t generation = 0;
  std::string message;
};

class UnreadableStore {
 public:
  // False when `number` is recorded already, or when 100 recorded objects
  // still lack an entry in the object table (then the store is truncated).
  bool may_record(std::uint32_t number, const ObjectTable& objects);
  // Records after may_record agreed; the message is cut to 160 characters.
  void record(std::uint32_t number, std::uint16_t generation, std::string_view message);

  const std::map<std::uint32_t, UnreadableObject>& entries() const noexcept { return entries_; }
  bool truncated() const noexcept { return truncated_; }

 private:
  std::map<std::uint32_t, UnreadableObject> entries_;
  bool truncated_ = false;
};

// "object {n} {g} could not be read: {message}" for each unreadable object
// not replaced since, at most 100, and a closing line when more were met.
std::vector<std::string> unreadable_objects_report(const Document& document);

// Cuts UTF-8 text to its first `characters` code points.
std::string cut_to_characters(std::string_view text, std::size_t characters);

struct CachedLoad {
  std::variant<SharedObject, CosError> result;
  std::uint64_t cost = 0;
  DependencyList dependencies;
};

inline constexpr std::size_t kObjectCacheEntries = 1024;
inline constexpr std::uint64_t kObjectCacheBytes = 32u << 20;
// The tighter bounds that whole-document walks keep.
inline constexpr std::size_t kWalkCacheEntries = 127;
inline constexpr std::uint64_t kWalkCacheBytes = 8u << 20;

class ObjectCache {
 public:
  // Cost: `size` plus 4 bytes per dependency; replaces an entry of `number`.
  void insert(std::uint32_t number, std::variant<SharedObject, CosError> result,
              std::uint64_t size, DependencyList dependencies);
  const CachedLoad* find(std::uint32_t number) const;
  // Drops every entry but `keep`'s.
  void keep_only(std::uint32_t keep);
  void clear();

  std::size_t size() const noexcept { return entries_.size(); }
  std::uint64_t total_cost() const noexcept { return total_cost_; }

 private:
  KeyedMap<std::uint32_t, CachedLoad> entries_;
  std::uint64_t total_cost_ = 0;
};

// Whether a cached result may still be used: always while the object table
// is empty; otherwise only with known dependencies none of which was changed.
bool cached_entry_valid(const DependencyList& dependencies, const ObjectTable& objects);

// Run after every insertion: over 1024 entries or 32 MiB, everything but
// `number` goes. LockPoisoned when the cache's lock is.
Expected<void, CosError> trim_object_cache(const Document& document, std::uint32_t number);

// load_object for walks over a whole document: the fork's caches are then cut
// to 127 objects and 127 object streams, or 8 MiB each.
Expected<SharedObject, CosError> load_object_cached(DocumentFork& fork, std::uint32_t number,
                                                    std::uint16_t generation);
SharedObject load_object_cached_or_null(DocumentFork& fork, std::uint32_t number,
                                        std::uint16_t generation);

}  // namespace pdfdrell::cos
