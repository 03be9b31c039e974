// Carrying out an activated link: destinations in the same document, web and
// e-mail addresses (after the user agreed), layer switches; other kinds go
// back to the caller or are reported as unsupported.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/base/expected.h"
#include "engine/render/geometry.h"
#include "engine/ui/canvas/navigation.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

struct LinkGoTo {
  std::uint64_t page = 0;
  DestinationView view;
};
struct LinkUri {
  std::string address;
};
// One SetOCGState change: the operation (ON, OFF, Toggle) and the layer's
// object number.
struct LayerStateChange {
  enum class Operation : std::uint8_t { On, Off, Toggle };
  Operation operation = Operation::On;
  std::uint32_t layer = 0;
};
struct LinkSetLayerStates {
  std::vector<LayerStateChange> changes;
  bool preserve_radio_groups = true;
};
// The kind the caller carries out itself; `document_id` is filled in when it
// is handed back.
struct LinkOther {
  std::string text;
  std::vector<std::string> values;
  std::uint64_t document_id = 0;
};
struct LinkUnsupported {
  std::string type;
};
using LinkAction = std::variant<LinkGoTo, LinkUri, LinkSetLayerStates, LinkOther, LinkUnsupported>;

// What dispatching needs of the application.
class LinkHost {
 public:
  virtual ~LinkHost() = default;
  // The page list of the open document, or nothing when it is not open.
  virtual std::optional<std::span<const render::PageInfo>> document_pages(std::uint64_t id) = 0;
  // Asks the user before anything is opened; refuses what is not allowed.
  virtual void request_open_link(std::string address) = 0;
  // Whether any layer's visibility changed.
  virtual bool set_layer_states(std::uint64_t id, const LinkSetLayerStates& states) = 0;
  // Translates the English text, fills its {name} placeholders and shows it
  // as the status notice.
  virtual void show_notice(std::string english,
                           std::vector<std::pair<std::string, std::string>> values) = 0;
};

std::optional<LinkOther> dispatch_link_action(LinkHost& host, panes::DocTab& tab, LinkAction action);

// Only http, https and mailto addresses, without control characters and
// not starting with "-" (which xdg-open would read as an option).
bool link_address_allowed(std::string_view address);

// Starts "xdg-open ADDRESS" with an argument vector, never through a shell;
// refuses an address that is not allowed.
Expected<void, std::string> open_address_externally(std::string_view address);

}  // namespace pdfdrell::ui::canvas
