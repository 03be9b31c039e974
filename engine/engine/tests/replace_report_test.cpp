#include "engine/engine/replace_report.h"

#include <gtest/gtest.h>

#include <limits>

namespace pdfdrell::engine {
namespace {

TEST(ReplaceReport, RefusalsCappedAndSumsSaturate) {
  ReplaceReport r;
  for (std::uint64_t p = 0; p < 12; ++p) r.refuse_page(p, "bad font");
  EXPECT_EQ(r.refusals.size(), 10u);
  EXPECT_EQ(r.refusals.front(), "page 1: its text could not be read: bad font");
  EXPECT_EQ(r.skipped_by.at(ReplaceSkipReason::Refused), 12u);
  r.skip(ReplaceSkipReason::NotEditable, 0);
  EXPECT_FALSE(r.skipped_by.contains(ReplaceSkipReason::NotEditable));
  r.skip(ReplaceSkipReason::MissingGlyphs, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(r.skipped_total(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(skip_reason_key(ReplaceSkipReason::SpansParagraphs), "spans_paragraphs");
}

}  // namespace
}  // namespace pdfdrell::engine
