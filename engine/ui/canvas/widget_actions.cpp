#include "engine/ui/canvas/widget_actions.h"

#include <algorithm>

#include "engine/ui/panes/doc_tab.h"

namespace pdfdrell::ui::canvas {

std::string strip_document_text(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    bool valid = length != 0 && i + length <= s.size();
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    if (!valid) {
      ++i;
      continue;
    }
    const bool hidden = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
                        (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    if (!hidden) out.append(s.substr(i, length));
    i += length;
  }
  return out;
}

bool field_matches(std::string_view full_name, std::span<const std::string> names) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
    if (full_name == name) return true;
    return full_name.size() > name.size() && full_name.starts_with(name) && full_name[name.size()] == '.';
  });
}

namespace {

struct Runner {
  panes::DocTab& tab;
  const PendingWidgetAction& pending;
  std::uint64_t last_page;
  WidgetActionHost& host;

  void operator()(const widget_actions::ResetForm& a) const {
    host.close_field_editor();
    engine::ops::ClearForm clear;
    if (!a.fields.empty()) {
      std::vector<std::string> chosen;
      for (std::string& name : host.form_field_names()) {
        if (field_matches(name, a.fields) != a.exclude) chosen.push_back(std::move(name));
      }
      clear.fields = std::move(chosen);
    }
    tab.pending_edit = engine::EditOp{std::move(clear)};
  }
  void operator()(const widget_actions::Named& a) const {
    if (a.name == "Print") {
      host.open_print_dialog();
    } else if (a.name == "SaveAs") {
      host.invoke_command("file.save_as");
    } else if (a.name == "NextPage") {
      tab.step_page(true);
    } else if (a.name == "PrevPage") {
      tab.step_page(false);
    } else if (a.name == "FirstPage") {
      tab.go_to_page(0);
    } else if (a.name == "LastPage") {
      tab.go_to_page(last_page);
    } else {
      const std::pair<std::string_view, std::string> values[] = {{"name", strip_document_text(pending.field_name)},
                                                                 {"other", strip_document_text(a.name)}};
      host.show_notice_fmt(kUnsupportedNamedAction, values);
    }
  }
  void operator()(const widget_actions::Uri& a) const { host.request_open_link(a.address); }
  void operator()(const widget_actions::GoTo& a) const { tab.go_to_page(std::min(a.page, last_page)); }
  void operator()(const widget_actions::Hide& a) const {
    std::vector<std::string> matched;
    for (std::string& name : host.form_field_names()) {
      if (field_matches(name, a.fields)) matched.push_back(std::move(name));
    }
    if (matched.empty()) return;
    auto op = host.field_hidden_change(matched, a.hide);
    if (auto* edit = std::get_if<engine::EditOp>(&op)) {
      engine::ops::Batch batch{a.hide ? "Hide a field" : "Show a field", {}};
      batch.ops.push_back(std::move(*edit));
      tab.pending_edit = engine::EditOp{std::move(batch)};
    } else {
      host.show_plain_notice(std::get<std::string>(std::move(op)));
    }
  }
  void operator()(const widget_actions::SetLayers& a) const {
    if (host.apply_layer_states(a)) tab.invalidate_caches();
  }
  void operator()(const widget_actions::Message& a) const { host.show_plain_notice(strip_document_text(a.text)); }
  void operator()(const widget_actions::SubmitForm& a) const {
    const std::pair<std::string_view, std::string> values[] = {{"name", strip_document_text(pending.field_name)},
                                                               {"url", strip_document_text(a.address)}};
    host.show_notice_fmt(kSubmitNotSent, values);
  }
  void operator()(const widget_actions::ImageField&) const {
    host.choose_field_icon(pending.field_name, pending.widget);
  }
  void operator()(const widget_actions::Script& a) const {
    host.run_field_script(pending.field_name, pending.widget, a.source);
  }
};

}  // namespace

void run_widget_action(panes::DocTab& tab, std::uint64_t page_count, WidgetActionHost& host) {
  if (!tab.pending_widget_action) return;
  const PendingWidgetAction pending = *std::exchange(tab.pending_widget_action, std::nullopt);
  const std::uint64_t last_page = page_count == 0 ? 0 : page_count - 1;
  std::visit(Runner{tab, pending, last_page, host}, pending.action);
}

}  // namespace pdfdrell::ui::canvas
