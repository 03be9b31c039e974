// What an action dictionary does, reduced for display and navigation. The
// inspection never runs actions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/cos/object.h"
#include "engine/render/inspect/context.h"
#include "engine/render/inspect/destination.h"

namespace pdfdrell::render {

struct ActionGoTo {
  ResolvedDestination destination;
  friend bool operator==(const ActionGoTo&, const ActionGoTo&) = default;
};

struct ActionUri {
  std::string uri;
  friend bool operator==(const ActionUri&, const ActionUri&) = default;
};

enum class OcgMode : std::uint8_t { On, Off, Toggle };

struct ActionSetOcgState {
  std::vector<std::pair<OcgMode, ObjectId>> states;
  bool preserve_radio_groups = true;
  friend bool operator==(const ActionSetOcgState&, const ActionSetOcgState&) = default;
};

// A page of another file, by 0-based number, with its view.
struct RemotePage {
  std::uint64_t page = 0;
  DestinationView view = ViewUnspecified{};
  friend bool operator==(const RemotePage&, const RemotePage&) = default;
};
// None, a named destination, or a page.
using RemoteDestination = std::variant<std::monostate, std::string, RemotePage>;

struct ActionOpenFile {
  std::string file;
  RemoteDestination destination;
  std::optional<bool> new_window;
  friend bool operator==(const ActionOpenFile&, const ActionOpenFile&) = default;
};

struct ActionOther {
  std::string name;
  friend bool operator==(const ActionOther&, const ActionOther&) = default;
};

using ActionSummary = std::variant<ActionGoTo, ActionUri, ActionSetOcgState, ActionOpenFile, ActionOther>;

// None when the action is unusable (no type, a URI that is not a String, a
// go-to whose destination does not resolve). Texts are charged to `budget`.
std::optional<ActionSummary> summarize_action(const InspectContext& context,
                                              const cos::Dictionary& action, std::uint64_t& budget);

}  // namespace pdfdrell::render
