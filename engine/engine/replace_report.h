// What a find-and-replace over a document did: the operation to apply, how
// many matches were replaced on which pages, and why others were skipped.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine/edit_op.h"

namespace pdfdrell::engine {

enum class ReplaceSkipReason : std::uint8_t {
  SpansParagraphs = 0,  // "the text spans two paragraphs"
  ScannedText = 1,
  MissingGlyphs = 2,    // "the font cannot draw it"
  Refused = 3,          // "the paragraph cannot be rewritten"
  NotEditable = 4,
};
std::string_view skip_reason_key(ReplaceSkipReason reason);

inline constexpr std::size_t kMaxReplaceRefusals = 10;

struct ReplaceReport {
  std::optional<EditOp> op;
  std::uint64_t replaced = 0;
  std::vector<std::uint64_t> changed_pages;
  // Only counts above 0 are kept; sums saturate.
  std::map<ReplaceSkipReason, std::uint64_t> skipped_by;
  std::vector<std::string> refusals;

  void skip(ReplaceSkipReason reason, std::uint64_t count = 1);
  // One more refused paragraph, and while fewer than 10 texts are kept,
  // "page {n}: its text could not be read: {message}" (n from 1).
  void refuse_page(std::uint64_t page, std::string_view message);
  std::uint64_t skipped_total() const;
};

}  // namespace pdfdrell::engine
