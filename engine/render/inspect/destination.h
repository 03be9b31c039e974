// Turning the ways a PDF names a place (an explicit destination array, a name
// looked up in the named destinations, a dictionary with /D) into a 0-based
// page index and a view.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "engine/cos/object.h"
#include "engine/render/inspect/context.h"
#include "engine/render/inspect/object_source.h"

namespace pdfdrell::render {

struct ViewXyz {
  std::optional<float> left, top, zoom;
  friend bool operator==(const ViewXyz&, const ViewXyz&) = default;
};
struct ViewFit {
  friend bool operator==(const ViewFit&, const ViewFit&) = default;
};
struct ViewFitH {
  std::optional<float> top;
  friend bool operator==(const ViewFitH&, const ViewFitH&) = default;
};
struct ViewFitV {
  std::optional<float> left;
  friend bool operator==(const ViewFitV&, const ViewFitV&) = default;
};
struct ViewFitR {
  float left = 0, bottom = 0, right = 0, top = 0;
  friend bool operator==(const ViewFitR&, const ViewFitR&) = default;
};
struct ViewUnspecified {
  friend bool operator==(const ViewUnspecified&, const ViewUnspecified&) = default;
};

using DestinationView = std::variant<ViewXyz, ViewFit, ViewFitH, ViewFitV, ViewFitR, ViewUnspecified>;

struct ResolvedDestination {
  std::uint64_t page = 0;
  DestinationView view = ViewUnspecified{};
  friend bool operator==(const ResolvedDestination&, const ResolvedDestination&) = default;
};

// Name and string destinations lead through at most this many lookups.
inline constexpr int kMaxDestinationDepth = 8;

using ViewNumbers = std::array<std::optional<float>, 4>;

// The view of a fit-type name and up to four numbers (taken by position;
// only present, finite numbers count).
DestinationView build_destination_view(std::optional<std::string_view> fit, const ViewNumbers& numbers);

// Elements 2 to 5 of a destination array, dereferenced, as numbers.
ViewNumbers read_view_numbers(const cos::Array& destination, const ObjectSource& source);

std::optional<ResolvedDestination> resolve_destination(const InspectContext& context,
                                                       const cos::Object& object, int depth);

// A page Reference through the page map, or a non-negative Integer as it is.
std::optional<std::uint64_t> destination_page_index(const InspectContext& context,
                                                    const cos::Object& object);

// The destination object stored under `name`: the /Names /Dests tree first,
// then the catalog's /Dests dictionary.
const cos::Object* lookup_named_destination(const InspectContext& context, std::string_view name);

// A named destination of a document, found by its UTF-8 name, by its
// PDFDocEncoding bytes, or by comparing decoded keys; none outside the pages.
std::optional<ResolvedDestination> find_named_destination(const ObjectSource& source,
                                                          std::string_view name,
                                                          std::optional<std::string_view> second_form);

}  // namespace pdfdrell::render
