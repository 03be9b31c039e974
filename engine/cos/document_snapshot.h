// What a component keeps to tell later whether a document is still the same
// document in the same state: results computed from a document (the editor's
// model of a paragraph, cached analyses) stay valid while the snapshot
// matches.
#pragma once

#include <memory>

#include "engine/cos/document.h"
#include "engine/cos/object.h"

namespace pdfdrell::cos {

class DocumentSnapshot {
 public:
  static DocumentSnapshot take(const Document& document);

  // The same state token (copies and forks share it; a change of security
  // replaces it), an equal trailer, and an object table holding the very
  // same stored objects: an object replaced even by an equal value fails.
  bool matches(const Document& document) const;

 private:
  // Weak, so a snapshot never keeps a dropped document's token alive.
  std::weak_ptr<const StateToken> token_;
  Dictionary trailer_;
  ObjectTable objects_;
};

}  // namespace pdfdrell::cos
