#include "engine/render/inspect/context.h"

#include <algorithm>

#include "engine/render/inspect/text.h"

namespace pdfdrell::render {

const cos::Object& resolve_or_self(const ObjectSource& source, const cos::Object& object) {
  if (!object.is_reference()) return object;
  auto target = source.dereference(object);
  return target ? *target->object : object;
}

const cos::Object* resolved_entry(const ObjectSource& source, const cos::Dictionary& dictionary,
                                  std::string_view key) {
  const cos::Object* value = dictionary.find(key);
  return value ? &resolve_or_self(source, *value) : nullptr;
}

const cos::Dictionary* dictionary_of(const ObjectSource& source, const cos::Object& object) {
  return resolve_or_self(source, object).any_dictionary();
}

const cos::Dictionary* dictionary_of(const InspectContext& context, const cos::Object& object) {
  return dictionary_of(context.source, object);
}

InspectContext::InspectContext(const ObjectSource& source_in) : source(source_in) {
  pages = source.get_pages();
  page_map.reserve(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) page_map[pages[i]] = i;

  auto catalog = source.catalog();
  if (!catalog) return;
  const cos::Object* names = resolved_entry(source, **catalog, "Names");
  const cos::Dictionary* names_dictionary = names ? names->any_dictionary() : nullptr;
  if (!names_dictionary) return;
  const cos::Object* dests = resolved_entry(source, *names_dictionary, "Dests");
  const cos::Dictionary* dests_dictionary = dests ? dests->any_dictionary() : nullptr;
  if (!dests_dictionary) return;
  std::unordered_set<const cos::Dictionary*> visited;
  std::uint64_t budget = kDestinationNameBudget;
  collect_named_destinations(*this, *dests_dictionary, visited, 0, budget);
}

namespace {

// The node's array entry (dereferenced), or null.
const cos::Array* array_entry(const ObjectSource& source, const cos::Dictionary& node,
                              std::string_view key) {
  const cos::Object* value = resolved_entry(source, node, key);
  return value ? value->as_array() : nullptr;
}

}  // namespace

void collect_named_destinations(InspectContext& context, const cos::Dictionary& node,
                                std::unordered_set<const cos::Dictionary*>& visited, int depth,
                                std::uint64_t& budget) {
  if (depth > kMaxNameTreeDepth || !visited.insert(&node).second) return;
  const ObjectSource& source = context.source;
  if (const cos::Array* names = array_entry(source, node, "Names")) {
    for (std::size_t i = 0; i + 1 < names->size(); i += 2) {
      const cos::Object& key = resolve_or_self(source, (*names)[i]);
      std::string_view bytes;
      if (auto name = key.as_name()) {
        bytes = *name;
      } else if (const cos::PdfString* string = key.as_string()) {
        bytes = string->bytes;
      } else {
        continue;
      }
      if (budget < bytes.size()) continue;
      budget -= bytes.size();
      context.named_destinations.try_emplace(std::string(bytes), &(*names)[i + 1]);
    }
  }
  if (const cos::Array* kids = array_entry(source, node, "Kids")) {
    for (const cos::Object& kid : *kids) {
      if (const cos::Dictionary* child = resolve_or_self(source, kid).any_dictionary()) {
        collect_named_destinations(context, *child, visited, depth + 1, budget);
      }
    }
  }
}

std::vector<std::pair<std::string, const cos::Object*>> list_embedded_files(
    const InspectContext& context, const cos::Dictionary& node, VisitedSet& visited, int depth,
    std::uint64_t& budget) {
  std::vector<std::pair<std::string, const cos::Object*>> result;
  if (depth > kMaxNameTreeDepth || !visited.nodes.insert(&node).second) return result;
  const ObjectSource& source = context.source;
  if (const cos::Array* names = array_entry(source, node, "Names")) {
    for (std::size_t i = 0; i + 1 < names->size(); i += 2) {
      const cos::Object& key = resolve_or_self(source, (*names)[i]);
      const cos::Object* value = &(*names)[i + 1];
      const cos::PdfString* string = key.as_string();
      if (!string) {
        result.emplace_back(std::string(), value);
        continue;
      }
      const std::uint64_t raw = string->bytes.size();
      if (budget < raw) continue;
      std::string text = pdf_string_text(string->bytes);
      if (budget < text.size()) {
        charge(budget, raw);
        continue;
      }
      charge(budget, std::max<std::uint64_t>(raw, text.size()));
      result.emplace_back(std::move(text), value);
    }
  }
  if (const cos::Array* kids = array_entry(source, node, "Kids")) {
    for (const cos::Object& kid : *kids) {
      if (const cos::Dictionary* child = resolve_or_self(source, kid).any_dictionary()) {
        auto below = list_embedded_files(context, *child, visited, depth + 1, budget);
        std::move(below.begin(), below.end(), std::back_inserter(result));
      }
    }
  }
  return result;
}

const cos::Object* find_embedded_file(const InspectContext& context, const cos::Dictionary& node,
                                      std::string_view name, VisitedSet& visited, int depth) {
  if (depth > kMaxNameTreeDepth || !visited.nodes.insert(&node).second) return nullptr;
  const ObjectSource& source = context.source;
  bool read_names = true;
  if (const cos::Object* raw = node.find("Names")) {
    if (auto id = raw->as_reference()) read_names = visited.references.insert(*id).second;
  }
  if (read_names) {
    if (const cos::Array* names = array_entry(source, node, "Names")) {
      for (std::size_t i = 0; i + 1 < names->size(); i += 2) {
        if (auto id = (*names)[i].as_reference()) {
          if (!visited.references.insert(*id).second) continue;
        }
        const cos::Object& key = resolve_or_self(source, (*names)[i]);
        if (const cos::PdfString* string = key.as_string()) {
          if (pdf_string_text(string->bytes) == name) return &(*names)[i + 1];
        } else if (name.empty()) {
          return &(*names)[i + 1];
        }
      }
    }
  }
  if (const cos::Array* kids = array_entry(source, node, "Kids")) {
    for (const cos::Object& kid : *kids) {
      if (const cos::Dictionary* child = resolve_or_self(source, kid).any_dictionary()) {
        if (const cos::Object* found = find_embedded_file(context, *child, name, visited, depth + 1)) {
          return found;
        }
      }
    }
  }
  return nullptr;
}

}  // namespace pdfdrell::render
