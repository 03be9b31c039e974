#include "engine/content/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/interpreter_route.h"
#include "engine/content/segments.h"
#include "engine/content/tests/content_show.h"

namespace pdfdrell::content {
namespace {

using testing::show_all;
using Ops = std::vector<std::string>;
using Span = std::pair<std::size_t, std::size_t>;

struct Case {
  std::string_view name;
  std::string_view content;
  Ops operations;
  std::uint64_t skipped;
  std::uint64_t fallback = 0;
};

void check(const Case& c) {
  SCOPED_TRACE(c.name);
  const ParsedContent parsed = parse_content(as_bytes(c.content));
  EXPECT_EQ(show_all(parsed.operations), c.operations);
  EXPECT_EQ(parsed.skipped, c.skipped);
  EXPECT_EQ(parsed.fallback_inline_images, c.fallback);
  EXPECT_TRUE(parsed.comment_flags.empty());
}

TEST(ParseContent, OperandsAndOperators) {
  const Case cases[] = {
      {"empty", "", {}, 0},
      {"white space and comments", " \n% comment\r\n\t %last", {}, 0},
      {"q LF Q", "q\nQ", {"q [0,1)", "Q [2,3)"}, 0},
      {"cm", "1 0 0 1 0 0 cm", {"1 0 0 1 0 0 cm [0,14)"}, 0},
      {"reals", "0.5 -.25 3. 1.5abc --2.5 +.5 d", {"0.5 -0.25 3 1.5 -2.5 0.5 d [0,30)"}, 0},
      {"doubled minus integer", "--5 +7 x", {"-5 7 x [0,8)"}, 0},
      {"keywords as operands", "true false null x", {"true false null x [0,17)"}, 0},
      {"strings", "(a\\)b(c)) <4142> Tj", {"(a\\)b\\(c\\)) <4142> Tj [0,19)"}, 0},
      {"names", "/F#201 12 Tf", {"/F#201 12 Tf [0,12)"}, 0},
      {"array", "[(a) -120 (b)] TJ", {"[(a) -120 (b)] TJ [0,17)"}, 0},
      {"dictionary", "/Span <</ActualText (x)>> BDC",
       {"/Span <</ActualText (x)>> BDC [0,29)"}, 0},
      {"reference", "1 0 R /X Do", {"1 0 R /X Do [0,11)"}, 0},
      {"operator runs", "q1 \x80\x81 ID EI", {"q1 [0,2)", "\x80\x81 [3,5)", "ID [6,8)", "EI [9,11)"},
       0},
      {"operator ends at a delimiter", "Q(x)Tj", {"Q [0,1)", "(x) Tj [1,6)"}, 0},
      {"comment between operands", "1%c\n2 m", {"1 2 m [0,7)"}, 0},
      // Damage: what cannot be read is counted and stepped over.
      {"operands without operator", "1 2", {}, 2},
      {"operands left at the end", "q 1 /X", {"q [0,1)"}, 2},
      {"stray closing delimiters", ") } { ] > q", {"q [10,11)"}, 5},
      {"stray byte keeps pending operands", "1 ) 2 m", {"1 2 m [0,7)"}, 1},
      {"unterminated array", "[1 2 3 TJ", {"1 2 3 TJ [1,9)"}, 1},
      {"unterminated string", "(abc", {}, 4},
      {"unterminated string after operation", "q (ab", {"q [0,1)"}, 3},
      {"number run into letters", "12x", {"x [2,3)"}, 2},
      {"lone sign", "- x", {"x [2,3)"}, 1},
      {"bad hex digit", "<4x q", {"x [2,3)", "q [4,5)"}, 2},
      {"unterminated dictionary", "<< /A 1 q", {"/A 1 q [3,9)"}, 2},
      {"keyword inside array", "[1 foo] TJ", {"1 foo [1,6)", "TJ [8,10)"}, 2},
  };
  for (const Case& c : cases) check(c);
}

TEST(ParseContent, LongRejectedNumbersAreSkippedWhole) {
  const std::string long_bad = std::string(70, '1') + "x q";
  check({"71 bytes", long_bad, {"q [72,73)"}, 71});
  // 64 bytes are retried from each byte: 63 digits and x are skipped one by one.
  const std::string short_bad = std::string(63, '1') + "x q";
  check({"64 bytes", short_bad, {"x [63,64)", "q [65,66)"}, 63});
  const std::string signed_bad = "-" + std::string(64, '1') + "x q";
  check({"signed 66 bytes", signed_bad, {"q [67,68)"}, 66});
  // A long number that reads is an operand like any other.
  const std::string long_good = std::string(70, '9') + " x";
  const ParsedContent parsed = parse_content(as_bytes(long_good));
  ASSERT_EQ(parsed.operations.size(), 1u);
  EXPECT_TRUE(parsed.operations[0].operands.at(0).is_real());
}

// Every unclosed "[" reads to the end of the buffer before it is stepped over;
// the pass must not do that for each of them, and still reads what follows.
TEST(ParseContent, ManyUnclosedBrackets) {
  const std::string content = std::string(50000, '[') + " q";
  const ParsedContent parsed = parse_content(as_bytes(content));
  EXPECT_EQ(show_all(parsed.operations), (Ops{"q [50001,50002)"}));
  EXPECT_EQ(parsed.skipped, 50000u);

  std::string dicts = "BI /A <<";
  for (int i = 0; i < 20000; ++i) dicts += " EI BI /A <<";
  const ParsedContent images = parse_content(as_bytes(dicts));
  EXPECT_TRUE(images.operations.empty());
  EXPECT_EQ(images.skipped, dicts.size() - 20000);  // all but the blanks between images
  EXPECT_EQ(images.fallback_inline_images, 20001u);
}

TEST(ParseContent, InlineImages) {
  const Case cases[] = {
      {"ends after a pair", "BI /W 1", {"BI <</W 1>> '' [0,7)"}, 0, 0},
      {"repeated key", "BI /W 1 /W 2", {"BI <</W 2>> '' [0,12)"}, 0, 0},
      {"ends after BI", "BI", {"BI <<>> '' [0,2)"}, 0, 0},
      {"key without value", "q BI /W", {"q [0,1)"}, 5, 1},
      {"operands before BI dropped, span kept", "5 BI /W 1 /H 1 /CS /G /BPC 8 ID x EI Q",
       {"BI <</W 1/H 1/CS /G/BPC 8>> 'x' [0,36)", "Q [37,38)"}, 0, 1},
      {"unreadable dictionary", "BI 5 ID xx EI Q", {"Q [14,15)"}, 13, 1},
      {"two images", "BI /F /X ID a EI BI /F /X ID b EI",
       {"BI <</F /X>> 'a' [0,16)", "BI <</F /X>> 'b' [17,33)"}, 0, 2},
      {"image then operators", "q BI /IM true /W 8 /H 1 ID \xff EI Q",
       {"q [0,1)", "BI <</IM true/W 8/H 1>> '\xff' [2,31)", "Q [32,33)"}, 0, 1},
  };
  for (const Case& c : cases) check(c);
}

// An interpreter answer counts as settled by the route, not by the fallback.
std::optional<FirstInstruction> interpreter_at_first_ei(ByteSpan content) noexcept {
  const std::string_view text = as_chars(content);
  const std::size_t id = text.find(" ID ");
  const std::size_t ei = text.find(" EI");
  if (id == std::string_view::npos || ei == std::string_view::npos) return std::nullopt;
  return FirstInstruction{true, content.subspan(id + 4, ei - id - 4), ei + 3};
}

TEST(ParseContent, InterpreterSettledImagesAreNotCounted) {
  ScopedFirstInstructionReader route(interpreter_at_first_ei);
  const ParsedContent parsed =
      parse_content(as_bytes(std::string_view("q BI /W 2 /H 1 /CS /G /BPC 8 ID ab EI Q")));
  EXPECT_EQ(show_all(parsed.operations),
            (Ops{"q [0,1)", "BI <</W 2/H 1/CS /G/BPC 8>> 'ab' [2,37)", "Q [38,39)"}));
  EXPECT_EQ(parsed.fallback_inline_images, 0u);
  EXPECT_EQ(parsed.skipped, 0u);
}

TEST(ContentTokenizer, OneAtATimeThenExhausted) {
  const std::string_view content = "q 1 0 0 1 5 5 cm Q 7";
  ContentTokenizer t(as_bytes(content));
  Ops got;
  while (auto op = tokenize_content(t)) got.push_back(testing::show(*op));
  EXPECT_EQ(got, (Ops{"q [0,1)", "1 0 0 1 5 5 cm [2,16)", "Q [17,18)"}));
  EXPECT_EQ(t.skipped(), 1u);
  EXPECT_FALSE(tokenize_content(t).has_value());
  EXPECT_EQ(t.skipped(), 1u);
}

// The operations own their bytes: the buffer may go before they do.
TEST(ContentTokenizer, OperationsOutliveTheBuffer) {
  std::vector<Operation> ops;
  {
    std::string content = "/F1 12 Tf (hello) Tj BI /F /X ID data EI";
    ops = parse_content(as_bytes(content)).operations;
    content.assign(content.size(), 'z');
  }
  EXPECT_EQ(show_all(ops, false), (Ops{"/F1 12 Tf", "(hello) Tj", "BI <</F /X>> 'data'"}));
}

struct FlagsCase {
  std::string_view name;
  std::string_view content;
  std::vector<std::size_t> boundaries;
  std::vector<SegmentCommentFlags> flags;
};

TEST(ParseContent, CommentFlags) {
  using F = SegmentCommentFlags;
  const FlagsCase cases[] = {
      {"comment over the first boundary", "q %ab\nQ", {4, 7}, {F{false, true}, F{true, false}}},
      {"boundary after the comment's last byte", "q %ab\nQ", {5}, {F{false, true}}},
      {"boundary behind the line end", "q %ab\nQ", {6}, {F{false, false}}},
      {"boundary after the next operator", "q %ab\nQ", {7}, {F{false, false}}},
      {"boundary before the comment", "q\nQ %c", {2, 7}, {F{}, F{}}},
      {"boundary 0", "%x\nq", {0}, {F{false, true}}},
      {"comment to the end", "q %abc", {5, 6}, {F{false, true}, F{true, true}}},
      {"two comments", "%a\n%b\nq", {2, 5}, {F{false, true}, F{true, true}}},
      {"percent inside a string", "(%x) Tj", {3}, {F{}}},
      {"percent inside an image dictionary", "BI /W %c\n1", {8}, {F{}}},
      {"no comments", "q Q", {1, 2}, {F{}, F{}}},
  };
  for (const FlagsCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_content(as_bytes(c.content), c.boundaries).comment_flags, c.flags);
  }
}

TEST(Segments, Lookups) {
  JoinedContent joined;
  joined.segment_ends = {10, 20};
  EXPECT_EQ(segment_of_offset(joined, 0), 0u);
  EXPECT_EQ(segment_of_offset(joined, 9), 0u);
  EXPECT_EQ(segment_of_offset(joined, 10), 1u);
  EXPECT_EQ(segment_of_offset(joined, 25), 1u);

  Operation op = Operation::make("q");
  op.start = 5, op.end = 10;
  EXPECT_EQ(segments_of_operation(joined, op), Span(0, 0));
  op.end = 11;
  EXPECT_EQ(segments_of_operation(joined, op), Span(0, 1));
  op.start = op.end = 0;
  EXPECT_EQ(segments_of_operation(joined, op), Span(0, 0));

  const JoinedContent none;
  EXPECT_EQ(segment_of_offset(none, 42), 0u);
  op.start = 15, op.end = 30;
  EXPECT_EQ(segments_of_operation(none, op), Span(0, 0));
}

// Streams joined with their spaces: operations map back to their stream, and
// a comment left open at the end of a stream runs on into the next one, which
// the flags show.
TEST(Segments, JoinedStreams) {
  auto join = [](std::initializer_list<std::string_view> streams) {
    JoinedContent joined;
    for (std::string_view s : streams) {
      joined.data.insert(joined.data.end(), s.begin(), s.end());
      joined.data.push_back(' ');
      joined.segment_ends.push_back(joined.data.size());
    }
    return joined;
  };
  const JoinedContent closed = join({"q 1 0 0 1 0 0 cm %note\n", "Q"});
  ParsedContent parsed = parse_content(closed.data, closed.segment_ends);
  ASSERT_EQ(parsed.operations.size(), 3u);
  EXPECT_EQ(segments_of_operation(closed, parsed.operations[1]), Span(0, 0));
  EXPECT_EQ(segments_of_operation(closed, parsed.operations[2]), Span(1, 1));
  EXPECT_EQ(segment_comment_flags(closed, parsed), (std::vector<SegmentCommentFlags>{{}, {}}));

  const JoinedContent open = join({"q 1 0 0 1 0 0 cm %note", "Q"});
  parsed = parse_content(open.data, open.segment_ends);
  EXPECT_EQ(show_all(parsed.operations, false), (Ops{"q", "1 0 0 1 0 0 cm"}));
  EXPECT_EQ(segment_comment_flags(open, parsed),
            (std::vector<SegmentCommentFlags>{{false, true}, {true, true}}));

  const JoinedContent joined = join({"q", "Q"});
  ParsedContent short_flags;
  short_flags.comment_flags = {{true, true}};
  EXPECT_EQ(segment_comment_flags(joined, short_flags),
            (std::vector<SegmentCommentFlags>{{true, true}, {false, false}}));
  JoinedContent one;
  one.segment_ends = {3};
  ParsedContent long_flags;
  long_flags.comment_flags = {{}, {}, {true, false}};
  EXPECT_EQ(segment_comment_flags(one, long_flags).size(), 3u);
}

}  // namespace
}  // namespace pdfdrell::content
