#include "engine/cos/document/object_stream.h"

#include <algorithm>
#include <limits>

#include "engine/cos/decode_parms.h"
#include "engine/cos/document.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/document/xref.h"
#include "engine/cos/names.h"
#include "engine/cos/parser.h"
#include "engine/cos/stream_decode.h"

namespace pdfdrell::cos {
namespace {

constexpr std::uint64_t kSlotCost = 24;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                          : a + b;
}

// The stream object of S: loaded by number, or found by searching the file
// when its listed copy is unusable.
Expected<SharedObject, CosError> stream_object(const Document& d, std::uint32_t number) {
  auto loaded = load_object_checked(d, number);
  if (loaded && (*loaded)->is_stream()) return std::move(*loaded);
  const bool listed_free =
      xref_lookup(*d.xref_index, number, d.file()).kind == XrefEntry::Kind::Free;
  if (d.find_entry(number) || listed_free) return make_unexpected(CosError::missing_object(number));
  auto found = find_object_by_search(d, number);
  if (!found) return make_unexpected(CosError::missing_object(number));
  Object object = decrypt_loaded_object(d, std::move(found->object), number, found->generation);
  if (!object.is_stream()) return make_unexpected(CosError::missing_object(number));
  return make_shared_object(std::move(object));
}

// The (number, offset) table at the start of the decoded data.
std::vector<ObjectStreamEntry> read_table(ByteSpan data, std::size_t rows, std::int64_t first) {
  std::vector<ObjectStreamEntry> entries;
  // Every row takes at least four bytes ("1 0 "); a hostile /N reserves no more.
  entries.reserve(std::min<std::size_t>(rows, data.size() / 4));
  Lexer lexer(data);
  for (std::size_t row = 0; row < rows; ++row) {
    lexer.reset_object_count();
    auto number = parse_object(lexer, 0);
    if (!number || !number->is_integer()) break;
    lexer.reset_object_count();
    auto offset = parse_object(lexer, 0);
    if (!offset || !offset->is_integer()) break;
    const std::int64_t n = *number->as_integer();
    const std::int64_t o = *offset->as_integer();
    ObjectStreamEntry entry;
    if (n >= 0 && n <= std::numeric_limits<std::uint32_t>::max() && o >= 0) {
      const std::uint64_t at = saturating_add(static_cast<std::uint64_t>(o),
                                              static_cast<std::uint64_t>(first));
      if (at < data.size()) entry = {true, static_cast<std::uint32_t>(n), at};
    }
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace

std::uint64_t ObjectStream::cost() const noexcept {
  const std::uint64_t slots_cost =
      slots > std::numeric_limits<std::uint64_t>::max() / kSlotCost
          ? std::numeric_limits<std::uint64_t>::max()
          : kSlotCost * slots;
  return saturating_add(slots_cost, data ? data->size() : 0);
}

SharedObjectStream StreamCache::find(std::uint32_t number) const {
  auto it = streams_.find(number);
  return it == streams_.end() ? nullptr : it->second;
}

void StreamCache::insert(std::uint32_t number, SharedObjectStream stream) {
  streams_.insert_or_assign(number, std::move(stream));
}

std::uint64_t StreamCache::total_cost() const noexcept {
  std::uint64_t total = 0;
  for (const auto& [number, stream] : streams_) total = saturating_add(total, stream->cost());
  return total;
}

void StreamCache::keep_only(std::optional<std::uint32_t> keep) {
  SharedObjectStream kept;
  if (keep) kept = find(*keep);
  streams_.clear();
  if (kept) streams_.emplace(*keep, std::move(kept));
}

Expected<void, CosError> trim_stream_cache(const Document& d, std::uint32_t number) {
  std::uint64_t total = 0;
  std::size_t count = 0;
  {
    auto cache = d.stream_cache->lock();
    if (!cache) return make_unexpected(CosError::lock_poisoned());
    total = (*cache)->total_cost();
    count = (*cache)->size();
  }
  if (total <= kStreamCacheBytes && count <= kStreamCacheStreams) return {};
  auto cache = d.stream_cache->lock();
  if (!cache) return make_unexpected(CosError::lock_poisoned());
  (*cache)->keep_only(number);
  return {};
}

Expected<SharedObjectStream, CosError> load_object_stream(const Document& d,
                                                          std::uint32_t number) {
  const bool cacheable = d.find_entry(number) == nullptr;
  if (cacheable) {
    auto cache = d.stream_cache->lock();
    if (!cache) return make_unexpected(CosError::lock_poisoned());
    if (SharedObjectStream hit = (*cache)->find(number);
        hit && cached_entry_valid(hit->dependencies, d.objects)) {
      note_object_read(number, hit->dependencies);
      return hit;
    }
  }

  ReadScope scope;
  const std::uint64_t edited_before = edited_read_count();

  auto object = stream_object(d, number);
  if (!object) return make_unexpected(std::move(object.error()));
  const Stream& stream = (*object)->stream();

  const std::int64_t rows =
      std::clamp<std::int64_t>(stream.dict.find_integer(names::N).value_or(0), 0,
                               kMaxObjectStreamRows);
  const std::int64_t first = std::max<std::int64_t>(stream.dict.find_integer(names::First).value_or(0), 0);

  Expected<ByteVector, CosError> decoded = [&] {
    GuardedOperation guarded;
    if (take_reference_unit()) return decode_stream_data(*resolve_decode_parms(d, stream), d.decode_limit);
    return decode_stream_data(stream, d.decode_limit);
  }();
  if (!decoded) return make_unexpected(std::move(decoded.error()));

  auto result = std::make_shared<ObjectStream>();
  result->data = std::make_shared<const ByteVector>(std::move(*decoded));
  result->slots = static_cast<std::size_t>(rows);
  result->entries = read_table(ByteSpan(*result->data), result->slots, first);
  result->dependencies = scope.dependencies();

  SharedObjectStream shared = std::move(result);
  if (!cacheable || edited_read_count() != edited_before) return shared;
  {
    auto cache = d.stream_cache->lock();
    if (!cache) return make_unexpected(CosError::lock_poisoned());
    (*cache)->insert(number, shared);
  }
  if (auto trimmed = trim_stream_cache(d, number); !trimmed)
    return make_unexpected(std::move(trimmed.error()));
  return shared;
}

}  // namespace pdfdrell::cos
