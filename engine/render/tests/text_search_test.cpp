#include <gtest/gtest.h>

#include "engine/render/tests/text_test_support.h"
#include "engine/render/text/search.h"

namespace pdfdrell::render {
namespace {

using testing::chars;
using testing::page_from;
using Ranges = std::vector<TextRange>;

constexpr std::uint64_t kAll = UINT64_MAX;

// U+FB01, U+FB03, U+00AD, U+200B, a CJK ideograph pair.
const std::string kFi = "\xEF\xAC\x81";
const std::string kFfi = "\xEF\xAC\x83";
const std::string kSoft = "\xC2\xAD";
const std::string kZwsp = "\xE2\x80\x8B";
const std::string kZhong = "\xE4\xB8\xAD";
const std::string kWen = "\xE6\x96\x87";

TEST(PageSearch, QueriesThatFindNothing) {
  const PageText page = page_from({chars("some text")});
  EXPECT_TRUE(page.search("text", false, false, 0).empty());
  for (const std::string& q : std::vector<std::string>{"", "   ", "\t \t", kSoft, kZwsp + kZwsp, "some text and more"}) {
    SCOPED_TRACE(q);
    EXPECT_TRUE(page.search(q, false, false, kAll).empty());
  }
}

TEST(PageSearch, Matches) {
  struct Case {
    std::string_view name;
    PageText page;
    std::string query;
    bool case_sensitive, whole_words;
    Ranges found;
  };
  const Case cases[] = {
      {"white space in the query collapses", page_from({chars("a red car")}), "  red   car ", false, false, {{1, 7}}},
      {"a line break matches a space", page_from({chars("a red"), chars("car")}), "red car", false, false, {{1, 7}}},
      {"case is lowered, not folded", page_from({chars("stra\xC3\x9F" "e")}), "STRASSE", false, false, {}},
      {"dotted and dotless i", page_from({{"I", "i", "\xC4\xB1", "\xC4\xB0"}}), "i", false, false, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
      {"sigmas", page_from({{"\xCF\x83", "\xCF\x82"}}), "\xCE\xA3", false, false, {{0, 1}, {1, 2}}},
      {"case kept", page_from({chars("word Word")}), "Word", true, false, {{4, 8}}},
      {"ligature glyph", page_from({{"a", kFi, "x"}}), "fi", false, false, {{1, 2}}},
      {"match ending inside a glyph takes the glyph", page_from({{"a", kFfi}}), "af", false, false, {{0, 2}}},
      {"two matches in one glyph", page_from({{kFfi}}), "f", false, false, {{0, 1}, {0, 1}}},
      {"no overlapping matches", page_from({chars("aaaa")}), "aa", false, false, {{0, 2}, {2, 4}}},
      {"whole words: inside a word", page_from({chars("concatenate")}), "cat", false, true, {}},
      {"whole words: digit after", page_from({chars("cat5")}), "cat", false, true, {}},
      {"whole words: full stop", page_from({chars("a cat.")}), "cat", false, true, {{1, 4}}},
      {"whole words: parentheses", page_from({chars("(cat)")}), "cat", false, true, {{1, 4}}},
      {"whole words: before an ideograph", page_from({{"c", "a", "t", kZhong}}), "cat", false, true, {{0, 3}}},
      {"whole words: rejected match lets an overlapping one through", page_from({chars("aaa aa")}), "aa", false, true, {{3, 5}}},
      {"zero-width space joins", page_from({{"foo" + kZwsp + "bar"}}), "foobar", false, false, {{0, 1}}},
      {"zero-width space is a word boundary", page_from({chars("foo"), {kZwsp + "bar"}}), "bar", false, true, {{3, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.page.search(c.query, c.case_sensitive, c.whole_words, kAll), c.found);
  }
}

TEST(PageSearch, Hyphenation) {
  // "exam-" ends one line, "ple" begins the next.
  const PageText hard = page_from({chars("an exam-"), chars("ple here")});
  for (const std::string_view q : {"example", "exam-ple", "exam- ple"}) {
    SCOPED_TRACE(q);
    EXPECT_EQ(hard.search(q, false, false, kAll), (Ranges{{2, 10}}));
  }
  EXPECT_EQ(hard.search("exam", false, false, kAll), (Ranges{{2, 6}}));
  EXPECT_EQ(hard.search("exam", false, false, 1), (Ranges{{2, 6}}));

  // A soft hyphen needs no extra pass: the break adds no space.
  std::vector<std::string> first = chars("an exam");
  first.push_back(kSoft);
  const PageText soft = page_from({first, chars("ple here")});
  EXPECT_EQ(soft.search("example", false, false, kAll), (Ranges{{2, 10}}));
  EXPECT_TRUE(soft.search("exam ple", false, false, kAll).empty());
}

TEST(PageSearch, LineJoins) {
  const PageText latin = page_from({chars("end of"), chars("line")});
  EXPECT_EQ(latin.search("of line", false, false, kAll), (Ranges{{3, 9}}));
  EXPECT_TRUE(latin.search("ofline", false, false, kAll).empty());

  // Ideographs wrapped to the line right below join without a space; a line
  // far below gets one.
  const PageText wrapped = page_from({{kZhong, kZhong}, {kWen, kWen}});
  EXPECT_EQ(wrapped.search(kZhong + kWen, false, false, kAll), (Ranges{{1, 3}}));
  const PageText far = page_from({{kZhong, kZhong}, {kWen, kWen}}, 50);
  EXPECT_TRUE(far.search(kZhong + kWen, false, false, kAll).empty());
  EXPECT_EQ(far.search(kZhong + " " + kWen, false, false, kAll), (Ranges{{1, 3}}));
}

TEST(PageSearch, ShortListsReadAsNoBreakAndNoSpace) {
  PageText page = page_from({chars("ab"), chars("cd")});
  page.lines.resize(1);
  page.space_before.clear();
  EXPECT_EQ(page.search("abcd", false, false, kAll), (Ranges{{0, 4}}));
}

TEST(FindInText, Matches) {
  struct Case {
    std::string_view name;
    std::string text, query;
    bool case_sensitive, whole_words;
    std::vector<ByteRange> found;
  };
  const Case cases[] = {
      {"empty text", "", "a", false, false, {}},
      {"empty query", "abc", "", false, false, {}},
      {"blank query", "abc", " \t" + kZwsp, false, false, {}},
      {"hyphen and line feed need the hyphen", "exam-\nple", "exam- ple", false, false, {{0, 9}}},
      {"no hyphen passes", "exam-\nple", "example", false, false, {}},
      {"soft hyphen inside a word", "exam" + kSoft + "ple", "example", false, false, {{0, 9}}},
      {"ligature as a whole character", "a" + kFi + "b", "fi", false, false, {{1, 4}}},
      {"f of a ligature", kFi, "f", false, false, {{0, 3}}},
      {"f of a ligature, whole words", kFi, "f", false, true, {}},
      {"tab", "a\tb", "a b", false, false, {{0, 3}}},
      {"spaces", "a   b", "a b", false, false, {{0, 5}}},
      {"leading white space", "  a b", "a b", false, false, {{2, 5}}},
      {"lowered, not folded", "STRASSE", "stra\xC3\x9F" "e", false, false, {}},
      {"dotted capital i", "\xC4\xB0", "i", false, false, {{0, 2}}},
      {"zero-width space starts a word", "x" + kZwsp + "cat", "cat", false, true, {{4, 7}}},
      {"two in one character", kFfi, "f", false, false, {{0, 3}, {0, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(find_in_text(c.text, c.query, c.case_sensitive, c.whole_words, kAll), c.found);
  }
  EXPECT_TRUE(find_in_text("abc", "b", false, false, 0).empty());
}

TEST(FindInText, InvalidBytesKeepRangesOnTheText) {
  const std::string text = "\xFF" "ab\xC3";
  EXPECT_EQ(find_in_text(text, "ab", false, false, kAll), (std::vector<ByteRange>{{1, 3}}));
}

TEST(NormalizeForSearch, Folding) {
  EXPECT_EQ(normalize_for_search("Ab\xC3\x89" "\xEF\xAC\x81", false), "ab\xC3\xA9" "fi");
  EXPECT_EQ(normalize_for_search("Ab\xEF\xAC\x81", true), "Abfi");
  EXPECT_EQ(normalize_for_search("\xC3\x80\xC3\x9E", false), "\xC3\xA0\xC3\xBE");
  EXPECT_TRUE(is_word_char(U'a'));
  EXPECT_TRUE(is_word_char(U'7'));
  EXPECT_FALSE(is_word_char(U'_'));
  EXPECT_TRUE(is_word_char(0xE9));      // é
  EXPECT_FALSE(is_word_char(0x4E2D));   // CJK ideograph
  EXPECT_TRUE(is_word_char(0x3007));    // ideographic zero: numeric
  EXPECT_FALSE(is_word_char(0x0E01));   // Thai
}

}  // namespace
}  // namespace pdfdrell::render
