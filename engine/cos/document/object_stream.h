// Object streams: a stream whose decoded data starts with a table of
// (object number, offset) pairs and holds the objects themselves from /First
// on. A stream is decoded and its table parsed once while it stays cached;
// members are parsed straight from the shared decoded bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/base/keyed_hash.h"
#include "engine/cos/document/state.h"
#include "engine/cos/error.h"

namespace pdfdrell::cos {

class Document;

struct ObjectStreamEntry {
  bool valid = false;
  std::uint32_t number = 0;
  std::uint64_t offset = 0;  // in `data`, /First already added
};

struct ObjectStream {
  std::vector<ObjectStreamEntry> entries;
  std::shared_ptr<const ByteVector> data;
  DependencyList dependencies;
  // Table slots set aside (/N after its clamp); part of the cost.
  std::size_t slots = 0;

  std::uint64_t cost() const noexcept;
};

using SharedObjectStream = std::shared_ptr<const ObjectStream>;

// /N is clamped to this many rows.
inline constexpr std::int64_t kMaxObjectStreamRows = 1000000;
inline constexpr std::size_t kStreamCacheStreams = 256;
inline constexpr std::uint64_t kStreamCacheBytes = 32u << 20;

class StreamCache {
 public:
  SharedObjectStream find(std::uint32_t number) const;
  void insert(std::uint32_t number, SharedObjectStream stream);
  std::size_t size() const noexcept { return streams_.size(); }
  std::uint64_t total_cost() const noexcept;
  // Drops every stream but `keep`'s (all when `keep` is not cached).
  void keep_only(std::optional<std::uint32_t> keep);

 private:
  KeyedMap<std::uint32_t, SharedObjectStream> streams_;
};

// Loads, decodes and indexes object stream `number`, through the document's
// stream cache.
Expected<SharedObjectStream, CosError> load_object_stream(const Document& document,
                                                          std::uint32_t number);

// After `number` was stored: over 256 streams or 32 MiB, everything else goes.
Expected<void, CosError> trim_stream_cache(const Document& document, std::uint32_t number);

}  // namespace pdfdrell::cos
