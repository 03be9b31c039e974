#include "engine/render/inspect/layers.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/utf8.h"
#include "engine/render/inspect/readers.h"
#include "engine/render/inspect/text.h"

namespace pdfdrell::render {
namespace {

constexpr std::size_t kMaxViewStateEntries = 256;
constexpr std::size_t kMaxViewStateGroups = 4096;
constexpr std::size_t kMaxCategoryScan = 16;
constexpr std::size_t kMaxRadioMembers = 4096;
constexpr std::uint64_t kMaxOrderDepth = 32;
constexpr std::size_t kMaxOrderEntries = 4096;
constexpr std::size_t kMaxLabelCharacters = 256;
constexpr std::size_t kMaxXfaBytes = 16777216;

using IdSet = std::unordered_set<ObjectId>;

const cos::Dictionary* dictionary_entry(const ObjectSource& source, const cos::Dictionary& d, std::string_view key) {
  const cos::Object* value = resolved_entry(source, d, key);
  return value ? value->any_dictionary() : nullptr;
}

const cos::Array* array_entry(const ObjectSource& source, const cos::Dictionary& d, std::string_view key) {
  const cos::Object* value = resolved_entry(source, d, key);
  return value ? value->as_array() : nullptr;
}

IdSet reference_set(const ObjectSource& source, const cos::Dictionary& d, std::string_view key) {
  IdSet set;
  if (const cos::Array* array = array_entry(source, d, key)) {
    for (const cos::Object& element : *array) {
      if (auto id = element.as_reference()) set.insert(*id);
    }
  }
  return set;
}

std::unordered_map<ObjectId, bool> view_states(const ObjectSource& source, const cos::Dictionary& config) {
  std::unordered_map<ObjectId, bool> states;
  const cos::Array* as = array_entry(source, config, "AS");
  if (!as) return states;
  std::size_t taken = 0;
  const std::size_t entries = std::min(as->size(), kMaxViewStateEntries);
  for (std::size_t i = 0; i < entries; ++i) {
    const cos::Dictionary* entry = resolve_or_self(source, (*as)[i]).any_dictionary();
    if (!entry || read_name(source, *entry, "Event") != "View") continue;
    const cos::Array* category = array_entry(source, *entry, "Category");
    if (!category) continue;
    const std::size_t scan = std::min(category->size(), kMaxCategoryScan);
    if (std::none_of(category->begin(), category->begin() + static_cast<std::ptrdiff_t>(scan),
                     [](const cos::Object& o) { return o.is_name("View"); })) {
      continue;
    }
    const cos::Array* groups = array_entry(source, *entry, "OCGs");
    if (!groups) continue;
    for (const cos::Object& element : *groups) {
      if (taken == kMaxViewStateGroups) return states;
      ++taken;
      auto id = element.as_reference();
      if (!id) continue;
      const cos::Dictionary* group = resolve_or_self(source, element).any_dictionary();
      const cos::Dictionary* usage = group ? dictionary_entry(source, *group, "Usage") : nullptr;
      const cos::Dictionary* view = usage ? dictionary_entry(source, *usage, "View") : nullptr;
      const auto state = view ? read_name(source, *view, "ViewState") : std::nullopt;
      if (state != "ON" && state != "OFF") continue;
      auto [it, inserted] = states.try_emplace(*id, true);
      it->second = it->second && *state == "ON";
    }
  }
  return states;
}

struct OrderReader {
  const ObjectSource& source;
  const std::unordered_map<ObjectId, std::uint64_t>& layer_map;
  IdSet visited;
  std::unordered_map<ObjectId, std::string> labels;
  std::vector<LayerOrderEntry>& out;

  void read(const cos::Array& elements, std::uint64_t depth, std::size_t from = 0) {
    if (depth > kMaxOrderDepth || elements.size() <= from) return;
    for (std::size_t i = from; i < elements.size(); ++i) {
      if (out.size() >= kMaxOrderEntries) return;
      const cos::Object& element = elements[i];
      auto id = element.as_reference();
      if (id && !layer_map.empty()) {
        if (auto it = layer_map.find(*id); it != layer_map.end()) {
          out.push_back({std::nullopt, it->second, depth});
          continue;
        }
      }
      if (id && !visited.insert(*id).second) continue;
      const cos::Array* array = resolve_or_self(source, element).as_array();
      if (!array || array->empty()) continue;
      const cos::Object& first = array->front();
      const cos::PdfString* label = resolve_or_self(source, first).as_string();
      if (!label) {
        read(*array, depth + 1);
        continue;
      }
      std::string text;
      if (auto label_id = first.as_reference()) {
        auto [it, inserted] = labels.try_emplace(*label_id);
        if (inserted) it->second = layer_label_text(label->bytes);
        text = it->second;
      } else {
        text = layer_label_text(label->bytes);
      }
      out.push_back({std::move(text), 0, depth});
      read(*array, depth + 1, 1);
    }
  }
};

}  // namespace

std::string layer_label_text(std::string_view bytes) {
  const std::string text = pdf_string_text(bytes);
  return std::string(first_characters(text, kMaxLabelCharacters));
}

void read_layers(InspectContext& context, const cos::Dictionary& catalog, LayerSection& section) {
  const ObjectSource& source = context.source;
  const cos::Dictionary* properties = dictionary_entry(source, catalog, "OCProperties");
  if (!properties) return;
  const cos::Dictionary* config = dictionary_entry(source, *properties, "D");
  IdSet off, on;
  bool base_on = true;
  std::unordered_map<ObjectId, bool> views;
  if (config) {
    off = reference_set(source, *config, "OFF");
    base_on = read_name(source, *config, "BaseState") != "OFF";
    on = reference_set(source, *config, "ON");
    views = view_states(source, *config);
  }

  IdSet seen;
  if (const cos::Array* groups = array_entry(source, *properties, "OCGs")) {
    for (const cos::Object& element : *groups) {
      const cos::Dictionary* group = resolve_or_self(source, element).any_dictionary();
      auto id = element.as_reference();
      if (!group || !id || !seen.insert(*id).second) continue;
      bool visible = base_on;
      if (auto it = views.find(*id); it != views.end()) {
        visible = it->second;
      } else if (off.contains(*id)) {
        visible = false;
      } else if (on.contains(*id)) {
        visible = true;
      }
      auto name = text_of(read_budgeted_text(source, *group, "Name", context.text_budget));
      section.layers.push_back({name ? std::move(*name) : std::string("Layer"), *id, visible, visible});
    }
  }
  std::unordered_map<ObjectId, std::uint64_t> layer_map;
  for (std::size_t i = 0; i < section.layers.size(); ++i) layer_map.emplace(section.layers[i].id, i);
  if (!config) return;

  if (const cos::Array* groups = array_entry(source, *config, "RBGroups")) {
    std::size_t budget = kMaxRadioMembers;
    for (const cos::Object& element : *groups) {
      const cos::Array* members = resolve_or_self(source, element).as_array();
      if (!members) continue;
      if (budget == 0) break;
      std::vector<ObjectId> group;
      for (const cos::Object& member : *members) {
        if (group.size() == budget) break;
        if (auto id = member.as_reference()) group.push_back(*id);
      }
      const bool took_all = group.size() == budget;
      budget -= group.size();
      if (group.size() >= 2) section.radio_groups.push_back(std::move(group));
      if (took_all) break;
    }
  }

  const cos::Object* order = config->find("Order");
  if (!order) return;
  OrderReader reader{source, layer_map, {}, {}, section.layer_order};
  if (auto id = order->as_reference()) reader.visited.insert(*id);
  if (const cos::Array* elements = resolve_or_self(source, *order).as_array()) reader.read(*elements, 0);
}

// --- XFA -----------------------------------------------------------------------

namespace {


std::string utf16_text(std::string_view bytes, bool big_endian) {
  std::string out;
  const std::size_t units = bytes.size() / 2;
  const auto unit = [&](std::size_t i) -> char16_t {
    const auto a = static_cast<unsigned char>(bytes[2 * i]);
    const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    return static_cast<char16_t>(big_endian ? (a << 8) | b : (b << 8) | a);
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      const char16_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    append_utf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
  }
  return out;
}

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The element name of a tag's inner text: its first token, without a namespace prefix.
std::string_view tag_name(std::string_view inner) {
  std::size_t start = 0;
  while (start < inner.size() && (is_xml_space(inner[start]) || inner[start] == '/')) ++start;
  std::size_t end = start;
  while (end < inner.size() && !is_xml_space(inner[end]) && inner[end] != '/') ++end;
  std::string_view token = inner.substr(start, end - start);
  if (auto colon = token.rfind(':'); colon != std::string_view::npos) token.remove_prefix(colon + 1);
  return token;
}

// The content of the first top-level element named `name` in `region`.
std::optional<std::string_view> child_content(std::string_view region, std::string_view name) {
  std::vector<std::string_view> stack;
  std::optional<std::size_t> content_start;
  std::size_t pos = 0;
  while (true) {
    const std::size_t open = region.find('<', pos);
    if (open == std::string_view::npos) return std::nullopt;
    const std::string_view rest = region.substr(open);
    std::string_view closer;
    if (rest.starts_with("<!--")) {
      closer = "-->";
    } else if (rest.starts_with("<![CDATA[")) {
      closer = "]]>";
    } else if (rest.starts_with("<?") || rest.starts_with("<!")) {
      closer = ">";
    }
    if (!closer.empty()) {
      const std::size_t end = region.find(closer, open + 2);
      if (end == std::string_view::npos) return std::nullopt;
      pos = end + closer.size();
      continue;
    }
    const std::size_t close = region.find('>', open);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view inner = region.substr(open + 1, close - open - 1);
    pos = close + 1;
    const std::string_view tag = tag_name(inner);
    if (inner.starts_with("/")) {
      if (stack.empty() || stack.back() != tag) return std::nullopt;
      stack.pop_back();
      if (stack.empty() && content_start) return region.substr(*content_start, open - *content_start);
    } else if (inner.ends_with("/")) {
      if (stack.empty() && tag == name) return std::nullopt;
    } else {
      if (stack.empty() && tag == name && !content_start) content_start = pos;
      stack.push_back(tag);
    }
  }
}

}  // namespace

std::string xfa_text(std::string_view bytes) {
  if (bytes.size() >= 2) {
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const auto b1 = static_cast<unsigned char>(bytes[1]);
    if (b0 == 0x00 && b1 == 0x3C) return utf16_text(bytes, true);
    if (b0 == 0x3C && b1 == 0x00) return utf16_text(bytes, false);
    if (b0 == 0xFE && b1 == 0xFF) return utf16_text(bytes.substr(2), true);
    if (b0 == 0xFF && b1 == 0xFE) return utf16_text(bytes.substr(2), false);
    if (bytes.size() >= 3 && b0 == 0xEF && b1 == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF) {
      return lossy_utf8(bytes.substr(3));
    }
  }
  return lossy_utf8(bytes);
}

std::optional<std::string> xml_path_text(std::string_view text, const std::vector<std::string_view>& names) {
  std::string_view region = text;
  for (std::string_view name : names) {
    auto content = child_content(region, name);
    if (!content) return std::nullopt;
    region = *content;
  }
  const std::string_view trimmed = trim_white_space(region);
  if (trimmed.empty() || trimmed.find('<') != std::string_view::npos) return std::nullopt;
  return std::string(trimmed);
}

XfaLayout read_xfa_layout(const InspectContext& context, const cos::Dictionary& catalog, bool has_fields) {
  const ObjectSource& source = context.source;
  const cos::Object* needs = resolved_entry(source, catalog, "NeedsRendering");
  const bool needs_rendering = needs && needs->as_bool() == true;
  const cos::Dictionary* form = dictionary_entry(source, catalog, "AcroForm");
  const cos::Object* xfa = form ? form->find("XFA") : nullptr;
  if (!xfa) return XfaLayout::None;

  bool forbidden = false;
  const cos::Object* config = nullptr;
  const cos::Object& packets = resolve_or_self(source, *xfa);
  if (const cos::Array* array = packets.as_array()) {
    for (std::size_t i = 0; i < array->size(); ++i) {
      const cos::PdfString* s = resolve_or_self(source, (*array)[i]).as_string();
      if (s && s->bytes == "config") {
        if (i + 1 < array->size()) config = &resolve_or_self(source, (*array)[i + 1]);
        break;
      }
    }
  } else {
    config = &packets;
  }
  if (const cos::Stream* stream = config ? config->as_stream() : nullptr) {
    std::optional<std::string> bytes;
    if (!stream->dict.contains("Filter")) {
      const auto raw = as_chars(stream->raw_bytes());
      bytes = std::string(raw.substr(0, std::min(raw.size(), kMaxXfaBytes)));
    } else if (auto decoded = source.decode_stream(*stream, kMaxXfaBytes)) {
      bytes = std::string(decoded->begin(), decoded->end());
    }
    if (bytes) {
      const std::string text = xfa_text(*bytes);
      auto value = xml_path_text(text, {"xdp", "config", "acrobat", "acrobat7", "dynamicRender"});
      if (!value) value = xml_path_text(text, {"config", "acrobat", "acrobat7", "dynamicRender"});
      forbidden = value == "forbidden";
    }
  }
  if (needs_rendering || (!forbidden && !has_fields)) return XfaLayout::Dynamic;
  return XfaLayout::Static;
}

}  // namespace pdfdrell::render
