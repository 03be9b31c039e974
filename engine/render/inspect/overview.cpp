#include "engine/render/inspect/overview.h"

#include <exception>

#include "engine/render/inspect/object_source.h"

namespace pdfdrell::render {
namespace {

std::optional<ByteSpan> password_bytes(std::optional<std::string_view> password) {
  if (!password) return std::nullopt;
  return as_bytes(*password);
}

DocumentReport blank_with_pages(const std::vector<PageInfo>& pages) {
  DocumentReport report;
  report.pages = pages;
  return report;
}

// The report over the strict reading; none when the attempt is abandoned.
std::optional<DocumentReport> strict_structure(const std::shared_ptr<const ByteVector>& bytes,
                                               std::optional<std::string_view> password,
                                               const std::vector<PageInfo>& pages,
                                               const FontSubstitutionFn& font_substitution) {
  try {
    auto source = open_for_inspection(bytes, password_bytes(password));
    if (!source) return std::nullopt;
    InspectContext context(**source);
    if (context.page_map.size() != pages.size()) return std::nullopt;
    DocumentReport report = blank_with_pages(pages);
    inspect_document(context, report, font_substitution);
    if ((*source)->load_failed()) return std::nullopt;
    return report;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

Expected<DocumentReport, OverviewError> read_document_overview(std::shared_ptr<const ByteVector> bytes,
                                                               std::optional<std::string_view> password,
                                                               const FontSubstitutionFn& font_substitution) {
  PageList list;
  bool found_by_rebuilding = false;
  bool encrypted = false;
  {
    // The parse is released before the structure is read.
    auto parsed = guarded_parse(bytes, password);
    if (!parsed) return make_unexpected(std::move(parsed.error()));
    auto pages = guarded_page_list(*parsed);
    if (!pages) return make_unexpected(std::move(pages.error()));
    list = std::move(*pages);
    found_by_rebuilding = parsed->found_by_rebuilding;
    encrypted = parsed->encrypted;
  }

  DocumentReport result;
  result.version = std::move(list.version);
  result.file_size = bytes->size();
  result.pages = std::move(list.pages);

  std::optional<DocumentReport> structure = strict_structure(bytes, password, result.pages, font_substitution);
  if (!structure) {
    try {
      auto source = open_reader_source(bytes, password_bytes(password));
      if (!source) {
        result.notes.push_back("Some document structure (bookmarks, comments, fields) could not be read: " +
                               source.error());
      } else {
        InspectContext context(**source);
        DocumentReport report = blank_with_pages(result.pages);
        inspect_document(context, report, font_substitution);
        structure = std::move(report);
      }
    } catch (...) {
      result.notes.push_back("Document structure inspection crashed and was skipped: " +
                             crash_message(std::current_exception()));
    }
  }
  if (structure) {
    structure->version = std::move(result.version);
    structure->file_size = result.file_size;
    result = std::move(*structure);
  }
  // A file whose structure could not be read may still be encrypted: the
  // interpreter's reading says so, and copying rules depend on it.
  if (encrypted) result.encrypted = true;
  if (result.pages.empty()) return make_unexpected(OverviewError::unreadable("the document has no pages"));
  if (found_by_rebuilding) {
    result.notes.push_back(
        "This file's last update has no link (/Prev) to its earlier revisions; its pages were found by rebuilding "
        "the cross-reference data.");
  }
  return result;
}

}  // namespace pdfdrell::render
