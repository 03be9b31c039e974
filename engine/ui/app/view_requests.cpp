// What the document view asks the application for: the requests of the
// banners above the pages, and the closing of a tab whose revision banner
// was closed.
#include "engine/ui/app/app_state.h"

#include <algorithm>

namespace pdfdrell::ui::app {

void AppState::carry_out_view_result(std::optional<std::size_t> tab, const canvas::DocumentViewResult& result) {
  if (!tab || *tab >= tabs_.size()) return;
  const std::uint64_t document_id = tabs_[*tab].document_id;
  if (result.close_tab) close_tab_at(*tab);
  if (!result.banner_request) return;
  using Kind = canvas::BannerRequest::Kind;
  switch (result.banner_request->kind) {
    case Kind::SetFieldHighlight: settings_.highlight_fields = result.banner_request->value; break;
    case Kind::Reload: request_file_reload(document_id); break;
    case Kind::OpenSecurityProperties: dialog_request_ = DocumentDialogRequest::SecurityProperties; break;
    case Kind::OpenAdvancedProperties: dialog_request_ = DocumentDialogRequest::AdvancedProperties; break;
    case Kind::OpenJavaScriptConsole: dialog_request_ = DocumentDialogRequest::JavaScriptConsole; break;
    case Kind::OpenSignaturesPanel: dock_right_panel(SidePanelKind::Signatures); break;
    case Kind::StopSecuredNotice: settings_.show_secured_notice = false; break;
    case Kind::Unlock: {
      const engine::Session* session = engine_.find(document_id);
      if (session == nullptr) break;
      PermissionsPrompt prompt;
      prompt.document_id = document_id;
      prompt.name = session->display_name();
      permissions_prompt_.emplace(std::move(prompt));
      break;
    }
    // The view has already marked the tab for these.
    case Kind::CloseTab:
    case Kind::LockSignatures: break;
  }
}

void AppState::close_tab_at(std::size_t index) {
  if (index >= tabs_.size()) return;
  const std::uint64_t document_id = tabs_[index].document_id;
  remove_tab(index);
  // The document goes with its last tab.
  const bool still_shown = std::any_of(tabs_.begin(), tabs_.end(),
                                       [&](const DocTab& t) { return t.document_id == document_id; });
  if (!still_shown) engine_.close(document_id);
  normalize_tabs();
}

}  // namespace pdfdrell::ui::app
