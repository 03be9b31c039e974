#include "engine/render/inspect/outline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>

#include "engine/render/inspect/readers.h"

namespace pdfdrell::render {
namespace {

std::optional<Color> outline_colour(const ObjectSource& source, const cos::Dictionary& item) {
  const cos::Object* c = resolved_entry(source, item, "C");
  const cos::Array* array = c ? c->as_array() : nullptr;
  if (!array || array->size() != 3) return std::nullopt;
  Color colour;
  for (std::size_t i = 0; i < 3; ++i) {
    auto n = number_of(resolve_or_self(source, (*array)[i]));
    if (!n) return std::nullopt;
    colour[i] = std::clamp(*n, 0.0f, 1.0f);
  }
  if (colour[0] == 0 && colour[1] == 0 && colour[2] == 0) return std::nullopt;
  return colour;
}

void read_target(InspectContext& context, const cos::Dictionary& item, OutlineNode& node,
                 std::uint64_t& report_budget) {
  if (const cos::Object* dest = item.find("Dest")) {
    node.destination = resolve_destination(context, *dest, 0);
    if (node.destination) return;
  }
  const cos::Object* a = resolved_entry(context.source, item, "A");
  const cos::Dictionary* action = a ? a->any_dictionary() : nullptr;
  if (!action) return;
  if (action->contains("S")) {
    auto summary = summarize_action(context, *action, report_budget);
    if (!summary) return;
    if (ActionGoTo* go_to = std::get_if<ActionGoTo>(&*summary)) {
      node.destination = go_to->destination;
    } else {
      node.action = std::move(*summary);
    }
  } else if (const cos::Object* d = action->find("D")) {
    node.destination = resolve_destination(context, *d, 0);
  }
}

}  // namespace

void read_outline(InspectContext& context, const cos::Dictionary& catalog, std::vector<OutlineNode>& outline,
                  bool& more, std::uint64_t& report_budget) {
  const ObjectSource& source = context.source;
  const cos::Object* outlines_entry = resolved_entry(source, catalog, "Outlines");
  const cos::Dictionary* outlines = outlines_entry ? outlines_entry->any_dictionary() : nullptr;
  const cos::Object* first = outlines ? outlines->find("First") : nullptr;
  if (!first) return;

  std::vector<const cos::Object*> slots{first};
  std::unordered_set<ObjectId> visited;
  std::vector<std::pair<std::size_t, OutlineNode>> flat;
  while (!slots.empty()) {
    const cos::Object* object = slots.back();
    slots.back() = nullptr;
    if (!object) {
      slots.pop_back();
      continue;
    }
    const std::size_t depth = slots.size() - 1;
    if (auto id = object->as_reference()) {
      if (!visited.insert(*id).second) continue;
    }
    auto resolved = source.dereference(*object);
    const cos::Dictionary* item = resolved ? resolved->object->any_dictionary() : nullptr;
    if (!item) continue;
    if (flat.size() >= kMaxOutlineItems) {
      more = true;
      break;
    }
    slots.back() = item->find("Next");

    OutlineNode node;
    read_target(context, *item, node, report_budget);
    if (const cos::Object* child = item->find("First")) {
      if (slots.size() > kMaxOutlineDepth) {
        more = true;
      } else {
        slots.push_back(child);
      }
    }
    const cos::Object* count = item->find("Count");
    node.open = count && count->as_integer().value_or(0) > 0;
    node.title = text_of(read_budgeted_text(source, *item, "Title", context.text_budget)).value_or(std::string());
    node.colour = outline_colour(source, *item);
    const cos::Object* flags = resolved_entry(source, *item, "F");
    if (auto f = flags ? flags->as_integer() : std::nullopt) {
      node.italic = (*f & 1) != 0;
      node.bold = (*f & 2) != 0;
    }
    flat.emplace_back(depth, std::move(node));
  }

  std::vector<std::pair<std::size_t, OutlineNode>> open;
  const auto close_top = [&] {
    OutlineNode done = std::move(open.back().second);
    open.pop_back();
    (open.empty() ? outline : open.back().second.children).push_back(std::move(done));
  };
  for (auto& [depth, node] : flat) {
    while (!open.empty() && open.back().first >= depth) close_top();
    open.emplace_back(depth, std::move(node));
  }
  while (!open.empty()) close_top();
}

std::uint8_t transition_style_index(std::string_view name) {
  static constexpr std::array<std::string_view, 12> kStyles{"Split", "Blinds", "Box",  "Wipe", "Dissolve", "Glitter",
                                                            "R",     "Fly",    "Push", "Cover", "Uncover", "Fade"};
  for (std::size_t i = 0; i < kStyles.size(); ++i) {
    if (kStyles[i] == name) return static_cast<std::uint8_t>(i);
  }
  return 6;
}

std::optional<float> read_number(const InspectContext& context, const cos::Dictionary& dictionary,
                                 std::string_view key) {
  const cos::Object* value = resolved_entry(context.source, dictionary, key);
  auto n = value ? number_of(*value) : std::nullopt;
  if (!n || !std::isfinite(*n)) return std::nullopt;
  return n;
}

void read_transitions(const InspectContext& context, std::vector<TransitionRecord>& transitions) {
  const ObjectSource& source = context.source;
  for (std::size_t i = 0; i < context.pages.size(); ++i) {
    auto page = source.get_dictionary(context.pages[i]);
    if (!page) continue;
    TransitionRecord record;
    record.page = i;
    if (auto dur = read_number(context, **page, "Dur"); dur && *dur >= 0) record.display = dur;
    const cos::Object* trans_entry = resolved_entry(source, **page, "Trans");
    const cos::Dictionary* trans = trans_entry ? trans_entry->any_dictionary() : nullptr;
    if (!trans) {
      if (!record.display) continue;
      transitions.push_back(record);
      continue;
    }
    auto style = read_name(source, *trans, "S");
    record.style = style ? transition_style_index(*style) : 6;
    if (auto d = read_number(context, *trans, "D"); d && *d >= 0) record.duration = *d;
    record.horizontal = read_name(source, *trans, "Dm") != "V";
    record.inward = read_name(source, *trans, "M") != "O";
    const cos::Object* di = resolved_entry(source, *trans, "Di");
    if (di && di->is_name("None")) {
      record.direction.reset();
    } else if (auto angle = di ? di->as_integer() : std::nullopt;
               angle && (*angle == 90 || *angle == 180 || *angle == 270 || *angle == 315)) {
      record.direction = static_cast<std::uint16_t>(*angle);
    }
    if (auto ss = read_number(context, *trans, "SS"); ss && *ss > 0) record.scale = *ss;
    const cos::Object* b = resolved_entry(source, *trans, "B");
    record.opaque = b && b->as_bool().value_or(false);
    transitions.push_back(record);
  }
}

}  // namespace pdfdrell::render
