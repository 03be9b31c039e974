// The application's side of clicked form buttons and links: field names from
// the session, notices, commands and links of the window. Changing form
// fields and their icons and scripts are not in this build; those calls
// answer with kFormChangesUnavailable.
#pragma once

#include <cstdint>

#include "engine/ui/canvas/widget_actions.h"

namespace pdfdrell::ui::app {

class AppState;

inline constexpr std::string_view kFormChangesUnavailable = "Changing form fields isn't available in this version";

class AppWidgetActionHost final : public canvas::WidgetActionHost {
 public:
  AppWidgetActionHost(AppState& app, std::uint64_t document_id) : app_(app), document_id_(document_id) {}

  std::vector<std::string> form_field_names() override;
  std::variant<engine::EditOp, std::string> field_hidden_change(std::span<const std::string> fields,
                                                                bool hide) override;
  void close_field_editor() override;
  void open_print_dialog() override;
  void invoke_command(std::string_view id) override;
  void request_open_link(std::string_view address) override;
  void show_plain_notice(std::string text) override;
  void show_notice_fmt(std::string_view source,
                       std::span<const std::pair<std::string_view, std::string>> values) override;
  bool apply_layer_states(const canvas::widget_actions::SetLayers& layers) override;
  void choose_field_icon(std::string_view field, std::uint64_t widget) override;
  void run_field_script(std::string_view field, std::uint64_t widget, std::string_view source) override;

 private:
  AppState& app_;
  std::uint64_t document_id_;
};

}  // namespace pdfdrell::ui::app
