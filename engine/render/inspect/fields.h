// The form fields of a document for the structure report: the field tree of
// /AcroForm /Fields, and trees reached only from widget annotations, each
// field summarised at most once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/cos/object.h"
#include "engine/render/inspect/context.h"
#include "engine/render/inspect/readers.h"

namespace pdfdrell::render {

enum class FieldSummaryKind : std::uint8_t {
  Text,
  CheckBox,
  Radio,
  PushButton,
  ComboBox,
  ListBox,
  Signature,
  Other,
};

struct FieldSummary {
  std::optional<std::uint64_t> page;
  std::string name;
  std::optional<std::string> value;
  std::optional<std::string> tooltip;
  std::optional<Rect> rect;
  bool has_actions = false;
  FieldSummaryKind kind = FieldSummaryKind::Other;
  friend bool operator==(const FieldSummary&, const FieldSummary&) = default;
};

// What a field hands to its kids.
struct FieldInheritance {
  std::optional<std::string> field_type;
  std::string prefix;
  std::optional<std::int64_t> flags;
};

struct FieldWalkState {
  std::vector<ObjectId> ancestors;
  std::unordered_set<ObjectId> walked;
  std::unordered_set<ObjectId> listed;  // references in /AcroForm /Fields
};

// Fields nest at depths 0 to 32.
inline constexpr int kMaxFieldDepth = 32;

void collect_form_fields(InspectContext& context, const cos::Object& field,
                         const FieldInheritance* inheritance, std::vector<FieldSummary>& fields,
                         FieldWalkState& state, int depth);

FieldSummaryKind field_kind(const std::optional<std::string>& field_type, std::int64_t flags);
bool is_pure_widget(const InspectContext& context, const cos::Object& object);
bool has_action(const InspectContext& context, const cos::Dictionary& dictionary);
bool subtree_has_action(const InspectContext& context, const cos::Object& object);
bool any_has_action(const InspectContext& context, const std::vector<const cos::Object*>& objects);
std::optional<ObjectId> first_widget_of_field(InspectContext& context, const cos::Object& field);

// The field step of the report: the /AcroForm /Fields trees, then the roots
// of widgets on pages that those trees did not reach. Sets `has_javascript`
// when a field carries an action.
void read_form_fields(InspectContext& context, const cos::Dictionary& catalog,
                      std::vector<FieldSummary>& fields, bool& has_javascript);

// The root of a widget's field tree when no walk has reached it.
std::optional<ObjectId> orphan_field_root(const InspectContext& context, ObjectId widget,
                                          const std::unordered_set<ObjectId>& walked);

}  // namespace pdfdrell::render
