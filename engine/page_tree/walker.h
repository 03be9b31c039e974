// The pages of a document in order, each with the attributes the page tree
// lets it inherit (Resources, MediaBox, CropBox, Rotate) copied into its own
// dictionary.
//
// The walk is bounded against hostile trees: a node reachable twice (a loop,
// or a page listed twice) is given once, at most one million nodes are
// loaded, and inherited values are copied into pages only while their total
// estimated size stays within 1 GiB. A limit ends the walk quietly; the pages
// given before it are the result.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "engine/cos/document.h"
#include "engine/cos/object.h"
#include "engine/cos/object_id.h"

namespace pdfdrell::page_tree {

// One page: a copy of its dictionary, with the inherited attributes it lacked
// appended after its own keys, and the identity of the page object.
struct InheritedPage {
  cos::Dictionary dict;
  cos::ObjectId id;
};

// Beyond this many nodes the walk stops.
inline constexpr std::size_t kMaxTreeNodes = 1000000;
// What copying inherited values into pages may cost in all, by estimate.
inline constexpr std::uint64_t kInheritedCopyBudget = 1073741824;

// One walk over a document's page tree, depth first, Kids in array order.
// It borrows the document, which must outlive it.
class PageTreeWalker {
 public:
  // `copy_budget` is what copying inherited values into pages may cost in
  // all; callers other than tests keep the default.
  explicit PageTreeWalker(const cos::Document& document,
                          std::uint64_t copy_budget = kInheritedCopyBudget);

  // The next page, or nothing when the walk is over (also for every call
  // after it ended on a limit).
  std::optional<InheritedPage> next();

 private:
  // A value inherited from the nearest node on the path that holds it. The
  // value is looked up again by key in `holder` when it is copied.
  struct InheritedValue {
    cos::SharedObject holder;
    std::uint64_t estimate = 0;
  };
  // Resources, MediaBox, CropBox, Rotate.
  using Inherited = std::array<std::optional<InheritedValue>, 4>;

  struct WalkFrame {
    // A page-tree node whose Kids array is read, or an Array of kids.
    cos::SharedObject node;
    std::size_t next = 0;
    Inherited inherited;
  };

  const cos::Object* kid_of(const WalkFrame& frame) const;
  std::optional<InheritedPage> make_page(const cos::Dictionary& dict, cos::ObjectId id,
                                         const Inherited& inherited);
  void stop();

  std::vector<WalkFrame> stack_;
  const cos::Document* document_;
  std::unordered_set<cos::ObjectId> visited_;  // keyed: see object_id.h
  std::uint64_t copy_budget_ = kInheritedCopyBudget;
};

// Every page of the document in order; empty when the trailer's Root or the
// catalog's Pages is missing or not an indirect reference. Never fails.
std::vector<InheritedPage> walk_page_tree(const cos::Document& document);

}  // namespace pdfdrell::page_tree
