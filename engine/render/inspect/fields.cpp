#include "engine/render/inspect/fields.h"

#include <algorithm>
#include <unordered_map>

#include "engine/render/inspect/destination.h"
#include "engine/render/inspect/text.h"

namespace pdfdrell::render {
namespace {

constexpr int kMaxParentChain = 65;
constexpr std::size_t kMaxOrphanWalk = 64;

const std::unordered_map<ObjectId, std::uint64_t>& annotation_pages(InspectContext& context) {
  if (!context.annotation_pages) {
    std::unordered_map<ObjectId, std::uint64_t> map;
    for (std::size_t i = 0; i < context.pages.size(); ++i) {
      auto page = context.source.get_dictionary(context.pages[i]);
      if (!page) continue;
      const cos::Object* annots = resolved_entry(context.source, **page, "Annots");
      if (const cos::Array* array = annots ? annots->as_array() : nullptr) {
        for (const cos::Object& element : *array) {
          if (auto id = element.as_reference()) map.try_emplace(*id, i);
        }
      }
    }
    context.annotation_pages = std::move(map);
  }
  return *context.annotation_pages;
}

const std::unordered_map<ObjectId, ObjectId>& field_first_widgets(InspectContext& context) {
  if (!context.field_first_widgets) {
    std::unordered_map<ObjectId, ObjectId> map;
    for (const ObjectId& page_id : context.pages) {
      auto page = context.source.get_dictionary(page_id);
      if (!page) continue;
      const cos::Object* annots = resolved_entry(context.source, **page, "Annots");
      const cos::Array* array = annots ? annots->as_array() : nullptr;
      if (!array) continue;
      for (const cos::Object& element : *array) {
        auto id = element.as_reference();
        if (!id) continue;
        auto widget = context.source.get_dictionary(*id);
        if (!widget || read_name(context.source, **widget, "Subtype") != "Widget" || (*widget)->contains("T")) {
          continue;
        }
        const cos::Object* parent = (*widget)->find("Parent");
        if (auto parent_id = parent ? parent->as_reference() : std::nullopt) map.try_emplace(*parent_id, *id);
      }
    }
    context.field_first_widgets = std::move(map);
  }
  return *context.field_first_widgets;
}

// An action dictionary (with /S), or a dictionary or array holding one among
// its dereferenced values.
bool holds_action(const ObjectSource& source, const cos::Object& value) {
  const cos::Object& object = resolve_or_self(source, value);
  const auto is_action = [&](const cos::Object& o) {
    const cos::Dictionary* d = resolve_or_self(source, o).any_dictionary();
    return d && d->contains("S");
  };
  if (const cos::Dictionary* d = object.any_dictionary()) {
    if (d->contains("S")) return true;
    for (const cos::DictionaryEntry& entry : *d) {
      if (is_action(entry.value)) return true;
    }
    return false;
  }
  if (const cos::Array* array = object.as_array()) {
    return any_element_dictionary_matches(*array, source, [](const cos::Dictionary& d) { return d.contains("S"); });
  }
  return false;
}

std::string parent_chain_prefix(const InspectContext& context, const cos::Dictionary& kid) {
  std::vector<std::string> names;
  std::unordered_set<ObjectId> seen;
  const cos::Object* parent = kid.find("Parent");
  for (int steps = 0; parent && steps < kMaxParentChain; ++steps) {
    auto id = parent->as_reference();
    if (!id || !seen.insert(*id).second) break;
    auto dictionary = context.source.get_dictionary(*id);
    if (!dictionary) return std::string();
    if (auto t = read_text(context.source, **dictionary, "T")) names.push_back(std::move(*t));
    parent = (*dictionary)->find("Parent");
  }
  std::string prefix;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!prefix.empty()) prefix.push_back('.');
    prefix += *it;
  }
  return prefix;
}

std::optional<std::string> budgeted_value_text(const cos::Object& value, std::uint64_t& budget) {
  if (auto name = value.as_name()) return budgeted_lossy_text(*name, budget);
  if (const cos::PdfString* string = value.as_string()) return budgeted_string_text(string->bytes, budget);
  return std::nullopt;
}

std::optional<std::string> field_value(InspectContext& context, const cos::Dictionary& field,
                                       FieldSummaryKind kind) {
  const cos::Object* v = resolved_entry(context.source, field, "V");
  if (!v) return std::nullopt;
  std::uint64_t& budget = context.text_budget;
  if (v->is_name() || v->is_string()) return budgeted_value_text(*v, budget);
  if (const cos::Array* array = v->as_array()) {
    std::vector<std::string> kept;
    bool cut = false;
    for (const cos::Object& element : *array) {
      const cos::Object& item = resolve_or_self(context.source, element);
      if (!item.is_name() && !item.is_string()) continue;
      auto text = budgeted_value_text(item, budget);
      if (!text) {
        cut = true;
        continue;
      }
      if (!kept.empty()) {
        if (budget < 2) {
          budget = 0;
          cut = true;
          continue;
        }
        budget -= 2;
      }
      kept.push_back(std::move(*text));
    }
    std::string joined;
    for (const std::string& text : kept) {
      if (!joined.empty()) joined += ", ";
      joined += text;
    }
    if (cut) {
      charge(budget, 5);
      if (!joined.empty()) joined += ", ";
      joined += "\xE2\x80\xA6";
    }
    return joined;
  }
  if (v->is_dictionary() && kind == FieldSummaryKind::Signature) return std::string("signed");
  return std::nullopt;
}

// A field that cannot be named within the budget: left out, its actions noted.
void skip_field(InspectContext& context, const cos::Object& field) {
  if (subtree_has_action(context, field)) context.field_actions = true;
}

}  // namespace

FieldSummaryKind field_kind(const std::optional<std::string>& field_type, std::int64_t flags) {
  if (field_type == "Tx") return FieldSummaryKind::Text;
  if (field_type == "Btn") {
    if (flags & 0x10000) return FieldSummaryKind::PushButton;
    if (flags & 0x8000) return FieldSummaryKind::Radio;
    return FieldSummaryKind::CheckBox;
  }
  if (field_type == "Ch") return (flags & 0x20000) ? FieldSummaryKind::ComboBox : FieldSummaryKind::ListBox;
  if (field_type == "Sig") return FieldSummaryKind::Signature;
  return FieldSummaryKind::Other;
}

bool is_pure_widget(const InspectContext& context, const cos::Object& object) {
  const cos::Dictionary* d = dictionary_of(context, object);
  return d && !d->contains("T") && read_name(context.source, *d, "Subtype") == "Widget";
}

bool has_action(const InspectContext& context, const cos::Dictionary& dictionary) {
  for (std::string_view key : {"A", "AA"}) {
    if (const cos::Object* value = dictionary.find(key)) {
      if (holds_action(context.source, *value)) return true;
    }
  }
  return false;
}

bool subtree_has_action(const InspectContext& context, const cos::Object& object) {
  std::unordered_map<ObjectId, int> seen;
  auto walk = [&](auto& self, const cos::Object& node, int depth) -> bool {
    if (depth > kMaxFieldDepth) return false;
    if (auto id = node.as_reference()) {
      auto [it, inserted] = seen.try_emplace(*id, depth);
      if (!inserted) {
        if (it->second <= depth) return false;
        it->second = depth;
      }
    }
    const cos::Dictionary* d = dictionary_of(context, node);
    if (!d) return false;
    if (has_action(context, *d)) return true;
    const cos::Object* kids = resolved_entry(context.source, *d, "Kids");
    if (const cos::Array* array = kids ? kids->as_array() : nullptr) {
      for (const cos::Object& kid : *array) {
        if (self(self, kid, depth + 1)) return true;
      }
    }
    return false;
  };
  return walk(walk, object, 0);
}

bool any_has_action(const InspectContext& context, const std::vector<const cos::Object*>& objects) {
  return std::any_of(objects.begin(), objects.end(), [&](const cos::Object* o) {
    const cos::Dictionary* d = dictionary_of(context, *o);
    return d && has_action(context, *d);
  });
}

std::optional<ObjectId> first_widget_of_field(InspectContext& context, const cos::Object& field) {
  auto id = field.as_reference();
  if (!id) return std::nullopt;
  const auto& widgets = field_first_widgets(context);
  auto it = widgets.find(*id);
  if (it == widgets.end()) return std::nullopt;
  return it->second;
}

void collect_form_fields(InspectContext& context, const cos::Object& field_object,
                         const FieldInheritance* inheritance, std::vector<FieldSummary>& fields,
                         FieldWalkState& state, int depth) {
  if (depth > kMaxFieldDepth) return;
  const std::optional<ObjectId> field_id = field_object.as_reference();
  if (field_id && !state.walked.insert(*field_id).second) return;
  const ObjectSource& source = context.source;
  const cos::Dictionary* field = dictionary_of(context, field_object);
  if (!field) return;

  std::vector<const cos::Object*> kids;
  if (const cos::Object* k = resolved_entry(source, *field, "Kids")) {
    if (const cos::Array* array = k->as_array()) {
      for (const cos::Object& kid : *array) kids.push_back(&kid);
    }
  }

  const BudgetedText partial = read_budgeted_text(source, *field, "T", context.text_budget);
  if (std::holds_alternative<OverBudget>(partial)) return skip_field(context, field_object);
  const std::string prefix = inheritance ? inheritance->prefix : std::string();
  std::string full_name;
  if (const std::string* p = std::get_if<std::string>(&partial)) {
    full_name = prefix.empty() ? *p : prefix + "." + *p;
  } else {
    full_name = prefix;
  }
  if (context.text_budget < full_name.size()) {
    context.text_budget = 0;
    return skip_field(context, field_object);
  }
  context.text_budget -= full_name.size();

  std::optional<std::string> field_type = read_name(source, *field, "FT");
  if (!field_type && inheritance) field_type = inheritance->field_type;
  std::optional<std::int64_t> flags;
  if (const cos::Object* ff = field->find("Ff")) flags = ff->as_integer();
  if (!flags && inheritance) flags = inheritance->flags;

  std::vector<const cos::Object*> titled, untitled;
  for (const cos::Object* kid : kids) {
    const cos::Dictionary* d = dictionary_of(context, *kid);
    (d && d->contains("T") ? titled : untitled).push_back(kid);
  }
  std::erase_if(titled, [&](const cos::Object* kid) {
    auto id = kid->as_reference();
    if (!id) return false;
    if (field_id && *id == *field_id) return true;
    if (std::find(state.ancestors.begin(), state.ancestors.end(), *id) != state.ancestors.end()) return true;
    if (state.listed.contains(*id)) {
      const cos::Dictionary* d = dictionary_of(context, *kid);
      const cos::Object* parent = d ? d->find("Parent") : nullptr;
      const bool names_field = field_id && parent && parent->as_reference() == field_id;
      return !names_field;
    }
    return false;
  });

  std::vector<const cos::Object*> kid_list = kids;
  if (!titled.empty()) {
    if (field_id) state.ancestors.push_back(*field_id);
    for (const cos::Object* kid : titled) {
      FieldInheritance passed{field_type, std::string(), flags};
      const cos::Dictionary* d = dictionary_of(context, *kid);
      const cos::Object* parent = d ? d->find("Parent") : nullptr;
      if (parent && parent->is_reference()) {
        if (field_id && parent->as_reference() == field_id) {
          passed.prefix = full_name;
        } else {
          passed.prefix = parent_chain_prefix(context, *d);
        }
      } else {
        passed.prefix = field_id ? std::string() : full_name;
      }
      collect_form_fields(context, *kid, &passed, fields, state, depth + 1);
    }
    if (field_id) state.ancestors.pop_back();
    std::erase_if(kid_list, [&](const cos::Object* kid) { return !is_pure_widget(context, *kid); });
    if (kid_list.empty()) return;
  }

  FieldSummary summary;
  summary.name = std::move(full_name);
  summary.kind = field_kind(field_type, flags.value_or(0));
  summary.value = field_value(context, *field, summary.kind);

  const cos::Dictionary* widget = nullptr;
  bool consulted_first_widgets = false;
  std::optional<ObjectId> named_widget;
  for (const cos::Object* kid : untitled) {
    const cos::Dictionary* d = dictionary_of(context, *kid);
    if (d && read_name(source, *d, "Subtype") == "Widget") {
      widget = d;
      break;
    }
  }
  if (!widget) {
    if (field->contains("Rect")) {
      widget = field;
    } else if (!untitled.empty()) {
      widget = dictionary_of(context, *untitled.front());
    } else {
      consulted_first_widgets = true;
      named_widget = first_widget_of_field(context, field_object);
      if (named_widget) {
        if (auto d = source.get_dictionary(*named_widget)) widget = *d;
      }
    }
  }

  if (widget) {
    if (const cos::Object* p = widget->find("P")) summary.page = destination_page_index(context, *p);
  }
  if (!summary.page) {
    const auto& pages = annotation_pages(context);
    std::optional<std::uint64_t> lowest;
    const auto consider = [&](const cos::Object& o) {
      if (auto id = o.as_reference()) {
        if (auto it = pages.find(*id); it != pages.end() && (!lowest || it->second < *lowest)) lowest = it->second;
      }
    };
    consider(field_object);
    for (const cos::Object* kid : kid_list) consider(*kid);
    summary.page = lowest;
    if (!summary.page && consulted_first_widgets && named_widget) {
      if (auto it = pages.find(*named_widget); it != pages.end()) summary.page = it->second;
    }
  }

  summary.has_actions = has_action(context, *field) || (widget && has_action(context, *widget)) ||
                        any_has_action(context, kid_list);
  if (widget) {
    if (const cos::Object* rect = widget->find("Rect")) summary.rect = rect_of(resolve_or_self(source, *rect));
  }
  summary.tooltip = text_of(read_budgeted_text(source, *field, "TU", context.text_budget));
  fields.push_back(std::move(summary));
}

std::optional<ObjectId> orphan_field_root(const InspectContext& context, ObjectId widget,
                                          const std::unordered_set<ObjectId>& walked) {
  std::unordered_set<ObjectId> walk{widget};
  ObjectId current = widget;
  while (true) {
    auto node = context.source.get_object(current);
    const cos::Dictionary* d = node ? dictionary_of(context, **node) : nullptr;
    if (!d) return std::nullopt;
    const cos::Object* parent = d->find("Parent");
    auto parent_id = parent ? parent->as_reference() : std::nullopt;
    if (!parent_id || !dictionary_of(context, *parent)) break;
    current = *parent_id;
    if (!walk.insert(current).second || walk.size() > kMaxOrphanWalk) return std::nullopt;
    if (walked.contains(current)) return std::nullopt;
  }
  if (walked.contains(current)) return std::nullopt;
  return current;
}

void read_form_fields(InspectContext& context, const cos::Dictionary& catalog,
                      std::vector<FieldSummary>& fields, bool& has_javascript) {
  const ObjectSource& source = context.source;
  FieldWalkState state;
  const cos::Object* acroform = resolved_entry(source, catalog, "AcroForm");
  const cos::Dictionary* form = acroform ? acroform->any_dictionary() : nullptr;
  const cos::Object* list = form ? resolved_entry(source, *form, "Fields") : nullptr;
  if (const cos::Array* array = list ? list->as_array() : nullptr) {
    for (const cos::Object& element : *array) {
      if (auto id = element.as_reference()) state.listed.insert(*id);
    }
    for (const cos::Object& element : *array) collect_form_fields(context, element, nullptr, fields, state, 0);
  }
  for (const ObjectId& page_id : context.pages) {
    auto page = source.get_dictionary(page_id);
    if (!page) continue;
    const cos::Object* annots = resolved_entry(source, **page, "Annots");
    const cos::Array* array = annots ? annots->as_array() : nullptr;
    if (!array) continue;
    for (const cos::Object& element : *array) {
      auto id = element.as_reference();
      if (!id) continue;
      const cos::Dictionary* widget = dictionary_of(context, element);
      if (!widget || read_name(source, *widget, "Subtype") != "Widget") continue;
      if (!widget->contains("FT") && !widget->contains("T") && !widget->contains("Parent")) continue;
      if (auto root = orphan_field_root(context, *id, state.walked)) {
        collect_form_fields(context, cos::Object(*root), nullptr, fields, state, 0);
      }
    }
  }
  if (context.field_actions ||
      std::any_of(fields.begin(), fields.end(), [](const FieldSummary& f) { return f.has_actions; })) {
    has_javascript = true;
  }
}

}  // namespace pdfdrell::render
