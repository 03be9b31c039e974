#include "engine/crypt/passwords.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/crypt/detail/utf8.h"
#include "engine/crypt/tests/test_bytes.h"

namespace pdfdrell::crypt {
namespace {

using test_support::bytes_of;

TEST(PdfdocByte, MapsLatin1AndTheSpecialCodes) {
  struct Case {
    char32_t c;
    std::optional<std::uint8_t> byte;
  };
  const Case cases[] = {
      {U'A', 0x41},      {0x00, 0x00},       {0x17, 0x17},       {0x18, std::nullopt},
      {0x1F, std::nullopt}, {0x7F, 0x7F},    {0x80, std::nullopt}, {0x9F, std::nullopt},
      {0xA0, std::nullopt}, {0xA1, 0xA1},    {0xAD, 0xAD},       {0xFF, 0xFF},
      {0x02D8, 0x18},    {0x02DC, 0x1F},     {0x2022, 0x80},     {0x017E, 0x9E},
      {0x20AC, 0xA0},    {0x0141, 0x95},     {0xFB02, 0x94},     {0x4E2D, std::nullopt},
      {0x0301, std::nullopt}, {0x1F600, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<std::uint32_t>(c.c));
    EXPECT_EQ(pdfdoc_byte(c.c), c.byte);
  }
}

TEST(PdfdocPassword, DropsUnmappedCharactersAndStopsAt32Bytes) {
  EXPECT_EQ(pdfdoc_password("caf\xC3\xA9"), (ByteVector{'c', 'a', 'f', 0xE9}));
  // A CJK character and a combining accent have no byte; the euro sign has 0xA0.
  EXPECT_EQ(pdfdoc_password("a\xE4\xB8\xAD" "b\xCC\x81" "\xE2\x82\xAC"), (ByteVector{'a', 'b', 0xA0}));
  // Ill-formed UTF-8 reads as U+FFFD, which has no byte.
  EXPECT_EQ(pdfdoc_password("a\xFF" "b"), bytes_of("ab"));
  EXPECT_EQ(pdfdoc_password(std::string(40, 'x')), ByteVector(32, 'x'));
  EXPECT_TRUE(pdfdoc_password("").empty());
}

TEST(SaslprepPassword, PreparesWithRfc4013) {
  struct Case {
    const char* what;
    std::string in, out;
  };
  const Case cases[] = {
      // The examples of RFC 4013, section 3; rejected ones keep their bytes.
      {"soft hyphen mapped to nothing", "I\xC2\xAD" "X", "IX"},
      {"plain", "user", "user"},
      {"case kept", "USER", "USER"},
      {"NFKC of U+00AA", "\xC2\xAA", "a"},
      {"NFKC of U+2168", "\xE2\x85\xA8", "IX"},
      {"prohibited U+0007 rejected", "\x07", "\x07"},
      {"bidi rule broken", "\xD8\xA7" "1", "\xD8\xA7" "1"},
      {"non-ASCII space mapped to space", "a\xC2\xA0" "b", "a b"},
      {"ill-formed UTF-8 kept", "a\xFF", "a\xFF"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(saslprep_password(c.in), bytes_of(c.out));
  }
}

TEST(SaslprepPassword, CutsTo127BytesEvenInsideACharacter) {
  std::string text(126, 'p');
  text += "\xC3\xA9\xC3\xA9";
  const ByteVector out = saslprep_password(text);
  ASSERT_EQ(out.size(), 127u);
  EXPECT_EQ(out.back(), 0xC3);
}

TEST(PadPassword, CompletesWithThePaddingString) {
  const ByteVector empty = pad_password({});
  EXPECT_EQ(empty, ByteVector(kPasswordPadding.begin(), kPasswordPadding.end()));
  ByteVector expected = bytes_of("abc");
  expected.insert(expected.end(), kPasswordPadding.begin(), kPasswordPadding.begin() + 29);
  EXPECT_EQ(pad_password(bytes_of("abc")), expected);
  EXPECT_EQ(pad_password(ByteVector(40, 'z')), ByteVector(32, 'z'));
}

TEST(LossyUtf8, ReplacesEachBrokenSequenceOnce) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"Standard", "Standard"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xE2\x82", "\xEF\xBF\xBD"},                  // truncated sequence: one replacement
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},      // overlong form: two
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(detail::lossy_utf8(c.in), c.out);
}

}  // namespace
}  // namespace pdfdrell::crypt
