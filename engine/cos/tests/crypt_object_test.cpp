#include "engine/cos/document/crypt_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/cos/document.h"
#include "engine/cos/document/state.h"
#include "engine/cos/parser.h"
#include "engine/crypt/object_crypt.h"

namespace pdfdrell::cos {
namespace {

using crypt::CryptMethod;

Object parse(std::string_view text) {
  auto o = parse_object(as_bytes(text));
  EXPECT_TRUE(o) << text;
  return o ? std::move(*o) : Object();
}

ByteVector bytes(std::string_view s) { return ByteVector(s.begin(), s.end()); }

const ByteVector kKey16 = bytes("0123456789abcdef");
const ByteVector kKey32 = bytes("0123456789abcdef0123456789abcdef");

crypt::CryptFilterEntry filter(std::string_view name, CryptMethod method) {
  return {bytes(name), method};
}

crypt::SharedSecurityHandler handler_of(crypt::SecurityDictionary d, ByteVector key) {
  return std::make_shared<const crypt::SecurityHandler>(std::move(d), std::move(key), std::nullopt,
                                                        false);
}

// RC4 with a 128-bit key: every string and stream, whatever /CF says.
crypt::SharedSecurityHandler rc4_handler() {
  crypt::SecurityDictionary d;
  d.v = 2;
  d.r = 3;
  d.length = 128;
  d.crypt_filters = {filter("StdCF", CryptMethod::None)};
  d.stm_f = d.str_f = bytes("StdCF");
  return handler_of(std::move(d), kKey16);
}

// AES-128 through StdCF.
crypt::SharedSecurityHandler aes_handler(bool encrypt_metadata = true) {
  crypt::SecurityDictionary d;
  d.v = 4;
  d.r = 4;
  d.length = 128;
  d.crypt_filters = {filter("StdCF", CryptMethod::AesV2)};
  d.stm_f = d.str_f = bytes("StdCF");
  d.encrypt_metadata = encrypt_metadata;
  return handler_of(std::move(d), kKey16);
}

std::string crypted(const crypt::SecurityHandler& h, CryptMethod method, std::string_view data,
                    crypt::Direction direction, std::uint32_t number = 7,
                    std::uint16_t generation = 0) {
  const ByteVector out = crypt::crypt_object_data(h, method, number, generation, as_bytes(data),
                                                  direction);
  return std::string(out.begin(), out.end());
}

std::string decrypted(const crypt::SecurityHandler& h, CryptMethod method, std::string_view data) {
  return crypted(h, method, data, crypt::Direction::Decrypt);
}

std::string raw(const Object& stream) {
  return std::string(as_chars(stream.stream().raw_bytes()));
}

Object stream_object(std::string_view dictionary, std::string_view data) {
  return Object(Stream::make(parse(dictionary).dictionary(), bytes(data)));
}

class CryptObject : public ::testing::Test {
 protected:
  Object decrypt(const crypt::SecurityHandler& h, const Object& o, std::uint32_t number = 7) {
    return crypt_object(document_, h, o, number, 0, CryptMode::Decrypt);
  }
  Object encrypt(const crypt::SecurityHandler& h, const Object& o, CryptMode mode,
                 std::uint32_t number = 7) {
    return crypt_object(document_, h, o, number, 0, mode);
  }

  Document document_ = Document::create();
};

TEST_F(CryptObject, StringsAnywhereInsideAreCryptedOtherValuesCopied) {
  const auto h = rc4_handler();
  const Object in =
      parse("[<< /A (secret) /N /Name /I 5 /Real 2.5 /B true /R 3 0 R /Null null "
            "/Arr [<6869> [(deep)]] >> (top)]");
  const Object out = decrypt(*h, in);
  const Dictionary& d = out.array()[0].dictionary();
  EXPECT_EQ(d.find_string("A")->bytes, decrypted(*h, CryptMethod::Rc4, "secret"));
  EXPECT_FALSE(d.find_string("A")->hex);
  for (std::string_view key : {"N", "I", "Real", "B", "R", "Null"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(*d.find(key), *in.array()[0].dictionary().find(key));
  }
  const Array& arr = *d.find_array("Arr");
  EXPECT_EQ(arr[0].string().bytes, decrypted(*h, CryptMethod::Rc4, "hi"));
  EXPECT_TRUE(arr[0].string().hex);
  EXPECT_EQ(arr[1].array()[0].string().bytes, decrypted(*h, CryptMethod::Rc4, "deep"));
  EXPECT_EQ(out.array()[1].string().bytes, decrypted(*h, CryptMethod::Rc4, "top"));

  // Encrypting writes hexadecimal and round-trips.
  const Object stored = encrypt(*h, in, CryptMode::EncryptAsRead);
  EXPECT_TRUE(stored.array()[1].string().hex);
  const Object back = decrypt(*h, stored);
  EXPECT_EQ(back.array()[1].string().bytes, "top");
  EXPECT_EQ(back.array()[0].dictionary().find_string("A")->bytes, "secret");
}

TEST_F(CryptObject, TheObjectNumberEntersTheKey) {
  const auto h = aes_handler();
  const Object in = parse("(same text)");
  const Object a = encrypt(*h, in, CryptMode::EncryptAsRead, 7);
  const Object b = encrypt(*h, in, CryptMode::EncryptAsRead, 8);
  EXPECT_NE(a.string().bytes, b.string().bytes);
  EXPECT_EQ(decrypt(*h, a, 7).string().bytes, "same text");
  EXPECT_EQ(decrypt(*h, b, 8).string().bytes, "same text");
}

TEST_F(CryptObject, SignatureContentsStayAsStored) {
  const auto h = rc4_handler();
  struct Case {
    std::string_view dictionary;
    bool signature;
  };
  const Case cases[] = {
      {"<< /Type /Sig /Contents <0102> /ByteRange [0 1 2 3] /Reason (r) >>", true},
      {"<< /Type /DocTimeStamp /Contents <0102> /Reason (r) >>", true},
      {"<< /Contents <0102> /ByteRange [0 1 2 3] /Reason (r) >>", true},
      {"<< /Type null /Contents <0102> /ByteRange [0 1 2 3] /Reason (r) >>", true},
      // An annotation's /Contents is its text and is encrypted.
      {"<< /Type /Annot /Subtype /Text /Contents (c) /Reason (r) >>", false},
      {"<< /Subtype /Text /Contents (c) /ByteRange [0 1] /Reason (r) >>", false},
      {"<< /Type /Annot /Contents (c) /ByteRange [0 1] /Reason (r) >>", false},
      {"<< /Contents (c) /Reason (r) >>", false},
      {"<< /Type /Sig /Contents 4 0 R /Reason (r) >>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dictionary);
    const Object in = parse(c.dictionary);
    const Object out = decrypt(*h, in);
    const Dictionary& d = out.dictionary();
    EXPECT_EQ(d.find_string("Reason")->bytes, decrypted(*h, CryptMethod::Rc4, "r"));
    if (const PdfString* contents = in.dictionary().find_string("Contents")) {
      EXPECT_EQ(d.find_string("Contents")->bytes == contents->bytes, c.signature);
    }
    // Held inside another object the same dictionary is recognised too.
    const Object field = decrypt(*h, Object(Dictionary{{"V", in}}));
    EXPECT_EQ(*field.dictionary().find("V"), out);
  }
}

TEST_F(CryptObject, SignatureReferencesResolveOnlyWithTheDocument) {
  const auto h = rc4_handler();
  document_.set_object(20, 0, parse("/Sig"));
  document_.set_object(21, 0, parse("null"));
  const Object typed = parse("<< /Type 20 0 R /Contents (c) >>");
  EXPECT_TRUE(is_signature_dictionary(&document_, typed.dictionary()));
  EXPECT_FALSE(is_signature_dictionary(nullptr, typed.dictionary()));
  EXPECT_EQ(decrypt(*h, typed).dictionary().find_string("Contents")->bytes, "c");
  // Nested, the reference is not followed: /Contents is decrypted.
  const Object nested = decrypt(*h, Object(Array{typed}));
  EXPECT_EQ(nested.array()[0].dictionary().find_string("Contents")->bytes,
            decrypted(*h, CryptMethod::Rc4, "c"));

  // A /Subtype that resolves to null does not make an annotation.
  const Object subtype = parse("<< /Subtype 21 0 R /Contents (c) /ByteRange [0 1] >>");
  EXPECT_TRUE(is_signature_dictionary(&document_, subtype.dictionary()));
  EXPECT_FALSE(is_signature_dictionary(nullptr, subtype.dictionary()));
}

TEST_F(CryptObject, XrefStreamsKeepTheirDataOnlyWhenRead) {
  const auto h = aes_handler();
  const Object in = stream_object("<< /Type /XRef /ID [(i)] >>", "rows of the table");
  const Object read = decrypt(*h, in);
  EXPECT_EQ(read.stream().data, in.stream().data);  // shared, not copied
  EXPECT_EQ(raw(read), "rows of the table");
  EXPECT_EQ(read.stream().dict.find_array("ID")->at(0).string().bytes,
            decrypted(*h, CryptMethod::AesV2, "i"));

  const Object written = encrypt(*h, in, CryptMode::EncryptAsRead);
  EXPECT_NE(raw(written), "rows of the table");
  EXPECT_EQ(raw(decrypt(*h, stream_object("<< /Type /Other >>", raw(written)))),
            "rows of the table");
}

TEST_F(CryptObject, MetadataInTheClearWhenTheHandlerSaysSo) {
  const Object in = stream_object("<< /Type /Metadata /Subtype /XML >>", "<x:xmpmeta/>");
  const auto clear = aes_handler(false);
  for (CryptMode mode : {CryptMode::Decrypt, CryptMode::EncryptAsRead, CryptMode::EncryptNew}) {
    SCOPED_TRACE(static_cast<int>(mode));
    EXPECT_EQ(raw(crypt_object(document_, *clear, in, 7, 0, mode)), "<x:xmpmeta/>");
  }
  const auto hidden = aes_handler(true);
  EXPECT_NE(raw(encrypt(*hidden, in, CryptMode::EncryptAsRead)), "<x:xmpmeta/>");
}

TEST_F(CryptObject, StreamMethodFollowsItsOwnCryptFilter) {
  const auto h = aes_handler();
  const std::string data = "0123456789abcdef0123456789abcdef";
  const std::string aes = decrypted(*h, CryptMethod::AesV2, data);
  struct Case {
    std::string_view dictionary;
    std::string expected;
  };
  const Case cases[] = {
      {"<< >>", aes},
      {"<< /Filter [/Crypt /FlateDecode] /DecodeParms [<< /Name /Identity >> null] >>", data},
      {"<< /Filter [/Crypt /FlateDecode] /DecodeParms [null null] >>", data},
      {"<< /Filter /Crypt >>", data},
      {"<< /Filter /Crypt /DecodeParms << /Name /StdCF >> >>", aes},
      // A name the handler does not know encrypts nothing.
      {"<< /Filter /Crypt /DecodeParms << /Name /Unknown >> >>", data},
      // Ten filters are not searched for a Crypt step.
      {"<< /Filter [/Crypt /AHx /AHx /AHx /AHx /AHx /AHx /AHx /AHx /AHx] >>", aes},
      {"<< /Filter [/Crypt /AHx /AHx /AHx /AHx /AHx /AHx /AHx /AHx] >>", data},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dictionary);
    EXPECT_EQ(raw(decrypt(*h, stream_object(c.dictionary, data))), c.expected);
  }
}

TEST_F(CryptObject, EmbeddedFilesUseTheirOwnMethod) {
  crypt::SecurityDictionary d;
  d.v = 4;
  d.r = 4;
  d.crypt_filters = {filter("StdCF", CryptMethod::Rc4), filter("EFF", CryptMethod::AesV2)};
  d.stm_f = d.str_f = bytes("StdCF");
  d.eff = bytes("EFF");
  const auto h = handler_of(std::move(d), kKey16);
  const std::string data = "attachment bytes, at least 16 long";
  EXPECT_EQ(raw(decrypt(*h, stream_object("<< /Type /EmbeddedFile >>", data))),
            decrypted(*h, CryptMethod::AesV2, data));
  EXPECT_EQ(raw(decrypt(*h, stream_object("<< /Type /XObject >>", data))),
            decrypted(*h, CryptMethod::Rc4, data));
  // An indirect /Type is resolved.
  document_.set_object(30, 0, parse("/EmbeddedFile"));
  EXPECT_EQ(raw(decrypt(*h, stream_object("<< /Type 30 0 R >>", data))),
            decrypted(*h, CryptMethod::AesV2, data));
}

TEST_F(CryptObject, Rc4HandlersIgnoreCryptFilters) {
  const auto h = rc4_handler();
  const std::string data = "stream data";
  EXPECT_EQ(raw(decrypt(*h, stream_object(
                                "<< /Filter /Crypt /DecodeParms << /Name /Identity >> >>", data))),
            decrypted(*h, CryptMethod::Rc4, data));
}

TEST_F(CryptObject, ShortAesDataDecryptsToNothing) {
  const auto h = aes_handler();
  EXPECT_EQ(raw(decrypt(*h, stream_object("<< >>", ""))), "");
  EXPECT_EQ(raw(decrypt(*h, stream_object("<< >>", "short"))), "");
  EXPECT_EQ(decrypt(*h, parse("(short)")).string().bytes, "");
}

TEST_F(CryptObject, KeylessHandlersCopyTheData) {
  crypt::SecurityDictionary d;
  d.v = 4;
  d.r = 4;
  d.crypt_filters = {filter("StdCF", CryptMethod::AesV2)};
  d.eff = bytes("StdCF");
  const auto h = handler_of(std::move(d), {});
  EXPECT_EQ(raw(decrypt(*h, stream_object("<< /Type /EmbeddedFile >>", "locked bytes..."))),
            "locked bytes...");
}

TEST_F(CryptObject, NewSecurityStripsCryptFiltersItDoesNotDefine) {
  const auto h = aes_handler();
  struct Case {
    std::string_view in;
    std::string_view stripped;  // the dictionary the stream is written with
  };
  const Case cases[] = {
      {"<< /Filter [/Crypt /FlateDecode] /DecodeParms [<< /Name /Private >> << /Predictor 12 >>] "
       "/Length 3 >>",
       "<< /Filter [/FlateDecode] /DecodeParms [<< /Predictor 12 >>] /Length 3 >>"},
      {"<< /Filter /Crypt /DecodeParms << /Name /Private >> >>", "<< >>"},
      {"<< /Filter [/Crypt] /DecodeParms [<< /Name /Private >>] >>", "<< >>"},
      // No /Name: the Identity filter, which the new handler has not either.
      {"<< /Filter /Crypt >>", "<< >>"},
      {"<< /Filter [/FlateDecode /Crypt] /DecodeParms [<< /Columns 4 >>] >>",
       "<< /Filter [/FlateDecode] /DecodeParms [<< /Columns 4 >>] >>"},
  };
  const std::string data = "plain data";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const Object out = encrypt(*h, stream_object(c.in, data), CryptMode::EncryptNew);
    EXPECT_EQ(Object(out.stream().dict), parse(c.stripped));
    EXPECT_EQ(raw(decrypt(*h, stream_object("<< >>", raw(out)))), data);
  }

  // A filter the new handler defines is kept, and so is its method.
  const Object kept = encrypt(
      *h, stream_object("<< /Filter /Crypt /DecodeParms << /Name /StdCF >> >>", data),
      CryptMode::EncryptNew);
  EXPECT_EQ(Object(kept.stream().dict), parse("<< /Filter /Crypt /DecodeParms << /Name /StdCF >> >>"));
  EXPECT_EQ(raw(decrypt(*h, stream_object("<< >>", raw(kept)))), data);
  // The security as read never strips.
  const Object as_read =
      encrypt(*h, stream_object("<< /Filter /Crypt >>", data), CryptMode::EncryptAsRead);
  EXPECT_EQ(raw(as_read), data);
  EXPECT_TRUE(as_read.stream().dict.contains("Filter"));
}

TEST_F(CryptObject, RefusedReferencesLeaveTheCryptFilterUnknown) {
  document_.set_object(40, 0, parse("<< /Name /StdCF >>"));
  const Dictionary d = parse("<< /Filter /Crypt /DecodeParms 40 0 R >>").dictionary();
  {
    const GuardedOperation fresh_budget;
    EXPECT_EQ(stream_crypt_filter_name(document_, d), bytes("StdCF"));
  }
  const GuardedOperation outer;
  while (take_reference_unit()) {
  }
  EXPECT_EQ(stream_crypt_filter_name(document_, d), std::nullopt);
  // Without references, nothing is refused and the answer is Identity.
  EXPECT_EQ(stream_crypt_filter_name(document_, parse("<< /Filter /Crypt >>").dictionary()),
            bytes("Identity"));
}

}  // namespace
}  // namespace pdfdrell::cos
