#include "engine/page_tree/walker.h"

#include <string_view>
#include <utility>

#include "engine/cos/document/objects.h"
#include "engine/cos/names.h"
#include "engine/page_tree/estimate.h"

namespace pdfdrell::page_tree {
namespace {

// The inheritable attributes, in the order they are appended to a page.
constexpr std::string_view kInheritable[4] = {cos::names::Resources, cos::names::MediaBox,
                                              cos::names::CropBox, cos::names::Rotate};

cos::SharedObject load_or_null(const cos::Document& document, cos::ObjectId id) {
  return cos::load_object_or_null(document, id.number, id.generation);
}

}  // namespace

PageTreeWalker::PageTreeWalker(const cos::Document& document, std::uint64_t copy_budget)
    : document_(&document), copy_budget_(copy_budget) {
  const cos::Object* root = document.trailer.find(cos::names::Root);
  std::optional<cos::ObjectId> root_id = root ? root->as_reference() : std::nullopt;
  if (!root_id) return;
  cos::SharedObject catalog = load_or_null(document, *root_id);
  const cos::Dictionary* catalog_dict = catalog->any_dictionary();
  if (!catalog_dict) return;
  // A direct Pages dictionary is refused like a missing one: pages are
  // identified by their object numbers, which a direct node lacks.
  const cos::Object* pages = catalog_dict->find(cos::names::Pages);
  if (!pages || !pages->is_reference()) return;
  stack_.push_back(WalkFrame{cos::make_shared_object(cos::Array{*pages}), 0, {}});
}

const cos::Object* PageTreeWalker::kid_of(const WalkFrame& frame) const {
  const cos::Array* kids = frame.node->as_array();
  if (!kids) {
    const cos::Dictionary* dict = frame.node->any_dictionary();
    kids = dict ? dict->find_array(cos::names::Kids) : nullptr;
  }
  if (!kids || frame.next >= kids->size()) return nullptr;
  return &(*kids)[frame.next];
}

void PageTreeWalker::stop() {
  stack_.clear();
  stack_.shrink_to_fit();
}

std::optional<InheritedPage> PageTreeWalker::next() {
  while (!stack_.empty()) {
    WalkFrame& top = stack_.back();
    const cos::Object* kid = kid_of(top);
    if (!kid) {
      stack_.pop_back();
      continue;
    }
    ++top.next;
    std::optional<cos::ObjectId> id = kid->as_reference();
    if (!id) continue;
    if (visited_.size() >= kMaxTreeNodes) {
      stop();
      return std::nullopt;
    }
    // A node met before is passed over: this ends loops through Kids and
    // gives a page listed twice only once.
    if (!visited_.insert(*id).second) continue;

    cos::SharedObject node = load_or_null(*document_, *id);
    const cos::Dictionary* dict = node->any_dictionary();
    if (!dict) continue;

    Inherited inherited = top.inherited;
    for (std::size_t i = 0; i < inherited.size(); ++i) {
      if (const cos::Object* value = dict->find(kInheritable[i])) {
        inherited[i] = InheritedValue{node, estimated_size(*value)};
      }
    }

    const cos::Object* type = dict->find(cos::names::Type);
    const cos::Object* kids = dict->find(cos::names::Kids);
    const bool is_page = (type && type->is_name(cos::names::Page)) ||
                         (!kids && !(type && type->is_name(cos::names::Pages)));
    if (is_page) return make_page(*dict, *id, inherited);

    if (!kids) continue;
    if (kids->is_array()) {
      stack_.push_back(WalkFrame{std::move(node), 0, std::move(inherited)});
    } else if (std::optional<cos::ObjectId> kids_id = kids->as_reference()) {
      cos::SharedObject loaded = load_or_null(*document_, *kids_id);
      stack_.push_back(WalkFrame{std::move(loaded), 0, std::move(inherited)});
    }
  }
  return std::nullopt;
}

std::optional<InheritedPage> PageTreeWalker::make_page(const cos::Dictionary& dict,
                                                       cos::ObjectId id,
                                                       const Inherited& inherited) {
  InheritedPage page{dict.clone(), id};
  for (std::size_t i = 0; i < inherited.size(); ++i) {
    const std::string_view key = kInheritable[i];
    if (!inherited[i] || page.dict.contains(key)) continue;
    const cos::Object* value = inherited[i]->holder->any_dictionary()->find(key);
    if (!value) continue;
    if (copy_budget_ < inherited[i]->estimate) {
      stop();
      return std::nullopt;
    }
    copy_budget_ -= inherited[i]->estimate;
    page.dict.set(key, value->clone());
  }
  return page;
}

std::vector<InheritedPage> walk_page_tree(const cos::Document& document) {
  std::vector<InheritedPage> pages;
  PageTreeWalker walker(document);
  while (std::optional<InheritedPage> page = walker.next()) pages.push_back(std::move(*page));
  return pages;
}

}  // namespace pdfdrell::page_tree
