#include <gtest/gtest.h>

#include "engine/cos/document/objects.h"
#include "engine/fonts/cmap_tokenizer.h"
#include "engine/fonts/full_font.h"
#include "engine/fonts/pdf/font_dictionary_utils.h"

namespace pdfdrell::fonts {
namespace {

using Kind = CmapRawToken::Kind;

struct Expected {
  Kind kind;
  std::string_view bytes;  // the slice, or the decoded bytes for Hex
};

std::vector<Expected> expected(std::initializer_list<Expected> list) { return list; }

TEST(CmapTokenizer, RawTokens) {
  struct Case {
    std::string_view input;
    std::vector<Expected> tokens;
  };
  const Case kCases[] = {
      {"/CMapName /PDUnicode def",
       expected({{Kind::Raw, "/CMapName"}, {Kind::Raw, "/PDUnicode"}, {Kind::Raw, "def"}})},
      {"<0041>", expected({{Kind::Hex, std::string_view("\0A", 2)}})},
      {"< 00 4 1 >", expected({{Kind::Hex, std::string_view("\0A", 2)}})},
      {"<>", expected({{Kind::Malformed, "<>"}})},
      {"<123>", expected({{Kind::Malformed, "<123>"}})},
      {"<00G1>", expected({{Kind::Malformed, "<00G1>"}})},
      {"<0041", expected({{Kind::Malformed, "<0041"}})},
      {"(a\\)b)", expected({{Kind::Raw, "(a\\)b)"}})},
      {"(a(b)c) x", expected({{Kind::Raw, "(a(b)c)"}, {Kind::Raw, "x"}})},
      {"% comment\nendcmap", expected({{Kind::Raw, "endcmap"}})},
      {"<< /Registry", expected({{Kind::Raw, "<<"}, {Kind::Raw, "/Registry"}})},
      {"[1 2]>>} > ) {", expected({{Kind::ArrayStart, "["}, {Kind::Raw, "1"}, {Kind::Raw, "2"},
                                   {Kind::ArrayEnd, "]"}, {Kind::Raw, ">>"}, {Kind::Raw, "}"},
                                   {Kind::Raw, ">"}, {Kind::Raw, ")"}, {Kind::Raw, "{"}})},
      {"/A/B", expected({{Kind::Raw, "/A"}, {Kind::Raw, "/B"}})},
      {"", expected({})},
      {" \t% only a comment", expected({})},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.input);
    CmapTokenizer cursor(as_bytes(k.input));
    for (const Expected& want : k.tokens) {
      CmapRawToken token = next_raw_cmap_token(cursor);
      ASSERT_EQ(token.kind, want.kind);
      if (want.kind == Kind::Hex) {
        EXPECT_EQ(as_chars(token.hex), want.bytes);
      } else {
        EXPECT_EQ(as_chars(token.bytes), want.bytes);
      }
    }
    EXPECT_EQ(next_raw_cmap_token(cursor).kind, Kind::End);
    EXPECT_EQ(next_raw_cmap_token(cursor).kind, Kind::End);  // and stays there
  }
}

TEST(CmapTokenizer, TheDecodedViewReadsDamagedStringsLeniently) {
  CmapTokenizer cursor(as_bytes(std::string_view("<00G41> <123> (a\\051b) /Name")));
  EXPECT_EQ(next_cmap_token(cursor).text, std::string_view("\0A", 2));
  EXPECT_EQ(next_cmap_token(cursor).text, "\x12\x30");
  EXPECT_EQ(next_cmap_token(cursor).text, "a)b");
  CmapToken name = next_cmap_token(cursor);
  EXPECT_EQ(name.kind, CmapToken::Kind::Name);
  EXPECT_EQ(name.text, "Name");
}

TEST(CmapUtilities, NumberWords) {
  struct Case {
    std::string_view word;
    std::optional<std::uint32_t> value;
  };
  const Case kCases[] = {{"42", 42},         {"+42", 42},          {"-1", std::nullopt},
                         {"4294967296", std::nullopt}, {"+", std::nullopt},
                         {"4294967295", 4294967295u},  {"4x", std::nullopt}};
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.word);
    CmapTokenizer cursor(as_bytes(k.word));
    EXPECT_EQ(parse_cmap_u32(next_raw_cmap_token(cursor)), k.value);
  }
  CmapTokenizer hex(as_bytes(std::string_view("<01>")));
  EXPECT_EQ(parse_cmap_u32(next_raw_cmap_token(hex)), std::nullopt);
  EXPECT_EQ(parse_cmap_u32(CmapRawToken{Kind::Raw, {}, {}}), std::nullopt);  // an empty word
}

TEST(CmapUtilities, DestinationTexts) {
  EXPECT_EQ(utf16_destination_text(ByteVector{0x00, 0x41, 0xD8, 0x3D}), "A\xEF\xBF\xBD");
  EXPECT_EQ(utf16_destination_text(ByteVector{0x00, 0x41, 0x00}), std::string("A\0", 2));
}

TEST(CmapUtilities, FlattenedRanges) {
  struct Case {
    const char* what;
    std::vector<CodeRange> ranges;
    bool later_wins;
    std::vector<CodeSegment> segments;
  };
  const Case kCases[] = {
      {"overlap, later wins", {{10, 20}, {15, 30}}, true,
       {{10, true, 0}, {15, true, 1}, {31, false, 0}}},
      {"overlap, earlier wins", {{10, 20}, {15, 30}}, false,
       {{10, true, 0}, {21, true, 1}, {31, false, 0}}},
      {"adjacent", {{10, 20}, {21, 30}}, true, {{10, true, 0}, {21, true, 1}, {31, false, 0}}},
      {"a gap", {{0, 5}, {10, 12}}, true,
       {{0, true, 0}, {6, false, 0}, {10, true, 1}, {13, false, 0}}},
      {"up to the last code", {{4294967290u, 4294967295u}}, true,
       {{4294967290u, true, 0}, {4294967296ull, false, 0}}},
      {"identical, later wins", {{5, 6}, {5, 6}}, true, {{5, true, 1}, {7, false, 0}}},
      {"none", {}, true, {}},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(flatten_code_ranges(k.ranges, k.later_wins), k.segments);
  }
}

TEST(CmapUtilities, RangeBudget) {
  std::vector<BfRangeEntry> entries;
  std::uint32_t budget = 3, sequence = 0;
  EXPECT_TRUE(push_bfrange_entry(entries, budget, sequence, 1, 2, {0x41}));
  EXPECT_EQ(budget, 1u);
  EXPECT_EQ(entries.back().order, 1u);
  EXPECT_FALSE(push_bfrange_entry(entries, budget, sequence, 3, 4, {0x42}));
  EXPECT_EQ(budget, 1u);
  EXPECT_EQ(sequence, 1u);
  EXPECT_EQ(entries.size(), 1u);
  std::uint32_t plenty = 10, full = 0xFFFFFFFFu;
  EXPECT_TRUE(push_bfrange_entry(entries, plenty, full, 3, 4, {}));
  EXPECT_EQ(entries.back().order, 0xFFFFFFFFu);
}

TEST(CmapUtilities, KeepsTheSmallestValue) {
  std::map<std::uint32_t, std::uint32_t> map;
  for (std::uint32_t v : {7u, 3u, 9u}) insert_keeping_smallest(map, 1, v);
  EXPECT_EQ(map.at(1), 3u);
}

TEST(CmapUtilities, DictionariesAndNumbers) {
  cos::Document document = cos::Document::create();
  cos::Object stream = add_stream_object(document, as_bytes(std::string_view("x")));
  auto dict = resolve_dictionary(document, &stream);
  ASSERT_TRUE(dict);
  EXPECT_TRUE(dict->empty());
  cos::Object name = cos::Object::new_name("X");
  EXPECT_EQ(resolve_dictionary(document, &name), std::nullopt);
  EXPECT_EQ(resolve_dictionary(document, nullptr), std::nullopt);

  cos::Object numbers(cos::Array{cos::Object(1), cos::Object(2.5), cos::Object::new_name("X"),
                                 cos::Object(cos::PdfString{"s"})});
  EXPECT_EQ(number_array(document, &numbers), (std::vector<double>{1, 2.5, 0, 0}));
  cos::Object dictionary(cos::Dictionary{});
  EXPECT_TRUE(number_array(document, &dictionary).empty());
}

}  // namespace
}  // namespace pdfdrell::fonts
