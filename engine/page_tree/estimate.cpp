#include "engine/page_tree/estimate.h"

#include <limits>

namespace pdfdrell::page_tree {
namespace {

constexpr std::uint64_t kValueCost = 56;
constexpr std::uint32_t kMaxDepth = 256;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::uint64_t add(std::uint64_t a, std::uint64_t b) noexcept { return b > kMax - a ? kMax : a + b; }

std::uint64_t dictionary_size(const cos::Dictionary& dict, std::uint32_t depth) {
  std::uint64_t total = kValueCost;
  for (const cos::DictionaryEntry& e : dict) {
    total = add(total, e.key().size());
    total = add(total, estimated_size(e.value, depth + 1));
    if (total == kMax) break;
  }
  return total;
}

}  // namespace

std::uint64_t estimated_size(const cos::Object& object, std::uint32_t depth) {
  if (depth > kMaxDepth) return kMax;
  switch (object.kind()) {
    case cos::ObjectKind::String:
      return add(kValueCost, object.string().bytes.size());
    case cos::ObjectKind::Name:
      return add(kValueCost, object.as_name()->size());
    case cos::ObjectKind::Array: {
      std::uint64_t total = kValueCost;
      for (const cos::Object& element : object.array()) {
        total = add(total, estimated_size(element, depth + 1));
        if (total == kMax) break;
      }
      return total;
    }
    case cos::ObjectKind::Dictionary:
      return dictionary_size(object.dictionary(), depth);
    case cos::ObjectKind::Stream:
      return dictionary_size(object.stream().dict, depth);
    default:
      return kValueCost;
  }
}

}  // namespace pdfdrell::page_tree
