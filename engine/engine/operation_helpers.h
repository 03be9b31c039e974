// Small decisions the engine's operations share: which operations change what
// form scripts see, which link schemes may be opened, how notices about
// removed XFA content are worded and kept, how a generated owner password is
// written, and which generation an object number stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/cos/document.h"
#include "engine/cos/object_id.h"
#include "engine/engine/delete_selected.h"
#include "engine/engine/edit_op.h"
#include "engine/engine/engine_error.h"
#include "engine/engine/xfa_batch.h"

namespace pdfdrell::engine {

// "Fill in {name}", "Clear form", "Edit script of {name}", "Run JavaScript"
// and "Set calculation order", also anywhere inside a Batch (depth first).
bool changes_form_state(const EditOp& op);

// http, https and mailto, byte for byte: the caller lowercases the scheme.
bool is_openable_link_scheme(std::string_view scheme);

// The 13 bytes that mark a notice about removed XFA content.
inline constexpr std::string_view kXfaRemovedPrefix = "XFA removed: ";

// Each note with the prefix in front.
std::vector<std::string> xfa_removed_notices(std::span<const std::string> notes);

// Keeps, in order, only the notices that begin with the prefix.
void keep_xfa_removed_notices(std::vector<std::string>& notices);

// Two lower-case hexadecimal digits per byte, high half first.
std::string hex_lower(ByteSpan bytes);

// Each number with the generation the document records for it.
std::vector<cos::ObjectId> object_ids_of_numbers(const cos::Document& document,
                                                 std::span<const std::uint32_t> numbers);

// One optional-content group as the layer reading lists it.
struct LayerEntry {
  std::string name;
  cos::ObjectId id;
  bool shown = false;
  bool second_flag = false;
  friend bool operator==(const LayerEntry&, const LayerEntry&) = default;
};

struct ObjectIdHash {
  std::size_t operator()(const cos::ObjectId& id) const noexcept {
    return std::hash<std::uint64_t>()((std::uint64_t{id.number} << 16) | id.generation);
  }
};

// The layers with their visibility for printing: the mapped print state
// where the map has the layer, else its own flag.
std::vector<LayerEntry> layers_for_print(
    std::span<const LayerEntry> layers,
    const std::unordered_map<cos::ObjectId, bool, ObjectIdHash>& print_states);

// Hands the Name entries among the first `limit` of a usage Category array
// (references resolved) to `collect`.
template <class Collector>
void collect_usage_categories(const cos::Array& entries, const cos::Document& document,
                              std::size_t limit, Collector&& collect);

// The refusal of "Paste" when copying the objects into the document failed:
// "the copied objects can't be pasted: " and the organize error's own text,
// inside Edit.
template <class OrganizeError>
EngineError paste_failure_error(const OrganizeError& error) {
  return EngineError::edit(EditMessage{"the copied objects can't be pasted: " + message(error)});
}

// The first field of that full name (byte for byte) and, when an id is
// given, with that field dictionary.
const FormFieldRecord* find_field_by_name(const std::vector<FormFieldRecord>& fields,
                                          std::string_view name, std::optional<cos::ObjectId> id);

// Of items listed with their page indexes, the one after the first `n` on
// `page`, taken out of the list; none when the page has n items or fewer.
template <class Item>
std::optional<Item> nth_item_on_page(std::vector<std::pair<Item, std::uint64_t>> items,
                                     std::uint64_t page, std::uint64_t n) {
  for (auto& [item, item_page] : items) {
    if (item_page != page) continue;
    if (n-- == 0) return std::move(item);
  }
  return std::nullopt;
}

}  // namespace pdfdrell::engine

#include "engine/engine/detail/usage_categories.h"
