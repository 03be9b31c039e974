// The starting point of every inspection of a document: its object source,
// page list, page map and named destinations, and the text budget that all
// text reads of one report share. Also the walks over the name trees that
// inspection reads (/Dests, /EmbeddedFiles), bounded by depth, visited sets
// and a byte budget for key text because the trees come from hostile files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/cos/object.h"
#include "engine/render/inspect/object_source.h"

namespace pdfdrell::render {

// The context's text budget: 64 MiB.
inline constexpr std::uint64_t kContextTextBudget = 67108864;
// The budget for the keys of the /Dests tree: 16 MiB.
inline constexpr std::uint64_t kDestinationNameBudget = 16777216;
// Name-tree nodes are walked at depths 0 to 32.
inline constexpr int kMaxNameTreeDepth = 32;

// Everything points into the source, which must outlive the context.
class InspectContext {
 public:
  explicit InspectContext(const ObjectSource& source);
  InspectContext(const InspectContext&) = delete;
  InspectContext& operator=(const InspectContext&) = delete;

  const ObjectSource& source;
  std::vector<ObjectId> pages;
  std::unordered_map<ObjectId, std::uint64_t> page_map;
  // Name bytes to the value element stored under the name in /Names /Dests.
  std::unordered_map<std::string, const cos::Object*> named_destinations;
  std::uint64_t text_budget = kContextTextBudget;

  // Built by the form-field step on first need.
  std::optional<std::unordered_map<ObjectId, std::uint64_t>> annotation_pages;
  std::optional<std::unordered_map<ObjectId, ObjectId>> field_first_widgets;
  bool field_actions = false;
};

// What a name-tree walk keeps against loops: node dictionaries entered (by
// identity) and references followed.
struct VisitedSet {
  std::unordered_set<const cos::Dictionary*> nodes;
  std::unordered_set<ObjectId> references;
};

// The object after dereferencing; the object itself when that fails.
const cos::Object& resolve_or_self(const ObjectSource& source, const cos::Object& object);
// An entry after dereferencing (the raw value when that fails); null when absent.
const cos::Object* resolved_entry(const ObjectSource& source, const cos::Dictionary& dictionary,
                                  std::string_view key);
// The dictionary of an object after dereferencing (the object itself when
// that fails): a Dictionary's own or a Stream's; null otherwise.
const cos::Dictionary* dictionary_of(const InspectContext& context, const cos::Object& object);
const cos::Dictionary* dictionary_of(const ObjectSource& source, const cos::Object& object);

// Adds the names of a /Dests tree node and its kids to the context's map; the
// first occurrence of a name wins.
void collect_named_destinations(InspectContext& context, const cos::Dictionary& node,
                                std::unordered_set<const cos::Dictionary*>& visited, int depth,
                                std::uint64_t& budget);

// The (name text, value element) pairs of an /EmbeddedFiles tree, this node's
// before its kids'. Only String keys carry a name; other keys give an empty one.
std::vector<std::pair<std::string, const cos::Object*>> list_embedded_files(
    const InspectContext& context, const cos::Dictionary& node, VisitedSet& visited, int depth,
    std::uint64_t& budget);

// The value element stored under `name` (UTF-8) in an /EmbeddedFiles tree.
const cos::Object* find_embedded_file(const InspectContext& context, const cos::Dictionary& node,
                                      std::string_view name, VisitedSet& visited, int depth);

}  // namespace pdfdrell::render
