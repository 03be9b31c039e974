// The document structure report: what a document holds beyond its page
// content, read when it is opened and kept with the open document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/inspect/annotations.h"
#include "engine/render/inspect/attachments.h"
#include "engine/render/inspect/comment_record.h"
#include "engine/render/inspect/destination.h"
#include "engine/render/inspect/layers.h"

namespace pdfdrell::render {

struct DocumentReport {
  std::optional<CollectionInfo> collection;
  std::vector<std::pair<std::string, std::string>> custom_info;
  std::string version;
  std::vector<CommentRecord> annotations;
  std::vector<LinkRecord> links;
  std::vector<AttachmentRecord> attachments;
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

}  // namespace pdfdrell::render
