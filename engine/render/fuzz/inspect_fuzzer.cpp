// Opens arbitrary bytes for inspection and runs every inspection step over
// them: the structure report with all its sections, named destinations,
// attachments and the comment threads. Every input must end in a report or
// an error, within the inspection's bounds; so must the whole overview.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/inspect/attachments.h"
#include "engine/render/inspect/context.h"
#include "engine/render/inspect/destination.h"
#include "engine/render/inspect/named_destination.h"
#include "engine/render/inspect/object_source.h"
#include "engine/render/inspect/overview.h"
#include "engine/render/inspect/reply_threads.h"
#include "engine/render/inspect/report.h"

namespace {

using namespace pdfdrell::render;

void inspect_with(const ObjectSource& source, const std::shared_ptr<const pdfdrell::ByteVector>& bytes) {
  InspectContext context(source);
  DocumentReport report;
  for (std::size_t i = 0; i < context.pages.size() && i < 10000; ++i) {
    report.pages.push_back(PageInfo{std::to_string(i + 1), {}, 612, 792, 0});
  }
  inspect_document(context, report, [](const FontFacts& facts) {
    return FontSubstitution{facts.embedded ? std::nullopt : std::optional<std::string>("Helvetica"),
                            facts.embedded ? 0 : 6};
  });

  // Named destinations: every name the tree holds, a few times at most.
  std::size_t names = 0;
  for (const auto& [name, value] : context.named_destinations) {
    if (++names > 8) break;
    (void)find_named_destination(source, name, std::nullopt);
  }

  StateThreads threads = group_annotation_threads(report.annotations);
  (void)index_annotation_replies(report.annotations);
  for (const CommentRecord& record : report.annotations) {
    (void)review_status(threads, record);
    (void)author_statuses(threads, record);
    (void)thread_marked_by(threads, record);
    (void)annotation_view_rect(record, 90);
  }

  std::size_t read = 0;
  for (const AttachmentRecord& record : report.attachments) {
    if (++read > 2) break;
    (void)read_attachment(bytes, std::nullopt, record);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bytes = std::make_shared<const pdfdrell::ByteVector>(data, data + size);
  bool strict_served = false;
  if (auto source = open_for_inspection(bytes, std::nullopt)) {
    inspect_with(**source, bytes);
    strict_served = !(*source)->load_failed();
  }
  if (!strict_served) {
    if (auto tolerant = open_reader_source(bytes, std::nullopt)) inspect_with(**tolerant, bytes);
  }
  (void)resolve_named_destination(bytes, std::nullopt, "Chapter1");
  (void)read_document_overview(bytes, std::nullopt);
  return 0;
}
