#include "engine/crypt/passwords.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/crypt/tests/test_bytes.h"

namespace pdfdrell::crypt {
namespace {

using test_support::bytes_of;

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

}  // namespace
}  // namespace pdfdrell::crypt
