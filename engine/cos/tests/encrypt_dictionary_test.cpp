#include "engine/cos/document/encrypt_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/cos/document.h"
#include "engine/cos/parser.h"

namespace pdfdrell::cos {
namespace {

Object parse(std::string_view text) {
  auto o = parse_object(as_bytes(text));
  EXPECT_TRUE(o) << text;
  return o ? std::move(*o) : Object();
}

Dictionary parse_dictionary(std::string_view text) {
  Object o = parse(text);
  EXPECT_TRUE(o.is_dictionary()) << text;
  return o.is_dictionary() ? o.dictionary() : Dictionary();
}

ByteVector bytes(std::string_view s) { return ByteVector(s.begin(), s.end()); }

crypt::SecurityDictionary read(std::string_view text) {
  const Document document = Document::create();
  return read_security_dictionary(document, parse_dictionary(text));
}

TEST(SecurityDictionaryReading, KeyLength) {
  struct Case {
    std::string_view dictionary;
    std::int64_t bits;
  };
  const Case cases[] = {
      {"<< /V 4 /CF << /StdCF << /CFM /AESV2 /Length 16 >> >> >>", 128},
      {"<< /V 4 /CF << /StdCF << /CFM /AESV2 /Length 5 >> >> >>", 40},
      // Above 32 the value is taken to be bits already.
      {"<< /V 4 /CF << /StdCF << /CFM /AESV2 /Length 128 >> >> >>", 128},
      {"<< /V 4 /CF << /StdCF << /CFM /AESV2 /Length 0 >> >> >>", 128},
      {"<< /V 4 /CF << /StdCF << /CFM /AESV2 >> >> >>", 128},
      // Only the filter named StdCF gives its length.
      {"<< /V 4 /CF << /Other << /CFM /V2 /Length 5 >> >> >>", 128},
      {"<< /V 4 /Length 40 >>", 128},
      {"<< /V 5 /Length 40 >>", 256},
      {"<< /V 2 >>", 40},
      {"<< /V 2 /Length 128 >>", 128},
      {"<< /V 2 /Length 128.0 >>", 128},
      {"<< /V 2 /Length 128.5 >>", 40},
      {"<< /V -3 /Length 56 >>", 56},
      {"<< >>", 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dictionary);
    EXPECT_EQ(read(c.dictionary).length, c.bits);
  }
}

TEST(SecurityDictionaryReading, DefaultsAndKinds) {
  const crypt::SecurityDictionary empty = read("<< >>");
  EXPECT_TRUE(empty.filter.empty());
  EXPECT_EQ(empty.v, 0);
  EXPECT_EQ(empty.r, 0);
  EXPECT_EQ(empty.p, -1);
  EXPECT_TRUE(empty.encrypt_metadata);
  EXPECT_EQ(empty.stm_f, bytes("Identity"));
  EXPECT_EQ(empty.str_f, bytes("Identity"));
  EXPECT_TRUE(empty.eff.empty());
  EXPECT_TRUE(empty.crypt_filters.empty());

  // The signed and unsigned forms of the same 32 bits read alike.
  EXPECT_EQ(read("<< /P 4294967292 >>").p, -4);
  EXPECT_EQ(read("<< /P -4 >>").p, -4);
  EXPECT_EQ(read("<< /P -4.0 >>").p, -4);
  EXPECT_EQ(read("<< /P (x) >>").p, -1);

  // Only a Boolean counts.
  EXPECT_TRUE(read("<< /EncryptMetadata /false >>").encrypt_metadata);
  EXPECT_FALSE(read("<< /EncryptMetadata false >>").encrypt_metadata);

  const crypt::SecurityDictionary d = read(
      "<< /Filter /Standard /V 4.0 /R 4 /O (own) /U <7573> /OE /NotAString /StmF /StdCF "
      "/StrF (NotAName) /EFF /EF >>");
  EXPECT_EQ(d.filter, bytes("Standard"));
  EXPECT_EQ(d.v, 4);
  EXPECT_EQ(d.r, 4);
  EXPECT_EQ(d.o, bytes("own"));
  EXPECT_EQ(d.u, bytes("us"));
  EXPECT_TRUE(d.oe.empty());
  EXPECT_EQ(d.stm_f, bytes("StdCF"));
  EXPECT_EQ(d.str_f, bytes("Identity"));
  EXPECT_EQ(d.eff, bytes("EF"));
}

TEST(SecurityDictionaryReading, CryptFiltersInOrder) {
  const crypt::SecurityDictionary d = read(
      "<< /V 4 /CF << /B << /CFM /AESV3 >> /Skipped 12 /A << /CFM /None >> "
      "/C << /CFM /V2 >> /D << /CFM /Whatever >> /E << /CFM /AESV2 >> >> >>");
  const std::vector<crypt::CryptFilterEntry> expected = {
      {bytes("B"), crypt::CryptMethod::AesV3}, {bytes("A"), crypt::CryptMethod::None},
      {bytes("C"), crypt::CryptMethod::Rc4},   {bytes("D"), crypt::CryptMethod::None},
      {bytes("E"), crypt::CryptMethod::AesV2},
  };
  EXPECT_TRUE(crypt_filter_list_equals(d.crypt_filters, expected));
}

TEST(SecurityDictionaryReading, ResolvesIndirectValues) {
  Document document = Document::create();
  document.set_object(10, 0, parse("(owner bytes)"));
  document.set_object(11, 0, parse("<< /StdCF 12 0 R >>"));
  document.set_object(12, 0, parse("<< /CFM 13 0 R /Length 14 0 R >>"));
  document.set_object(13, 0, parse("/AESV2"));
  document.set_object(14, 0, parse("16"));
  document.set_object(15, 0, parse("4"));
  const crypt::SecurityDictionary d = read_security_dictionary(
      document, parse_dictionary("<< /V 15 0 R /O 10 0 R /CF 11 0 R >>"));
  EXPECT_EQ(d.v, 4);
  EXPECT_EQ(d.o, bytes("owner bytes"));
  EXPECT_EQ(d.length, 128);
  ASSERT_EQ(d.crypt_filters.size(), 1u);
  EXPECT_EQ(d.crypt_filters[0].method, crypt::CryptMethod::AesV2);
  // A reference to nothing reads as the default.
  EXPECT_EQ(read_security_dictionary(document, parse_dictionary("<< /P 99 0 R >>")).p, -1);
}

TEST(SecurityDictionaryReading, EmbeddedFilesOnly) {
  struct Case {
    std::string_view dictionary;
    bool efopen_only;
  };
  const Case cases[] = {
      {"<< /CF << /StdCF << /CFM /AESV3 /AuthEvent /EFOpen >> >> >>", true},
      // Filters that encrypt nothing, and entries that are no dictionaries,
      // are passed over.
      {"<< /CF << /Id << /CFM /None >> /X 5 /StdCF << /CFM /V2 /AuthEvent /EFOpen >> >> >>",
       true},
      {"<< /CF << /StdCF << /CFM /AESV2 /AuthEvent /DocOpen >> >> >>", false},
      {"<< /CF << /EF << /CFM /AESV2 /AuthEvent /EFOpen >> /Doc << /CFM /AESV2 >> >> >>", false},
      {"<< /CF << /Id << /CFM /None /AuthEvent /EFOpen >> >> >>", false},
      {"<< /CF << >> >>", false},
      {"<< /CF /StdCF >>", false},
      {"<< >>", false},
  };
  const Document document = Document::create();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dictionary);
    EXPECT_EQ(encrypt_filters_efopen_only(document, parse_dictionary(c.dictionary)),
              c.efopen_only);
  }
}

TEST(SecurityDictionaryReading, UnencryptedObjectsFollowReferencesUpToTheLimit) {
  Document document = Document::create();
  // 10 -> [11 ... 89], each an integer; 90 is a stream and never counts.
  std::string array = "[";
  for (std::uint32_t n = 11; n < 90; ++n) {
    array += std::to_string(n) + " 0 R ";
    document.set_object(n, 0, Object(static_cast<std::int64_t>(n)));
  }
  array += "90 0 R]";
  document.set_object(10, 0, parse(array));
  document.set_object(90, 0, Object(Stream::make(Dictionary(), bytes("data"))));

  const std::set<std::uint32_t> set =
      collect_unencrypted_objects(document, parse("<< /Extra 10 0 R >>"));
  EXPECT_EQ(set.size(), kMaxUnencryptedObjects);
  EXPECT_TRUE(set.contains(10));
  EXPECT_FALSE(set.contains(90));

  // The encryption dictionary itself (a reference) and what /ID references.
  document.set_object(100, 0, parse("<< /O 101 0 R /Missing 555 0 R >>"));
  document.set_object(101, 0, parse("(o)"));
  document.set_object(102, 0, parse("[(a) (b)]"));
  document.trailer.set("ID", parse("102 0 R"));
  EXPECT_EQ(collect_unencrypted_objects(document, parse("100 0 R")),
            (std::set<std::uint32_t>{100, 101, 102}));
}

}  // namespace
}  // namespace pdfdrell::cos
