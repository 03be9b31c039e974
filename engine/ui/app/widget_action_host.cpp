#include "engine/ui/app/widget_action_host.h"

#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {

std::vector<std::string> AppWidgetActionHost::form_field_names() {
  std::vector<std::string> names;
  if (const engine::Session* session = app_.engine().find(document_id_)) {
    for (const engine::FormFieldRecord& field : session->fields()) names.push_back(field.full_name);
  }
  return names;
}

std::variant<engine::EditOp, std::string> AppWidgetActionHost::field_hidden_change(std::span<const std::string>,
                                                                                 bool) {
  return std::string(kFormChangesUnavailable);
}

void AppWidgetActionHost::close_field_editor() {
  if (DocTab* tab = app_.active_doc_tab(); tab != nullptr && tab->document_id == document_id_) {
    tab->form_field_editor.reset();
  }
}

void AppWidgetActionHost::open_print_dialog() { app_.execute_command("print.dialog"); }

void AppWidgetActionHost::invoke_command(std::string_view id) { app_.execute_command(id); }

void AppWidgetActionHost::request_open_link(std::string_view address) {
  app_.request_open_link(address, LinkAsker::Button);
}

void AppWidgetActionHost::show_plain_notice(std::string text) {
  app_.set_notice_string(std::move(text));
}

void AppWidgetActionHost::show_notice_fmt(std::string_view source,
                                          std::span<const std::pair<std::string_view, std::string>> values) {
  app_.show_notice_fmt(source, values);
}

bool AppWidgetActionHost::apply_layer_states(const canvas::widget_actions::SetLayers& layers) {
  return app_.engine().apply_layer_states(document_id_, layers.changes, layers.preserve_radio_groups);
}

void AppWidgetActionHost::choose_field_icon(std::string_view, std::uint64_t) {
  app_.show_notice(kFormChangesUnavailable);
}

void AppWidgetActionHost::run_field_script(std::string_view, std::uint64_t, std::string_view) {
  app_.show_notice(kFormChangesUnavailable);
}

void AppState::run_tab_widget_action(std::size_t index) {
  if (index >= tabs_.size() || !tabs_[index].pending_widget_action) return;
  const std::uint64_t document = tabs_[index].document_id;
  const engine::Session* session = engine_.find(document);
  const std::uint64_t pages = session != nullptr ? session->pages().size() : 0;
  AppWidgetActionHost host(*this, document);
  canvas::run_widget_action(tabs_[index], pages, host);
}

}  // namespace pdfdrell::ui::app
