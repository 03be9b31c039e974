#include "engine/cos/document_snapshot.h"

#include <algorithm>

namespace pdfdrell::cos {
namespace {

bool same_entry(const ObjectEntry& a, const ObjectEntry& b) {
  return a.kind == b.kind && a.generation == b.generation &&
         a.header_generation == b.header_generation && a.object == b.object;
}

}  // namespace

DocumentSnapshot DocumentSnapshot::take(const Document& document) {
  DocumentSnapshot s;
  s.token_ = document.state_token;
  s.trailer_ = document.trailer.clone();
  s.objects_ = document.objects;
  return s;
}

bool DocumentSnapshot::matches(const Document& document) const {
  // Comparing owners needs no lock and stays right after the token died: the
  // weak reference keeps its control block, so no new token can share it.
  const bool same_token =
      !token_.owner_before(document.state_token) && !document.state_token.owner_before(token_) &&
      !token_.expired();
  if (!same_token || !trailer_.equals(document.trailer)) return false;
  if (objects_.size() != document.objects.size()) return false;
  return std::equal(objects_.begin(), objects_.end(), document.objects.begin(),
                    [](const auto& a, const auto& b) {
                      return a.first == b.first && same_entry(a.second, b.second);
                    });
}

}  // namespace pdfdrell::cos
