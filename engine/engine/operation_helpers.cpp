#include "engine/engine/operation_helpers.h"

namespace pdfdrell::engine {

bool changes_form_state(const EditOp& op) {
  switch (op.kind()) {
    case EditOpKind::FillField:
    case EditOpKind::ClearForm:
    case EditOpKind::SetFieldScript:
    case EditOpKind::ApplyScriptChanges:
    case EditOpKind::SetCalculationOrder:
      return true;
    case EditOpKind::Batch:
      for (const EditOp& inner : op.as<ops::Batch>()->ops) {
        if (changes_form_state(inner)) return true;
      }
      return false;
    default:
      return false;
  }
}

bool is_openable_link_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

std::vector<std::string> xfa_removed_notices(std::span<const std::string> notes) {
  std::vector<std::string> out;
  out.reserve(notes.size());
  for (const std::string& n : notes) out.push_back(std::string(kXfaRemovedPrefix) + n);
  return out;
}

void keep_xfa_removed_notices(std::vector<std::string>& notices) {
  std::erase_if(notices, [](const std::string& n) { return !n.starts_with(kXfaRemovedPrefix); });
}

std::string hex_lower(ByteSpan bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 0xf]);
  }
  return text;
}

std::vector<cos::ObjectId> object_ids_of_numbers(const cos::Document& document,
                                                 std::span<const std::uint32_t> numbers) {
  std::vector<cos::ObjectId> ids;
  ids.reserve(numbers.size());
  for (std::uint32_t n : numbers) ids.push_back({n, document.generation_of(n)});
  return ids;
}

std::vector<LayerEntry> layers_for_print(
    std::span<const LayerEntry> layers,
    const std::unordered_map<cos::ObjectId, bool, ObjectIdHash>& print_states) {
  std::vector<LayerEntry> out;
  out.reserve(layers.size());
  for (const LayerEntry& layer : layers) {
    LayerEntry copy = layer;
    if (auto it = print_states.find(layer.id); it != print_states.end()) copy.shown = it->second;
    out.push_back(std::move(copy));
  }
  return out;
}

const FormFieldRecord* find_field_by_name(const std::vector<FormFieldRecord>& fields,
                                          std::string_view name, std::optional<cos::ObjectId> id) {
  for (const FormFieldRecord& f : fields) {
    if (f.full_name == name && (!id || f.id == *id)) return &f;
  }
  return nullptr;
}

}  // namespace pdfdrell::engine
