// The PDF actions of clicked form buttons and links, carried out inside the
// program: reset and hide fields, named page and print actions, web
// addresses (after the user agrees), page jumps, layers and messages. A
// submit-form action is never sent anywhere.
//
// The form fields and scripts live in other parts of the program; the
// canvas reaches them through WidgetActionHost, whose form calls answer
// with a notice while those parts are not in this build.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/engine/edit_op.h"
#include "engine/render/inspect/action.h"

namespace pdfdrell::ui::panes {
struct DocTab;
}

namespace pdfdrell::ui::canvas {

namespace widget_actions {
struct ResetForm {
  std::vector<std::string> fields;
  bool exclude = false;
};
struct Named {
  std::string name;
};
struct Uri {
  std::string address;
};
struct GoTo {
  std::uint64_t page = 0;
};
struct Hide {
  std::vector<std::string> fields;
  bool hide = true;
};
// Optional content groups turned on, off or over, in order.
struct SetLayers {
  std::vector<std::pair<render::OcgMode, cos::ObjectId>> changes;
  bool preserve_radio_groups = true;
};
struct Message {
  std::string text;
};
struct SubmitForm {
  std::string address;
};
struct ImageField {};
struct Script {
  std::string source;
};
}  // namespace widget_actions

using WidgetAction =
    std::variant<widget_actions::ResetForm, widget_actions::Named, widget_actions::Uri, widget_actions::GoTo,
                 widget_actions::Hide, widget_actions::SetLayers, widget_actions::Message,
                 widget_actions::SubmitForm, widget_actions::ImageField, widget_actions::Script>;

// What a click on a widget or link leaves for the canvas actions step.
struct PendingWidgetAction {
  std::string field_name;  // the full name of the field, for messages
  // The widget annotation, object number * 65536 + generation.
  std::uint64_t widget = 0;
  WidgetAction action;
};

// A text from the document made safe to show in the window: control
// characters (C0, DEL, C1), bidirectional embeddings, overrides, isolates
// and marks, and malformed UTF-8 bytes are left out.
std::string strip_document_text(std::string_view text);

// Whether a field's full name is one of `names` or lies under one of them
// ("a" covers "a" and "a.b", not "ab"); byte for byte.
bool field_matches(std::string_view full_name, std::span<const std::string> names);

// What carrying out a widget action needs of the application.
class WidgetActionHost {
 public:
  virtual ~WidgetActionHost() = default;
  // The full names of the document's form fields in field order.
  virtual std::vector<std::string> form_field_names() = 0;
  // One field change that sets only the hidden state of each named field;
  // the text to show instead where form fields cannot be changed in this
  // build.
  virtual std::variant<engine::EditOp, std::string> field_hidden_change(std::span<const std::string> fields,
                                                                       bool hide) = 0;
  virtual void close_field_editor() = 0;
  virtual void open_print_dialog() = 0;
  virtual void invoke_command(std::string_view id) = 0;
  // Asks the user before the address is opened.
  virtual void request_open_link(std::string_view address) = 0;
  // A notice shown as it is (texts from the document).
  virtual void show_plain_notice(std::string text) = 0;
  // A notice of the translation catalogue with its placeholders.
  virtual void show_notice_fmt(std::string_view source,
                               std::span<const std::pair<std::string_view, std::string>> values) = 0;
  // True when a layer's visibility changed.
  virtual bool apply_layer_states(const widget_actions::SetLayers& layers) = 0;
  virtual void choose_field_icon(std::string_view field, std::uint64_t widget) = 0;
  virtual void run_field_script(std::string_view field, std::uint64_t widget, std::string_view source) = 0;
};

inline constexpr std::string_view kUnsupportedNamedAction = "{name}: the {other} action isn't supported yet";
inline constexpr std::string_view kSubmitNotSent =
    "{name} submits the form to {url}; Quib Rado doesn't send form data. Save the document to keep your entries.";

// Takes the tab's pending widget action (when there is one) and carries it
// out. `page_count` is the tab's document's page count (0 when it is gone).
void run_widget_action(panes::DocTab& tab, std::uint64_t page_count, WidgetActionHost& host);

}  // namespace pdfdrell::ui::canvas
