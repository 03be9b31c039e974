#include "engine/content/inline_image.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/cos/serialize.h"
#include "engine/content/interpreter_route.h"

namespace pdfdrell::content {
namespace {

std::string show_dictionary(const cos::Dictionary& d) {
  ByteVector out;
  cos::serialize_object(cos::Object(d), out);
  return std::string(as_chars(out));
}

// What read_inline_image answered, in a form a table can hold.
struct Answer {
  bool image = false;
  std::string dictionary;  // as written by the object writer
  std::string data;
  std::size_t end = 0;
  bool fallback = false;

  friend bool operator==(const Answer&, const Answer&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Answer& a) {
    return os << "{image " << a.image << " dict " << a.dictionary << " data '" << a.data << "' end "
              << a.end << " fallback " << a.fallback << "}";
  }
};

Answer read_first_image(std::string_view content) {
  const std::size_t s = content.find("BI");
  const InlineImageRead r = read_inline_image(as_bytes(content), s, s + 2);
  Answer a;
  a.image = r.image.has_value();
  if (r.image) {
    a.dictionary = show_dictionary(r.image->dictionary);
    a.data = std::string(as_chars(r.image->data));
  }
  a.end = r.end;
  a.fallback = r.fallback;
  return a;
}

// The offset just behind the n-th "EI" (1-based) of the content.
std::size_t after_ei(std::string_view content, int nth) {
  std::size_t p = 0;
  for (int i = 0; i < nth; ++i) p = content.find("EI", i == 0 ? 0 : p) + 2;
  return p;
}

struct FallbackCase {
  std::string_view name;
  std::string_view content;
  bool image;
  std::string_view dictionary;
  std::string_view data;
  int end_after_ei;  // 0: the end of the content
  bool fallback;
};

// No interpreter is installed, so the dictionary rules and fallback rules a-e
// settle every image.
TEST(InlineImage, FallbackRules) {
  const FallbackCase cases[] = {
      // The content ends inside the dictionary: what was read is the image.
      {"ends after a pair", "BI /W 1", true, "<</W 1>>", "", 0, false},
      {"ends after BI", "BI", true, "<<>>", "", 0, false},
      {"repeated key keeps first place", "BI /W 1 /H 1 /W 2", true, "<</W 2/H 1>>", "", 0, false},
      {"comment inside dictionary", "BI /W %c\n 1", true, "<</W 1>>", "", 0, false},
      // A key without a value, or a key that is no name: the image is dropped.
      {"key without value", "BI /W", false, "", "", 0, true},
      {"number for a key", "BI 5 ID xx EI Q", false, "", "", 1, true},
      {"unreadable, no EI", "BI 5 ID xx", false, "", "", 0, true},
      {"ID run into data is no keyword", "BI IDabc EI", false, "", "", 1, true},
      // Rule c: the computed length wins over an "EI" inside the data.
      {"c: gray", "BI /W 4 /H 1 /BPC 8 /CS /G ID a EI EI Q", true,
       "<</W 4/H 1/BPC 8/CS /G>>", "a EI", 2, true},
      {"c: full names", "BI /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 ID abc EI defgh EI",
       true, "<</Width 2/Height 2/ColorSpace /DeviceRGB/BitsPerComponent 8>>", "abc EI defgh", 2,
       true},
      {"c: whole reals", "BI /W 4.0 /H 1 /BPC 8.0 /CS /G ID a EI EI Q", true,
       "<</W 4/H 1/BPC 8/CS /G>>", "a EI", 2, true},
      {"c: mask rows round up", "BI /IM true /W 9 /H 2 ID x EI EI", true, "<</IM true/W 9/H 2>>",
       "x EI", 2, true},
      {"c: mask with BPC 1", "BI /IM true /BPC 1 /W 8 /H 1 ID EEI", true,
       "<</IM true/BPC 1/W 8/H 1>>", "E", 1, true},
      {"c: indexed", "BI /CS [/I /RGB 1 <00>] /BPC 8 /W 2 /H 1 ID EI EI Q", true,
       "<</CS [/I /RGB 1 <00>]/BPC 8/W 2/H 1>>", "EI", 2, true},
      {"c: cmyk 16 bits", "BI /CS /CMYK /BPC 16 /W 1 /H 1 ID 12345678\nEI", true,
       "<</CS /CMYK/BPC 16/W 1/H 1>>", "12345678", 1, true},
      // Rule c refuses; the search (rule e) decides.
      {"c: white space before X", "BI /W 3 /H 1 /BPC 8 /CS /G ID ab EI Q", true,
       "<</W 3/H 1/BPC 8/CS /G>>", "ab", 1, true},
      {"c: indexed over 8 bits", "BI /CS [/I /RGB 1 <00>] /BPC 16 /W 2 /H 1 ID abcd EI", true,
       "<</CS [/I /RGB 1 <00>]/BPC 16/W 2/H 1>>", "abcd", 1, true},
      {"c: BPC missing", "BI /CS /G /W 1 /H 1 ID a EI", true, "<</CS /G/W 1/H 1>>", "a", 1, true},
      {"c: BPC 3", "BI /CS /G /BPC 3 /W 8 /H 1 ID abc EI", true, "<</CS /G/BPC 3/W 8/H 1>>",
       "abc", 1, true},
      {"c: mask BPC 8", "BI /IM true /BPC 8 /W 8 /H 1 ID abc EI", true,
       "<</IM true/BPC 8/W 8/H 1>>", "abc", 1, true},
      {"c: mask not boolean", "BI /IM 1 /W 8 /H 1 ID abc EI", true, "<</IM 1/W 8/H 1>>", "abc", 1,
       true},
      {"c: width 0", "BI /W 0 /H 1 /CS /G /BPC 8 ID abc EI", true, "<</W 0/H 1/CS /G/BPC 8>>",
       "abc", 1, true},
      {"c: fractional height", "BI /W 1 /H 1.5 /CS /G /BPC 8 ID abc EI", true,
       "<</W 1/H 1.5/CS /G/BPC 8>>", "abc", 1, true},
      {"c: unknown colour space", "BI /W 1 /H 1 /CS /Lab /BPC 8 ID abc EI", true,
       "<</W 1/H 1/CS /Lab/BPC 8>>", "abc", 1, true},
      {"c: length overflows", "BI /W 9223372036854775807 /H 9223372036854775807 /CS /CMYK /BPC 16 ID abc EI",
       true, "<</W 9223372036854775807/H 9223372036854775807/CS /CMYK/BPC 16>>", "abc", 1, true},
      {"c: data reaches the end", "BI /W 1 /H 1 /CS /G /BPC 8 ID x", true,
       "<</W 1/H 1/CS /G/BPC 8>>", "x", 0, true},
      {"c: only white space after", "BI /W 1 /H 1 /CS /G /BPC 8 ID x   ", true,
       "<</W 1/H 1/CS /G/BPC 8>>", "x   ", 0, true},
      {"c: EI run on", "BI /W 1 /H 1 /CS /G /BPC 8 ID x EIQ EI", true,
       "<</W 1/H 1/CS /G/BPC 8>>", "x EIQ", 2, true},
      // Rule b: full and abbreviated keys that disagree leave rule c out.
      {"b: W and Width differ", "BI /W 4 /Width 5 /H 1 /BPC 8 /CS /G ID a EI EI Q", true,
       "<</W 4/Width 5/H 1/BPC 8/CS /G>>", "a", 1, true},
      {"b: equal pair keeps c", "BI /W 4 /Width 4 /H 1 /BPC 8 /CS /G ID a EI EI Q", true,
       "<</W 4/Width 4/H 1/BPC 8/CS /G>>", "a EI", 2, true},
      // Rule a: a filter leaves rules b and c out.
      {"a: filter skips c", "BI /W 4 /H 1 /BPC 8 /CS /G /F /Fl ID a EI EI Q", true,
       "<</W 4/H 1/BPC 8/CS /G/F /Fl>>", "a", 1, true},
      {"a: empty filter array keeps c", "BI /W 4 /H 1 /BPC 8 /CS /G /Filter [] ID a EI EI Q", true,
       "<</W 4/H 1/BPC 8/CS /G/Filter []>>", "a EI", 2, true},
      {"a: null Filter, F given", "BI /W 4 /H 1 /BPC 8 /CS /G /Filter null /F /Fl ID a EI EI Q",
       true, "<</W 4/H 1/BPC 8/CS /G/Filter null/F /Fl>>", "a", 1, true},
      // Rule d: the declared length; the byte before it is not examined.
      {"d: L", "BI /F /DCT /L 3 ID ab EI Q", true, "<</F /DCT/L 3>>", "ab ", 1, true},
      {"d: Length", "BI /F /DCT /Length 5 ID ab EI EI Q", true, "<</F /DCT/Length 5>>", "ab EI",
       2, true},
      {"d: L 0", "BI /F /DCT /L 0 ID EI Q", true, "<</F /DCT/L 0>>", "", 1, true},
      {"d: L wins over Length", "BI /F /DCT /L 2 /Length 5 ID ab EI EI Q", true,
       "<</F /DCT/L 2/Length 5>>", "ab", 1, true},
      {"d: bad L does not fall to Length", "BI /F /DCT /L /x /Length 5 ID ab EI EI Q", true,
       "<</F /DCT/L /x/Length 5>>", "ab", 1, true},
      {"d: negative L", "BI /F /DCT /L -1 ID ab EI Q", true, "<</F /DCT/L -1>>", "ab", 1, true},
      {"d: past the end", "BI /F /DCT /L 99 ID ab EI Q", true, "<</F /DCT/L 99>>", "ab", 1, true},
      {"d: no EI after", "BI /F /DCT /L 1 ID ab EI Q", true, "<</F /DCT/L 1>>", "ab", 1, true},
      // Rule e: the search, with the filter's end marker.
      {"e: AHx marker", "BI /F /AHx ID 41>EI Q", true, "<</F /AHx>>", "41>", 1, true},
      {"e: ASCIIHexDecode in array", "BI /Filter [/ASCIIHexDecode /FlateDecode] ID 41>EI Q", true,
       "<</Filter [/ASCIIHexDecode /FlateDecode]>>", "41>", 1, true},
      {"e: A85 marker", "BI /F /A85 ID 87cUR~>EI Q", true, "<</F /A85>>", "87cUR~>", 1, true},
      {"e: marker of a later filter ignored", "BI /F [/Fl /AHx] ID 41>EI Q EI", true,
       "<</F [/Fl /AHx]>>", "41>EI Q", 2, true},
      {"e: no marker without filter", "BI /F /Fl ID 41>EI Q", true, "<</F /Fl>>", "41>EI Q", 0,
       true},
      {"e: binary gap carries on", "BI /F /DCT ID xx EI \x80\x81 EI Q", true, "<</F /DCT>>",
       "xx EI \x80\x81", 2, true},
      {"e: text gap stops", "BI /F /DCT ID xx EI ab EI Q", true, "<</F /DCT>>", "xx", 1, true},
      {"e: gap with another image", "BI /F /DCT ID xx EI \x80 BI /F /DCT ID yy EI Q", true,
       "<</F /DCT>>", "xx", 1, true},
      {"e: gap starting with BI", "BI /F /DCT ID xx EI\nBI\x80 EI Q", true, "<</F /DCT>>",
       "xx EI\nBI\x80", 2, true},
      {"e: gap is just BI", "BI /F /DCT ID x EI BI EI", true, "<</F /DCT>>", "x", 1, true},
      {"e: BI run into a word", "BI /F /DCT ID xx EI \x80 BIx EI Q", true, "<</F /DCT>>",
       "xx EI \x80 BIx", 2, true},
      {"e: EI run into a word", "BI /F /DCT ID a EIx b EI Q", true, "<</F /DCT>>", "a EIx b", 2,
       true},
      {"e: EI at the data start", "BI /F /DCT ID EI Q", true, "<</F /DCT>>", "", 1, true},
      {"e: no EI", "BI /F /X ID abc", true, "<</F /X>>", "abc", 0, true},
      {"e: one byte behind ID skipped", "BI /F /X ID\n\nabc EI", true, "<</F /X>>", "\nabc", 1,
       true},
      {"e: nothing behind ID", "BI /F /X ID", true, "<</F /X>>", "", 0, true},
  };
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(c.name);
    Answer want{c.image, std::string(c.dictionary), std::string(c.data),
                c.end_after_ei == 0 ? c.content.size() : after_ei(c.content, c.end_after_ei),
                c.fallback};
    if (!want.image) want.dictionary.clear(), want.data.clear();
    EXPECT_EQ(read_first_image(c.content), want);
  }
}

TEST(InlineImage, FindEnd) {
  struct Case {
    std::string_view buffer;
    std::size_t from;
    std::string_view terminator;
    std::optional<InlineImageEnd> end;
  };
  const Case cases[] = {
      {"EI", 0, "", InlineImageEnd{0, 2}},
      {"E", 0, "", std::nullopt},
      {"xEI", 2, "", std::nullopt},  // from + 2 > n
      {"a EI", 0, "", InlineImageEnd{1, 4}},
      {"aEI EI", 0, "", InlineImageEnd{3, 6}},
      {"a EIb EI/", 0, "", InlineImageEnd{5, 8}},
      {"a>EI", 0, ">", InlineImageEnd{2, 4}},
      {"a>EI", 2, ">", InlineImageEnd{2, 4}},  // at `from` itself
      {">EI", 1, ">", InlineImageEnd{1, 3}},
      {"~>EI", 1, "~>", std::nullopt},  // the marker starts before `from`
      {"a~>EI ", 0, "~>", InlineImageEnd{3, 5}},
      {"\nEI", 1, "", InlineImageEnd{1, 3}},  // at `from`: the newline is not looked at
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buffer);
    const auto got = find_inline_image_end(as_bytes(c.buffer), c.from, c.terminator);
    ASSERT_EQ(got.has_value(), c.end.has_value());
    if (got) {
      EXPECT_EQ(got->data_end, c.end->data_end);
      EXPECT_EQ(got->after_ei, c.end->after_ei);
    }
  }
}

// A stand-in for the page interpreter: answers with offsets a test sets, as a
// view into the bytes it was given or as a copy.
struct FakeInterpreter {
  bool answers = true;
  bool is_inline_image = true;
  bool copies = false;  // hands back data in a buffer of its own
  std::size_t data_begin = 0, data_end = 0, end = 0;
  std::size_t calls = 0;
  std::size_t given_size = 0;
};
FakeInterpreter g_fake;
ByteVector g_copy;

std::optional<FirstInstruction> fake_reader(ByteSpan content) noexcept {
  ++g_fake.calls;
  g_fake.given_size = content.size();
  if (!g_fake.answers) return std::nullopt;
  FirstInstruction out;
  out.is_inline_image = g_fake.is_inline_image;
  if (g_fake.data_end <= content.size() && g_fake.data_begin <= g_fake.data_end) {
    ByteSpan view = content.subspan(g_fake.data_begin, g_fake.data_end - g_fake.data_begin);
    if (g_fake.copies) {
      g_copy.assign(view.begin(), view.end());
      view = ByteSpan(g_copy);
    }
    out.raw_data = view;
  } else {
    out.raw_data = ByteSpan(content.data() + g_fake.data_begin, g_fake.data_end - g_fake.data_begin);
  }
  out.end = g_fake.end;
  return out;
}

class InterpreterRoute : public ::testing::Test {
 protected:
  void SetUp() override { g_fake = FakeInterpreter{}; }
  ScopedFirstInstructionReader installed_{fake_reader};
};

// The route's answer is taken only when it is an inline image whose data views
// the bytes handed over and whose reading stopped just behind "EI".
TEST_F(InterpreterRoute, AcceptanceConditions) {
  // Offsets below are counted from "BI", which stands at 2.
  const std::string_view content = "q BI /W 4 /H 1 /BPC 8 /CS /G ID a EI EI  \nQ";
  //                                  0123456789012345678901234567890123456789
  const std::size_t ds = content.find("ID") + 3 - 2;  // "a EI"
  const std::size_t rule_c_end = after_ei(content, 2);
  struct Case {
    std::string_view name;
    FakeInterpreter fake;
    std::string_view data;  // empty with route_taken false: the fallback answer
    std::size_t end;
    bool route_taken;
  };
  const std::size_t r1 = content.find("EI") + 2 - 2;  // behind the first EI, from BI
  const Case cases[] = {
      {"view ending at the first EI", {true, true, false, ds, ds + 1, r1}, "a", 2 + r1, true},
      {"white space behind EI is stepped back over",
       {true, true, false, ds, ds + 4, rule_c_end - 2 + 3}, "a EI", rule_c_end, true},
      {"trailing white space before EI leaves the data", {true, true, false, ds, ds + 2, r1},
       "a", 2 + r1, true},
      {"copied data", {true, true, true, ds, ds + 1, r1}, "a EI", rule_c_end, false},
      {"no answer", {false, true, false, ds, ds + 1, r1}, "a EI", rule_c_end, false},
      {"not an inline image", {true, false, false, ds, ds + 1, r1}, "a EI", rule_c_end, false},
      {"stopped inside EI", {true, true, false, ds, ds + 1, r1 - 1}, "a EI", rule_c_end, false},
      {"stopped past the bytes", {true, true, false, ds, ds + 1, content.size()}, "a EI",
       rule_c_end, false},
      {"EI inside the data", {true, true, false, ds, ds + 4, r1}, "a EI", rule_c_end, false},
      {"data past the bytes", {true, true, false, ds, content.size(), content.size() - 2}, "a EI",
       rule_c_end, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_fake = c.fake;
    const InlineImageRead r = read_inline_image(as_bytes(content), 2, 4);
    EXPECT_EQ(g_fake.calls, 1u);
    EXPECT_EQ(g_fake.given_size, content.size() - 2);
    ASSERT_TRUE(r.image.has_value());
    EXPECT_EQ(as_chars(r.image->data), c.data);
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(r.fallback, !c.route_taken);
    EXPECT_EQ(show_dictionary(r.image->dictionary), "<</W 4/H 1/BPC 8/CS /G>>");
  }
}

// White space that the interpreter counts as data in front of "EI" is left out.
TEST_F(InterpreterRoute, DropsWhiteSpaceBeforeEi) {
  const std::string_view content = "BI /F /Fl ID xy\nEI Q";
  const std::size_t ds = content.find("xy");
  g_fake = {true, true, false, ds, ds + 3, ds + 5};
  const InlineImageRead r = read_inline_image(as_bytes(content), 0, 2);
  ASSERT_TRUE(r.image.has_value());
  EXPECT_EQ(as_chars(r.image->data), "xy");
  EXPECT_EQ(r.end, ds + 5);
  EXPECT_FALSE(r.fallback);
}

// An unreadable dictionary still learns its end from the interpreter, but the
// image is dropped and counted as settled by the fallback.
TEST_F(InterpreterRoute, UnreadableDictionary) {
  const std::string_view content = "BI 5 /W ID xx EI junk EI Q";
  const std::size_t ds = content.find("xx");
  g_fake = {true, true, false, ds, ds + 2, after_ei(content, 1)};
  const InlineImageRead r = read_inline_image(as_bytes(content), 0, 2);
  EXPECT_FALSE(r.image.has_value());
  EXPECT_EQ(r.end, after_ei(content, 1));
  EXPECT_TRUE(r.fallback);

  g_fake.answers = false;  // the fallback search starts at the unreadable key
  EXPECT_EQ(read_inline_image(as_bytes(content), 0, 2).end, after_ei(content, 1));
}

// Content that ends inside the dictionary never reaches the interpreter.
TEST_F(InterpreterRoute, NotAskedWhenContentEndsInDictionary) {
  const InlineImageRead r = read_inline_image(as_bytes(std::string_view("BI /W 1")), 0, 2);
  EXPECT_EQ(g_fake.calls, 0u);
  EXPECT_TRUE(r.image.has_value());
  EXPECT_FALSE(r.fallback);
}

}  // namespace
}  // namespace pdfdrell::content
