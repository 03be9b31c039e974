#include "engine/ui/commands/hub_catalogue.h"

#include <array>

namespace pdfdrell::ui::commands {

namespace {

using S = HubToolStatus;

constexpr HubTool available(std::string_view label, std::string_view icon, std::string_view id) {
  return HubTool{S::Available, {}, label, icon, id};
}
constexpr HubTool planned(std::string_view milestone, std::string_view label, std::string_view icon,
                          std::string_view id) {
  return HubTool{S::Planned, milestone, label, icon, id};
}
constexpr HubTool needs_ai(std::string_view label, std::string_view icon, std::string_view id) {
  return HubTool{S::NeedsAiProvider, {}, label, icon, id};
}

constexpr std::array kCreate{available("Create PDF from File", "file-plus", "create.file"),
                             available("Create PDF from Images", "images", "create.images"),
                             available("Combine Files", "combine", "page.combine")};
constexpr std::array kExport{available("Export to Word", "file-word", "export.docx"),
                             planned("M10", "Export to PostScript", "file", "export.ps")};
constexpr std::array kOrganize{available("Rotate Pages", "rotate-right", "page.rotate_right"),
                               available("Delete Pages", "delete-page", "page.delete"),
                               planned("M4", "Page Transitions", "transition", "page.transitions")};
constexpr std::array kComment{available("Sticky Note", "note", "comment.note"),
                              available("Highlight", "highlight", "comment.highlight"),
                              available("Text Box", "freetext", "comment.freetext")};
constexpr std::array kProtect{planned("M8", "Certificate Security", "certificate",
                                      "protect.certificate")};
constexpr std::array kSign{planned("M9", "Timestamp", "clock", "rado.timestamp")};
constexpr std::array kOptimize{planned("M11", "Audit Space Usage", "gauge", "optimize.audit")};
constexpr std::array kPrepress{planned("M11", "Output Preview", "eye", "prepress.output_preview"),
                               planned("M11", "Preflight", "check", "preflight.run")};
constexpr std::array kStandards{planned("M11", "PDF/X", "badge", "standards.pdfx"),
                                planned("M11", "PDF/UA", "badge", "standards.pdfua")};
constexpr std::array kMeasure{planned("M12", "Geospatial Measuring", "globe", "measure.geo")};
constexpr std::array kAccessibility{
    planned("M12", "Reading Order", "reading-order", "a11y.reading_order")};
constexpr std::array kSearch{planned("M12", "Search Index", "index", "search.index")};
constexpr std::array kActions{
    planned("M13", "Make Accessible", "accessibility", "actions.make_accessible"),
    planned("M13", "Archive", "archive", "actions.archive")};
constexpr std::array kJavaScript{planned("M6", "JavaScript Console", "console", "js.console"),
                                 planned("M6", "Document JavaScript", "script", "js.document"),
                                 planned("M6", "JavaScript Actions", "script", "js.actions")};
constexpr std::array kAi{needs_ai("Summarize", "sparkles", "ai.summary"),
                         needs_ai("Ask the Document", "chat", "ai.ask"),
                         needs_ai("Translate", "language", "ai.translate")};

constexpr std::array kCreateGroups{HubGroup{"Create", kCreate}};
constexpr std::array kExportGroups{HubGroup{"Export", kExport}};
constexpr std::array kOrganizeGroups{HubGroup{"Pages", kOrganize}};
constexpr std::array kCommentGroups{HubGroup{"Comment", kComment}};
constexpr std::array kProtectGroups{HubGroup{"Protect", kProtect}};
constexpr std::array kSignGroups{HubGroup{"Sign", kSign}};
constexpr std::array kOptimizeGroups{HubGroup{"Optimize", kOptimize}};
constexpr std::array kPrepressGroups{HubGroup{"Print Production", kPrepress}};
constexpr std::array kStandardsGroups{HubGroup{"Standards", kStandards}};
constexpr std::array kMeasureGroups{HubGroup{"Measure", kMeasure}};
constexpr std::array kAccessibilityGroups{HubGroup{"Accessibility", kAccessibility}};
constexpr std::array kSearchGroups{HubGroup{"Search", kSearch}};
constexpr std::array kActionsGroups{HubGroup{"Action Wizard", kActions}};
constexpr std::array kJavaScriptGroups{HubGroup{"JavaScript", kJavaScript}};
constexpr std::array kAiGroups{HubGroup{"AI Assistant", kAi}};

constexpr std::array kCatalogue{
    HubCategory{"Create", kCreateGroups},         HubCategory{"Export", kExportGroups},
    HubCategory{"Organize", kOrganizeGroups},     HubCategory{"Comment", kCommentGroups},
    HubCategory{"Protect", kProtectGroups},       HubCategory{"Sign", kSignGroups},
    HubCategory{"Optimize", kOptimizeGroups},     HubCategory{"Print Production", kPrepressGroups},
    HubCategory{"Standards", kStandardsGroups},   HubCategory{"Measure", kMeasureGroups},
    HubCategory{"Accessibility", kAccessibilityGroups}, HubCategory{"Search", kSearchGroups},
    HubCategory{"Action Wizard", kActionsGroups}, HubCategory{"JavaScript", kJavaScriptGroups},
    HubCategory{"AI Assistant", kAiGroups},
};

}  // namespace

std::span<const HubCategory> hub_catalogue() { return kCatalogue; }

const HubTool* hub_tool_by_id(std::string_view id) {
  for (const HubCategory& category : kCatalogue) {
    for (const HubGroup& group : category.groups) {
      for (const HubTool& tool : group.tools) {
        if (tool.id == id) return &tool;
      }
    }
  }
  return nullptr;
}

}  // namespace pdfdrell::ui::commands
