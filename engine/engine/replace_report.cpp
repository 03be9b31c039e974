#include "engine/engine/replace_report.h"

#include <limits>

namespace pdfdrell::engine {

namespace {
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                           : a + b;
}
}  // namespace

std::string_view skip_reason_key(ReplaceSkipReason reason) {
  switch (reason) {
    case ReplaceSkipReason::SpansParagraphs: return "spans_paragraphs";
    case ReplaceSkipReason::ScannedText: return "scanned_text";
    case ReplaceSkipReason::MissingGlyphs: return "missing_glyphs";
    case ReplaceSkipReason::Refused: return "refused";
    case ReplaceSkipReason::NotEditable: return "not_editable";
  }
  return "refused";
}

void ReplaceReport::skip(ReplaceSkipReason reason, std::uint64_t count) {
  if (count == 0) return;
  std::uint64_t& n = skipped_by[reason];
  n = saturating_add(n, count);
}

void ReplaceReport::refuse_page(std::uint64_t page, std::string_view message) {
  skip(ReplaceSkipReason::Refused);
  if (refusals.size() < kMaxReplaceRefusals) {
    refusals.push_back("page " + std::to_string(page + 1) + ": its text could not be read: " +
                       std::string(message));
  }
}

std::uint64_t ReplaceReport::skipped_total() const {
  std::uint64_t total = 0;
  for (const auto& [reason, n] : skipped_by) total = saturating_add(total, n);
  return total;
}

}  // namespace pdfdrell::engine
