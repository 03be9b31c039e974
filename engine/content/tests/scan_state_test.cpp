#include "engine/content/detail/scan_state.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/content/inline_image.h"

namespace pdfdrell::content {
namespace {

// Long runs are looked up, short ones stepped over: both must agree with a
// plain walk from every offset.
TEST(ScanState, SkipsWhiteSpaceLikeAPlainWalk) {
  std::string buffer = "a";
  buffer += std::string(300, ' ') + "b" + std::string(255, '\n') + "c" + std::string(256, '\t') +
            "d" + std::string(700, '\0');
  detail::ScanState scan(as_bytes(buffer));
  for (std::size_t x = 0; x <= buffer.size() + 1; ++x) {
    std::size_t want = x;
    while (want < buffer.size() && (buffer[want] == ' ' || buffer[want] == '\n' ||
                                    buffer[want] == '\t' || buffer[want] == '\0'))
      ++want;
    if (want > buffer.size()) want = buffer.size();
    ASSERT_EQ(scan.skip_whitespace(x), want) << "from " << x;
  }
}

TEST(ScanState, ContainersInsideFailedReadsOnceTheAllowanceIsSpent) {
  const std::string buffer(100, 'x');
  detail::ScanState scan(as_bytes(buffer));
  const std::size_t allowance = 100 * 8 + (1u << 20);
  scan.note_failed_read(10, 10 + allowance - 1);
  EXPECT_TRUE(scan.may_read_container(11));  // one byte of allowance left
  scan.note_failed_read(50, 60);
  EXPECT_FALSE(scan.may_read_container(11));
  EXPECT_FALSE(scan.may_read_container(10 + allowance - 2));
  EXPECT_TRUE(scan.may_read_container(10 + allowance - 1));
}

// Rule c steps over long white space between the data and "EI".
TEST(ScanState, ComputedLengthAcrossLongWhiteSpace) {
  const std::string head = "BI /W 100 /H 1 /CS /G /BPC 8 ID ";
  const std::string content = head + "x" + std::string(600, ' ') + "EI Q";
  const InlineImageRead r = read_inline_image(as_bytes(content), 0, 2);
  ASSERT_TRUE(r.image.has_value());
  EXPECT_EQ(r.image->data.size(), 100u);
  EXPECT_EQ(r.end, content.size() - 2);

  const std::string open_end = head + "x" + std::string(600, ' ');
  const InlineImageRead r2 = read_inline_image(as_bytes(open_end), 0, 2);
  ASSERT_TRUE(r2.image.has_value());
  EXPECT_EQ(r2.image->data.size(), 601u);  // no EI anywhere: the rest is data
  EXPECT_EQ(r2.end, open_end.size());
}

}  // namespace
}  // namespace pdfdrell::content
