#include "engine/cos/writer/absorb.h"

#include <algorithm>
#include <iterator>

#include "engine/cos/document.h"
#include "engine/cos/document/cache.h"
#include "engine/cos/document/xref.h"

namespace pdfdrell::cos {
namespace {

bool sorted_contains(std::span<const std::uint32_t> list, std::uint32_t n) {
  return std::binary_search(list.begin(), list.end(), n);
}

std::uint16_t next_generation(std::uint16_t g) { return g == 65535 ? g : static_cast<std::uint16_t>(g + 1); }

}  // namespace

std::vector<std::uint32_t> changed_stream_members(std::span<const std::uint32_t> current_numbers,
                                                  std::span<const std::uint32_t> changed,
                                                  std::span<const std::uint32_t> removed,
                                                  const Document& base) {
  std::vector<std::uint32_t> members;
  if (!base.xref_index) return members;
  for (std::uint32_t n : current_numbers) {
    if (sorted_contains(changed, n)) continue;
    const XrefEntry e = xref_lookup(*base.xref_index, n, base.file());
    if (!e.is_in_object_stream()) continue;
    if (sorted_contains(removed, e.stream_number) || sorted_contains(changed, e.stream_number)) {
      members.push_back(n);
    }
  }
  return members;
}

Expected<void, CosError> absorb_changes(Document& base, const Document& current) {
  const std::vector<std::uint32_t> a = base.object_numbers();
  const std::vector<std::uint32_t> b = current.object_numbers();

  std::vector<std::uint32_t> removed;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(removed));

  std::vector<std::uint32_t> changed;
  {
    // Fresh caches on both sides keep a comparison of every object within the
    // walk bounds, whatever the documents' size.
    DocumentFork base_fork = base.fork();
    DocumentFork current_fork = current.fork();
    for (std::uint32_t n : b) {
      const std::uint16_t g = current.generation_of(n);
      if (!sorted_contains(a, n) || g != base.generation_of(n)) {
        changed.push_back(n);
        continue;
      }
      if (base.actual_generation(n, g) != current.actual_generation(n, g)) {
        changed.push_back(n);
        continue;
      }
      auto old_object = load_object_cached(base_fork, n, g);
      if (!old_object) return make_unexpected(old_object.error());
      auto new_object = load_object_cached(current_fork, n, g);
      if (!new_object) return make_unexpected(new_object.error());
      if (!(**old_object).equals(**new_object)) changed.push_back(n);
    }
  }

  const std::vector<std::uint32_t> members = changed_stream_members(b, changed, removed, base);
  changed.insert(changed.end(), members.begin(), members.end());

  for (std::uint32_t n : removed) {
    base.store_entry(n, ObjectEntry::deleted(next_generation(base.generation_of(n))));
  }

  DocumentFork current_fork = current.fork();
  for (std::uint32_t n : changed) {
    const std::uint16_t g = current.generation_of(n);
    auto loaded = load_object_cached(current_fork, n, g);
    if (!loaded) return make_unexpected(loaded.error());
    Object copy = detach_stream_data(base.file_bytes.get(), (**loaded).clone());
    if (auto h = current.actual_generation(n, g)) {
      base.store_entry(n, ObjectEntry::mismatched(g, *h, make_shared_object(std::move(copy))));
      if (base.next_number_hint <= n) {
        base.next_number_hint = n == 4294967295u ? n : n + 1;
      }
    } else {
      base.set_object(n, g, std::move(copy));
    }
  }
  base.trailer = current.trailer.clone();
  return {};
}

}  // namespace pdfdrell::cos
