#include "engine/engine/field_serials.h"

#include <algorithm>
#include <limits>

namespace pdfdrell::engine {

void FieldSerials::refresh(std::span<const cos::ObjectId> fields) {
  std::vector<std::uint64_t> next;
  next.reserve(fields.size());
  for (const cos::ObjectId& id : fields) next.push_back(field_key(id));
  if (next == keys) return;

  std::vector<std::uint64_t> distinct = next;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  keys = std::move(next);

  std::erase_if(serials, [&](const auto& entry) {
    return !std::binary_search(distinct.begin(), distinct.end(), entry.first);
  });
  for (std::uint64_t key : distinct) {
    if (serials.contains(key)) continue;
    if (last_serial != std::numeric_limits<std::uint64_t>::max()) ++last_serial;
    serials.emplace(key, last_serial);
  }
}

}  // namespace pdfdrell::engine
