#include "engine/base/pdfdoc_encoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace pdfdrell {
namespace {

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

// Every byte but the undefined 0x9F reads as a character that encodes back
// to it.
TEST(PdfdocEncoding, EveryDefinedByteRoundTrips) {
  for (unsigned b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char32_t c = pdfdoc_char(static_cast<std::uint8_t>(b));
    if (b == 0x9F) {
      EXPECT_EQ(c, 0xFFFDu);
      EXPECT_EQ(pdfdoc_byte(c), std::nullopt);
    } else {
      EXPECT_EQ(pdfdoc_byte(c), std::optional<std::uint8_t>(static_cast<std::uint8_t>(b)));
    }
  }
  EXPECT_EQ(pdfdoc_char(0x18), 0x02D8u);
  EXPECT_EQ(pdfdoc_char(0x80), 0x2022u);
  EXPECT_EQ(pdfdoc_char(0xA0), 0x20ACu);
  EXPECT_EQ(pdfdoc_char(0xE9), 0xE9u);
}

}  // namespace
}  // namespace pdfdrell
