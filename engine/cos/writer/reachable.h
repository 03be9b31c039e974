// The objects a complete rewrite keeps: everything reachable from the
// trailer, numbered 1, 2, 3, ... in the order a breadth-first walk meets them,
// and the rewriting of references to those new numbers.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/expected.h"
#include "engine/cos/error.h"
#include "engine/cos/object.h"

namespace pdfdrell::cos {

class Document;
struct DocumentFork;

// Objects kept loaded for the writer while their estimates add up to at most
// this many bytes; the rest are read again when they are written.
inline constexpr std::uint64_t kKeepLoadedBytes = 64u << 20;

struct ReachableRecord {
  std::uint32_t number = 0;      // in the document
  std::uint16_t generation = 0;  // the generation the object actually has
  bool is_stream = false;
};

// Old identity to new number. An object reached through a reference whose
// generation differs from its actual one is entered under both identities.
using Renumbering = std::unordered_map<ObjectId, std::uint32_t>;

struct ReachableObjects {
  // In discovery order: the record at position i gets the new number i + 1.
  std::vector<ReachableRecord> records;
  Renumbering renumbering;
  // One slot per record: the object as loaded by the walk, or null when the
  // writer must load it again.
  std::vector<SharedObject> preloaded;
};

// The error of a walk or write that would need more object numbers than a
// file can hold.
CosError too_many_objects_error();

// Walks from "Root", "Info" and "Encrypt", the references of a direct
// "Encrypt" dictionary, then every other trailer value whose key is not a
// cross-reference key. Unreadable and missing objects are left out.
Expected<ReachableObjects, CosError> collect_reachable_objects(DocumentFork& fork,
                                                               const Dictionary& trailer,
                                                               bool keep_loaded);

// The numbers (as the document numbers them) of every object the walk keeps,
// ascending. Walks a fork, so the document's caches are untouched.
Expected<std::vector<std::uint32_t>, CosError> reachable_objects(const Document& document);

// The keys that belong to a file's cross-reference data rather than to the
// document: W, ID, Info, Prev, Root, Size, Type, Index, Filter, Length,
// Encrypt, XRefStm and DecodeParms.
bool is_xref_trailer_key(std::string_view key) noexcept;

// A copy with every reference rewritten: to (new number, 0) when renumbered,
// to null otherwise. Stream data stays shared.
Object renumber_references(const Object& object, const Renumbering& renumbering);

}  // namespace pdfdrell::cos
