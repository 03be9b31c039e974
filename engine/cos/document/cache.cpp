#include "engine/cos/document/cache.h"

#include <algorithm>
#include <limits>

#include "engine/cos/document.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/document/xref.h"

namespace pdfdrell::cos {
namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                          : a + b;
}

bool has_table_entry(const ObjectTable& objects, std::uint32_t number) {
  return !objects.empty() && objects.contains(number);
}

}  // namespace

bool UnreadableStore::may_record(std::uint32_t number, const ObjectTable& objects) {
  if (entries_.contains(number)) return false;
  std::size_t live = 0;
  for (const auto& [n, entry] : entries_) {
    if (!has_table_entry(objects, n) && ++live >= kUnreadableLimit) {
      truncated_ = true;
      return false;
    }
  }
  return true;
}

void UnreadableStore::record(std::uint32_t number, std::uint16_t generation,
                             std::string_view message) {
  entries_.emplace(number,
                   UnreadableObject{generation, cut_to_characters(message, kUnreadableMessageLength)});
}

std::string cut_to_characters(std::string_view text, std::size_t characters) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A code point starts at every byte that is not a continuation byte.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (count == characters) return std::string(text.substr(0, i));
      ++count;
    }
  }
  return std::string(text);
}

std::vector<std::string> unreadable_objects_report(const Document& document) {
  std::vector<std::string> lines;
  auto store = document.unreadable->lock();
  if (!store) return lines;
  bool more = (*store)->truncated();
  for (const auto& [number, entry] : (*store)->entries()) {
    if (has_table_entry(document.objects, number)) continue;
    if (lines.size() == kUnreadableLimit) {
      more = true;
      break;
    }
    lines.push_back("object " + std::to_string(number) + " " + std::to_string(entry.generation) +
                    " could not be read: " + entry.message);
  }
  if (more)
    lines.push_back("more objects could not be read; only the first " +
                    std::to_string(kUnreadableLimit) + " are listed");
  return lines;
}

void ObjectCache::insert(std::uint32_t number, std::variant<SharedObject, CosError> result,
                         std::uint64_t size, DependencyList dependencies) {
  std::uint64_t cost = size;
  if (dependencies) cost = saturating_add(cost, 4 * std::uint64_t{dependencies->size()});
  auto [it, inserted] = entries_.try_emplace(number);
  if (!inserted) total_cost_ -= std::min(total_cost_, it->second.cost);
  it->second = CachedLoad{std::move(result), cost, std::move(dependencies)};
  total_cost_ = saturating_add(total_cost_, cost);
}

const CachedLoad* ObjectCache::find(std::uint32_t number) const {
  auto it = entries_.find(number);
  return it == entries_.end() ? nullptr : &it->second;
}

void ObjectCache::keep_only(std::uint32_t keep) {
  auto it = entries_.find(keep);
  if (it == entries_.end()) {
    clear();
    return;
  }
  CachedLoad kept = std::move(it->second);
  entries_.clear();
  total_cost_ = kept.cost;
  entries_.emplace(keep, std::move(kept));
}

void ObjectCache::clear() {
  entries_.clear();
  total_cost_ = 0;
}

bool cached_entry_valid(const DependencyList& dependencies, const ObjectTable& objects) {
  if (objects.empty()) return true;
  if (!dependencies) return false;
  for (std::uint32_t n : *dependencies)
    if (objects.contains(n)) return false;
  return true;
}

Expected<void, CosError> trim_object_cache(const Document& document, std::uint32_t number) {
  auto cache = document.object_cache->lock();
  if (!cache) return make_unexpected(CosError::lock_poisoned());
  if ((*cache)->size() > kObjectCacheEntries || (*cache)->total_cost() > kObjectCacheBytes)
    (*cache)->keep_only(number);
  return {};
}

Expected<SharedObject, CosError> load_object_cached(DocumentFork& fork, std::uint32_t number,
                                                    std::uint16_t generation) {
  const Document& document = fork.document;
  auto result = load_object(document, number, generation);

  if (auto streams = document.stream_cache->lock()) {
    const std::uint64_t count = (*streams)->size();
    if (count != fork.checked_stream_count) {
      if (count > kWalkCacheEntries || (*streams)->total_cost() > kWalkCacheBytes) {
        std::optional<std::uint32_t> keep;
        const XrefEntry entry = xref_lookup(*document.xref_index, number, document.file());
        if (entry.kind == XrefEntry::Kind::InObjectStream) keep = entry.stream_number;
        (*streams)->keep_only(keep);
      }
      fork.checked_stream_count = (*streams)->size();
    }
  }

  if (auto cache = document.object_cache->lock()) {
    if ((*cache)->size() > kWalkCacheEntries || (*cache)->total_cost() > kWalkCacheBytes)
      (*cache)->clear();
  }
  return result;
}

SharedObject load_object_cached_or_null(DocumentFork& fork, std::uint32_t number,
                                        std::uint16_t generation) {
  auto result = load_object_cached(fork, number, generation);
  if (!result) return null_object_on_error(std::move(result.error()));
  return std::move(*result);
}

}  // namespace pdfdrell::cos
