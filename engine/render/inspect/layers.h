// Optional content (layers) and the kind of XFA form, for the structure report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cos/object.h"
#include "engine/render/inspect/context.h"

namespace pdfdrell::render {

struct LayerRecord {
  std::string name;
  ObjectId id;
  bool visible = true;
  bool initial = true;
  friend bool operator==(const LayerRecord&, const LayerRecord&) = default;
};

struct LayerOrderEntry {
  std::optional<std::string> label;  // absent for an entry that stands for a layer
  std::uint64_t layer = 0;
  std::uint64_t depth = 0;
  friend bool operator==(const LayerOrderEntry&, const LayerOrderEntry&) = default;
};

struct LayerSection {
  std::vector<LayerRecord> layers;
  std::vector<std::vector<ObjectId>> radio_groups;
  std::vector<LayerOrderEntry> layer_order;
};

// Reads the catalog's /OCProperties; layer names are charged to the context's budget.
void read_layers(InspectContext& context, const cos::Dictionary& catalog, LayerSection& section);

// A label of the /Order tree: the decoded string cut after 256 characters.
std::string layer_label_text(std::string_view bytes);

enum class XfaLayout : std::uint8_t { None, Static, Dynamic };

// Whether an XFA form is laid out when opened (dynamic) or has ordinary
// pages (static); None without /AcroForm /XFA. `has_fields` tells whether
// the report found AcroForm fields.
XfaLayout read_xfa_layout(const InspectContext& context, const cos::Dictionary& catalog, bool has_fields);

// The text content of the element reached by `names`, each sought among the
// top-level elements of the previous one's content. A small scanner of
// XML-like text: entities and attributes are not interpreted.
std::optional<std::string> xml_path_text(std::string_view text, const std::vector<std::string_view>& names);

// XFA packet bytes as UTF-8 text, by their byte-order mark or first bytes.
std::string xfa_text(std::string_view bytes);

}  // namespace pdfdrell::render
