#include "engine/cos/estimate.h"

#include <limits>

namespace pdfdrell::cos {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kValue = 56;
constexpr std::uint64_t kEntry = 96;
constexpr std::uint32_t kMaxDepth = 256;

std::uint64_t add(std::uint64_t a, std::uint64_t b) { return a > kMax - b ? kMax : a + b; }

std::uint64_t dictionary_entries(const Dictionary& d, const ByteVector* file_buffer,
                                 std::uint32_t depth) {
  std::uint64_t total = 0;
  for (const DictionaryEntry& e : d) {
    total = add(total, add(e.key().size(), kEntry));
    total = add(total, estimated_write_size(e.value, file_buffer, depth + 1));
    if (total == kMax) break;
  }
  return total;
}

}  // namespace

std::uint64_t estimated_write_size(const Object& object, const ByteVector* file_buffer,
                                   std::uint32_t depth) {
  if (depth > kMaxDepth) return kMax;
  switch (object.kind()) {
    case ObjectKind::String:
      return add(kValue, object.as_string()->bytes.size());
    case ObjectKind::Name:
      return add(kValue, object.as_name()->size());
    case ObjectKind::Array: {
      std::uint64_t total = kValue;
      for (const Object& item : *object.as_array()) {
        total = add(total, estimated_write_size(item, file_buffer, depth + 1));
        if (total == kMax) break;
      }
      return total;
    }
    case ObjectKind::Dictionary:
      return add(kValue, dictionary_entries(*object.as_dictionary(), file_buffer, depth));
    case ObjectKind::Stream: {
      const Stream& s = *object.as_stream();
      std::uint64_t total = kValue;
      if (s.data && s.data.get() != file_buffer && s.end >= s.start && s.end <= s.data->size())
        total = add(total, s.end - s.start);
      return add(total, dictionary_entries(s.dict, file_buffer, depth));
    }
    default:
      return kValue;
  }
}

}  // namespace pdfdrell::cos
