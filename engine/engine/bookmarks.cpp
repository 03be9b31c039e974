#include "engine/engine/bookmarks.h"

#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/cos/document/objects.h"
#include "engine/cos/text_string.h"
#include "engine/engine/engine.h"
#include "engine/engine/operation_helpers.h"
#include "engine/page_tree/walker.h"

namespace pdfdrell::engine {

namespace {

// Hostile outlines may be long or loop; these bound the walks.
constexpr std::size_t kMaxOutlineEntries = 100000;
constexpr int kMaxNameTreeDepth = 32;
constexpr std::size_t kMaxNameTreeNodes = 100000;

std::optional<cos::Dictionary> dict_of(const cos::Document& d, const cos::Object* o) {
  if (!o) return std::nullopt;
  return cos::resolve_dictionary(d, *o);
}

// The value under `key` in a name tree (string keys), searched depth first.
std::optional<cos::Object> name_tree_lookup(const cos::Document& d, const cos::Object& root,
                                            std::string_view key) {
  std::vector<std::pair<cos::Object, int>> stack{{root, 0}};
  std::size_t visited = 0;
  while (!stack.empty() && visited++ < kMaxNameTreeNodes) {
    auto [node_ref, depth] = std::move(stack.back());
    stack.pop_back();
    const auto node = cos::resolve_dictionary(d, node_ref);
    if (!node) continue;
    if (const cos::Object* names = node->find("Names")) {
      const cos::SharedObject arr = cos::resolve_reference(d, *names);
      if (arr && arr->is_array()) {
        const cos::Array& a = arr->array();
        for (std::size_t i = 0; i + 1 < a.size(); i += 2) {
          const cos::SharedObject k = cos::resolve_reference(d, a[i]);
          if (k && k->as_string() && k->as_string()->bytes == key) return a[i + 1];
        }
      }
    }
    if (depth >= kMaxNameTreeDepth) continue;
    if (const cos::Object* kids = node->find("Kids")) {
      const cos::SharedObject arr = cos::resolve_reference(d, *kids);
      if (arr && arr->is_array()) {
        for (auto it = arr->array().rbegin(); it != arr->array().rend(); ++it)
          stack.emplace_back(*it, depth + 1);
      }
    }
  }
  return std::nullopt;
}

// An explicit destination array from a destination value: the array itself,
// a name or string looked up in the catalog's /Dests or the /Dests name
// tree, or a dictionary holding /D.
std::optional<cos::Array> destination_array(const cos::Document& d, const cos::Dictionary& catalog,
                                            const cos::Object& dest, int depth = 0) {
  if (depth > 4) return std::nullopt;
  const cos::SharedObject value = cos::resolve_reference(d, dest);
  if (!value) return std::nullopt;
  if (value->is_array()) return value->array();
  if (value->is_dictionary()) {
    if (const cos::Object* inner = value->dictionary().find("D"))
      return destination_array(d, catalog, *inner, depth + 1);
    return std::nullopt;
  }
  if (auto name = value->as_name()) {
    if (auto dests = dict_of(d, catalog.find("Dests"))) {
      if (const cos::Object* found = dests->find(*name))
        return destination_array(d, catalog, *found, depth + 1);
    }
    return std::nullopt;
  }
  if (const cos::PdfString* s = value->as_string()) {
    if (auto names = dict_of(d, catalog.find("Names"))) {
      if (const cos::Object* tree = names->find("Dests")) {
        if (auto found = name_tree_lookup(d, *tree, s->bytes))
          return destination_array(d, catalog, *found, depth + 1);
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<TopLevelBookmark> top_level_bookmarks(const cos::Document& document) {
  const auto root = document.root_id();
  if (!root) return {};
  const auto catalog = cos::resolve_dictionary(document, cos::Object(*root));
  if (!catalog) return {};
  const auto outlines = dict_of(document, catalog->find("Outlines"));
  if (!outlines) return {};

  std::unordered_map<cos::ObjectId, std::uint64_t, ObjectIdHash> page_index;
  const auto pages = page_tree::walk_page_tree(document);
  for (std::size_t i = 0; i < pages.size(); ++i) page_index.try_emplace(pages[i].id, i);

  std::vector<TopLevelBookmark> found;
  std::set<cos::ObjectId> seen;
  std::optional<cos::Object> next;
  if (const cos::Object* first = outlines->find("First")) next = *first;
  for (std::size_t n = 0; next && n < kMaxOutlineEntries; ++n) {
    const auto ref = next->as_reference();
    if (!ref || !seen.insert(*ref).second) break;
    const auto entry = cos::resolve_dictionary(document, *next);
    if (!entry) break;
    const cos::Object* title = entry->find("Title");
    const cos::SharedObject title_value = title ? cos::resolve_reference(document, *title) : nullptr;
    std::optional<cos::Array> dest;
    if (const cos::Object* d = entry->find("Dest")) {
      dest = destination_array(document, *catalog, *d);
    } else if (auto action = dict_of(document, entry->find("A"))) {
      const cos::Object* s = action->find("S");
      const cos::Object* d = action->find("D");
      if (s && s->is_name("GoTo") && d) dest = destination_array(document, *catalog, *d);
    }
    if (title_value && title_value->as_string() && dest && !dest->empty()) {
      if (auto page_ref = (*dest)[0].as_reference()) {
        if (auto it = page_index.find(*page_ref); it != page_index.end()) {
          found.push_back(
              TopLevelBookmark{it->second, cos::decode_text_string(title_value->as_string()->bytes)});
        }
      }
    }
    const cos::Object* sibling = entry->find("Next");
    next = sibling ? std::optional<cos::Object>(*sibling) : std::nullopt;
  }
  return first_bookmark_per_page(std::move(found));
}

std::vector<TopLevelBookmark> top_level_bookmarks(const Engine& engine, std::uint64_t id) {
  const Session* s = engine.find(id);
  if (!s || !s->document()) return {};
  return top_level_bookmarks(*s->document());
}

}  // namespace pdfdrell::engine
