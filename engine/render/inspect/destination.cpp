#include "engine/render/inspect/destination.h"

#include <algorithm>
#include <cmath>

#include "engine/render/inspect/readers.h"
#include "engine/render/inspect/text.h"

namespace pdfdrell::render {

DestinationView build_destination_view(std::optional<std::string_view> fit,
                                       const ViewNumbers& numbers) {
  auto at = [&](std::size_t i) -> std::optional<float> {
    if (numbers[i] && std::isfinite(*numbers[i])) return numbers[i];
    return std::nullopt;
  };
  if (!fit) return ViewUnspecified{};
  if (*fit == "XYZ") {
    std::optional<float> zoom = at(2);
    if (zoom && !(*zoom > 0)) zoom.reset();
    return ViewXyz{at(0), at(1), zoom};
  }
  if (*fit == "Fit" || *fit == "FitB") return ViewFit{};
  if (*fit == "FitH" || *fit == "FitBH") return ViewFitH{at(0)};
  if (*fit == "FitV" || *fit == "FitBV") return ViewFitV{at(0)};
  if (*fit == "FitR") {
    if (!at(0) || !at(1) || !at(2) || !at(3)) return ViewUnspecified{};
    return ViewFitR{std::min(*at(0), *at(2)), std::min(*at(1), *at(3)), std::max(*at(0), *at(2)),
                    std::max(*at(1), *at(3))};
  }
  return ViewUnspecified{};
}

ViewNumbers read_view_numbers(const cos::Array& destination, const ObjectSource& source) {
  ViewNumbers numbers;
  for (std::size_t i = 0; i < 4 && i + 2 < destination.size(); ++i) {
    numbers[i] = number_of(resolve_or_self(source, destination[i + 2]));
  }
  return numbers;
}

std::optional<std::uint64_t> destination_page_index(const InspectContext& context,
                                                    const cos::Object& object) {
  if (auto id = object.as_reference()) {
    auto it = context.page_map.find(*id);
    if (it == context.page_map.end()) return std::nullopt;
    return it->second;
  }
  if (auto n = object.as_integer(); n && *n >= 0) return static_cast<std::uint64_t>(*n);
  return std::nullopt;
}

std::optional<ResolvedDestination> resolve_destination(const InspectContext& context,
                                                       const cos::Object& object, int depth) {
  if (depth > kMaxDestinationDepth) return std::nullopt;
  const ObjectSource& source = context.source;
  const cos::Object& value = resolve_or_self(source, object);
  std::string_view name;
  if (auto n = value.as_name()) {
    name = *n;
  } else if (const cos::PdfString* s = value.as_string()) {
    name = s->bytes;
  } else if (const cos::Array* array = value.as_array()) {
    if (array->empty()) return std::nullopt;
    auto page = destination_page_index(context, array->front());
    if (!page) return std::nullopt;
    if (array->size() == 1) return ResolvedDestination{*page, ViewUnspecified{}};
    std::optional<std::string_view> fit = resolve_or_self(source, (*array)[1]).as_name();
    return ResolvedDestination{*page, build_destination_view(fit, read_view_numbers(*array, source))};
  } else if (const cos::Dictionary* dictionary = value.as_dictionary()) {
    const cos::Object* d = dictionary->find("D");
    if (!d) return std::nullopt;
    return resolve_destination(context, *d, depth + 1);
  } else {
    return std::nullopt;
  }
  const cos::Object* found = lookup_named_destination(context, name);
  if (!found) return std::nullopt;
  return resolve_destination(context, *found, depth + 1);
}

namespace {

// The catalog's /Dests dictionary (dereferenced; a Stream's dictionary).
const cos::Dictionary* catalog_dests(const InspectContext& context) {
  auto catalog = context.source.catalog();
  if (!catalog) return nullptr;
  const cos::Object* dests = resolved_entry(context.source, **catalog, "Dests");
  return dests ? dests->any_dictionary() : nullptr;
}

}  // namespace

const cos::Object* lookup_named_destination(const InspectContext& context, std::string_view name) {
  if (!context.source.catalog()) return nullptr;
  if (!context.named_destinations.empty()) {
    auto it = context.named_destinations.find(std::string(name));
    if (it != context.named_destinations.end()) return it->second;
  }
  const cos::Dictionary* dests = catalog_dests(context);
  return dests ? dests->find(name) : nullptr;
}

std::optional<ResolvedDestination> find_named_destination(const ObjectSource& source,
                                                          std::string_view name,
                                                          std::optional<std::string_view> second_form) {
  InspectContext context(source);
  const cos::Object* found = lookup_named_destination(context, name);
  if (!found && second_form) found = lookup_named_destination(context, *second_form);
  if (!found) {
    for (const auto& [key, value] : context.named_destinations) {
      if (pdf_string_text(key) == name) {
        found = value;
        break;
      }
    }
  }
  if (!found) {
    if (const cos::Dictionary* dests = catalog_dests(context)) {
      for (const cos::DictionaryEntry& entry : *dests) {
        if (pdf_string_text(entry.key()) == name) {
          found = &entry.value;
          break;
        }
      }
    }
  }
  if (!found) return std::nullopt;
  auto destination = resolve_destination(context, *found, 1);
  if (!destination || destination->page >= context.pages.size()) return std::nullopt;
  return destination;
}

}  // namespace pdfdrell::render
