#include "engine/filters/filter_kind.h"

#include <gtest/gtest.h>

#include "engine/filters/filter_error.h"
#include "engine/filters/tests/test_util.h"

namespace pdfdrell::filters {
namespace {

TEST(FilterKind, NamesAndAbbreviations) {
  struct Case {
    std::string_view name;
    FilterKind::Variant variant;
    std::string_view canonical;
  };
  constexpr Case kCases[] = {
      {"FlateDecode", FilterKind::Flate, "FlateDecode"},
      {"/FlateDecode", FilterKind::Flate, "FlateDecode"},
      {"Fl", FilterKind::Flate, "FlateDecode"},
      {"LZW", FilterKind::Lzw, "LZWDecode"},
      {"AHx", FilterKind::AsciiHex, "ASCIIHexDecode"},
      {"A85", FilterKind::Ascii85, "ASCII85Decode"},
      {"RL", FilterKind::RunLength, "RunLengthDecode"},
      {"DCT", FilterKind::Dct, "DCTDecode"},
      {"JPXDecode", FilterKind::Jpx, "JPXDecode"},
      {"JBIG2Decode", FilterKind::Jbig2, "JBIG2Decode"},
      {"CCF", FilterKind::CcittFax, "CCITTFaxDecode"},
      {"Crypt", FilterKind::Crypt, "Crypt"},
      // Case matters, and only one solidus is taken off.
      {"flatedecode", FilterKind::Other, "flatedecode"},
      {"//Fl", FilterKind::Other, "/Fl"},
      {"JPX", FilterKind::Other, "JPX"},
      {"", FilterKind::Other, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const FilterKind kind = FilterKind::from_name(c.name);
    EXPECT_EQ(kind.variant(), c.variant);
    EXPECT_EQ(kind.canonical_name(), c.canonical);
  }
}

TEST(FilterKind, OtherNamesBecomeTextWithReplacements) {
  const ByteVector name = testing::bytes({'X', 0xFF, 'Y', 0xE2, 0x82, 'Z', 0xC3, 0xA9});
  EXPECT_EQ(FilterKind::from_name(name).canonical_name(), "X\xEF\xBF\xBDY\xEF\xBF\xBDZ\xC3\xA9");
}

TEST(FilterKind, ComparesByVariantAndName) {
  EXPECT_EQ(FilterKind::from_name("Fl"), FilterKind::Flate);
  EXPECT_NE(FilterKind::from_name("Fl"), FilterKind::Lzw);
  EXPECT_EQ(FilterKind::other("A"), FilterKind::from_name("A"));
  EXPECT_NE(FilterKind::other("A"), FilterKind::other("B"));
}

TEST(FilterError, Texts) {
  EXPECT_EQ(filter_error_text(FilterError::output_limit(1048576)),
            "decoded output exceeds the limit of 1048576 bytes");
  EXPECT_EQ(filter_error_text(FilterError::corrupt("ASCIIHexDecode", "invalid character 0x47 at offset 1")),
            "ASCIIHexDecode: corrupt data: invalid character 0x47 at offset 1");
  EXPECT_EQ(filter_error_text(FilterError::unsupported("DCTDecode")), "unsupported filter: DCTDecode");
  EXPECT_EQ(FilterError::budget_spent().message(), "more image decoding than one operation may do");
}

}  // namespace
}  // namespace pdfdrell::filters
