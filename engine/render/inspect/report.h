// The document structure report: what a document holds beyond its page
// content, read when it is opened and kept with the open document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/render/geometry.h"
#include "engine/render/inspect/annotations.h"
#include "engine/render/inspect/attachments.h"
#include "engine/render/inspect/comment_record.h"
#include "engine/render/inspect/destination.h"
#include "engine/render/inspect/fields.h"
#include "engine/render/inspect/fonts.h"
#include "engine/render/inspect/layers.h"
#include "engine/render/inspect/outline.h"
#include "engine/render/system_font/font_substitution.h"

namespace pdfdrell::render {

struct DocumentReport {
  std::optional<CollectionInfo> collection;
  std::vector<std::pair<std::string, std::string>> custom_info;
  std::string version;
  std::vector<PageInfo> pages;
  std::vector<OutlineNode> outline;
  std::vector<CommentRecord> annotations;
  std::vector<FieldSummary> fields;
  std::vector<LinkRecord> links;
  std::vector<LayerRecord> layers;
  std::vector<std::vector<ObjectId>> radio_groups;
  std::vector<LayerOrderEntry> layer_order;
  std::vector<FontRecord> fonts;
  std::vector<AttachmentRecord> attachments;
  std::vector<TransitionRecord> transitions;
  std::vector<std::string> notes;
  std::optional<std::string> title, author, subject, keywords, creator, producer;
  std::optional<std::string> base_uri;
  std::optional<ResolvedDestination> open_destination;
  std::uint64_t file_size = 0;
  bool encrypted = false;
  bool tagged = false;
  bool has_javascript = false;
  bool outline_more = false;
  XfaLayout xfa_layout = XfaLayout::None;
};

// The report's own text budget: 16 MiB.
inline constexpr std::uint64_t kReportTextBudget = 16777216;
// Custom information entries read at most.
inline constexpr std::size_t kMaxCustomInfo = 256;

// Fills the report in place (its pages already set); never fails on content.
// The font substitution decision is the font subsystem's by default; an
// empty function lists fonts without substitutes.
void inspect_document(InspectContext& context, DocumentReport& report,
                      const FontSubstitutionFn& font_substitution = font_substitution_decision());

// The entries of an Info dictionary other than the standard ones, in stored
// order, at most 256: (key, trimmed String value).
std::vector<std::pair<std::string, std::string>> custom_info_entries(const InspectContext& context,
                                                                     const cos::Dictionary& info);

}  // namespace pdfdrell::render
