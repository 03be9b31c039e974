#include "engine/ui/app/tool_operations.h"

#include <algorithm>
#include <utility>

#include "engine/ui/app/app_state.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::app {

std::vector<std::uint64_t> printer_marks_pages(const MarksPageChoice& choice, std::uint64_t current_page,
                                               std::uint64_t page_count) {
  std::vector<std::uint64_t> pages;
  if (page_count == 0) return pages;
  switch (choice.kind) {
    case MarksPageChoice::Kind::All:
      for (std::uint64_t i = 0; i < page_count; ++i) pages.push_back(i);
      break;
    case MarksPageChoice::Kind::Current:
      pages.push_back(std::min(current_page, page_count - 1));
      break;
    case MarksPageChoice::Kind::Range: {
      const std::uint64_t from = choice.first == 0 ? 0 : choice.first - 1;
      const std::uint64_t to = std::min(choice.last, page_count);  // one past the last index
      for (std::uint64_t i = from; i < to; ++i) pages.push_back(i);
      break;
    }
  }
  return pages;
}

double printer_marks_distance(double distance) { return distance > 0 ? distance : 0; }

std::string reduced_copy_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
  return std::string(stem) + " (reduced).pdf";
}

std::string_view pdfa_level_name(bool pdfa_3b) { return pdfa_3b ? "PDF/A-3b" : "PDF/A-2b"; }

std::string pdfa_conversion_notice(std::optional<std::size_t> remaining, bool pdfa_3b) {
  if (!remaining || *remaining == 0) {
    return i18n::fill_placeholders(
        i18n::tr("Quib Rado's checks now find no problems for {level}. This is not a validator result. "
                 "Save to keep the changes."),
        {{"level", pdfa_level_name(pdfa_3b)}});
  }
  if (*remaining == 1) return std::string(i18n::tr("Fixed what could be fixed; 1 problem remains"));
  const std::string n = std::to_string(*remaining);
  return i18n::fill_placeholders(i18n::tr("Fixed what could be fixed; {n} problems remain"), {{"n", n}});
}

void AppState::refresh_pdfa_findings() {
  pdfa_finding_texts_.clear();
  const DocTab* tab = active_doc_tab();
  if (tab == nullptr) return;
  const engine::Session* session = engine_.find(tab->document_id);
  if (session == nullptr) {
    pdfa_findings_.reset();
    return;
  }
  pdfa_findings_ = pdfa_checker_ ? pdfa_checker_(*session, pdfa_3b_) : std::vector<std::string>{};
}

void AppState::convert_to_pdfa() {
  const engine::EditOp op(engine::ops::ConvertToPdfA{pdfa_3b_});
  if (!apply_edit(op)) return;
  refresh_pdfa_findings();
  std::optional<std::size_t> remaining;
  if (pdfa_findings_) remaining = pdfa_findings_->size();
  set_notice_string(pdfa_conversion_notice(remaining, pdfa_3b_));
}

}  // namespace pdfdrell::ui::app
