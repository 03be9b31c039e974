#include "engine/crypt/new_encryption.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/crypt/ciphers.h"
#include "engine/crypt/object_crypt.h"
#include "engine/crypt/passwords.h"
#include "engine/crypt/standard_keys.h"
#include "engine/crypt/tests/qpdf_oracle.h"

namespace pdfdrell::crypt {
namespace {

using test_support::bytes_of;
using test_support::from_hex;
using test_support::to_hex;

const ByteVector kId = from_hex("5b8a1f0e9c3d4a7b2e6f1a0c9d8e7f60");

Seed seed_of(std::uint8_t first) {
  Seed s{};
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint8_t>(first + i);
  return s;
}

NewEncryption request(EncryptionLevel level, std::string user = "user", std::string owner = "owner") {
  NewEncryption r;
  r.seed = seed_of(0);
  r.user_password = std::move(user);
  r.owner_password = std::move(owner);
  r.permissions = 0xFFFFFFFF;
  r.level = level;
  return r;
}

struct LevelCase {
  const char* what;
  EncryptionLevel level;
  std::int64_t v, r, length;
  std::size_t ou_size, key_size;
  CryptMethod method;
};
const LevelCase kLevels[] = {
    {"RC4-40", EncryptionLevel::Rc4Key40, 1, 2, 40, 32, 5, CryptMethod::None},
    {"RC4-128", EncryptionLevel::Rc4Key128, 2, 3, 128, 32, 16, CryptMethod::None},
    {"AES-128", EncryptionLevel::Aes128, 4, 4, 128, 32, 16, CryptMethod::AesV2},
    {"AES-256", EncryptionLevel::Aes256, 5, 6, 256, 48, 32, CryptMethod::AesV3},
};

TEST(SetupNewEncryption, EveryLevelOpensWithBothPasswords) {
  for (const LevelCase& c : kLevels) {
    SCOPED_TRACE(c.what);
    SharedSecurityHandler h = setup_new_encryption(request(c.level), kId);
    const SecurityDictionary& d = h->dictionary();
    EXPECT_EQ(d.filter, bytes_of("Standard"));
    EXPECT_EQ(d.v, c.v);
    EXPECT_EQ(d.r, c.r);
    EXPECT_EQ(d.length, c.length);
    EXPECT_EQ(d.o.size(), c.ou_size);
    EXPECT_EQ(d.u.size(), c.ou_size);
    EXPECT_EQ(h->file_key().size(), c.key_size);
    EXPECT_FALSE(h->restricted());
    EXPECT_TRUE(d.eff.empty());
    if (c.method == CryptMethod::None) {
      EXPECT_TRUE(d.crypt_filters.empty());
      EXPECT_EQ(d.stm_f, SecurityDictionary::identity());
    } else {
      ASSERT_EQ(d.crypt_filters.size(), 1u);
      EXPECT_EQ(d.crypt_filters[0], (CryptFilterEntry{bytes_of("StdCF"), c.method}));
      EXPECT_EQ(d.stm_f, bytes_of("StdCF"));
      EXPECT_EQ(d.str_f, bytes_of("StdCF"));
      EXPECT_EQ(h->filter_table().string_method, c.method);
      EXPECT_EQ(h->filter_table().stream_method, c.method);
    }
    if (c.level == EncryptionLevel::Aes256) {
      EXPECT_EQ(d.oe.size(), 32u);
      EXPECT_EQ(d.ue.size(), 32u);
      EXPECT_EQ(d.perms.size(), 16u);
      EXPECT_FALSE(h->known_user_password());
    } else {
      EXPECT_TRUE(d.oe.empty() && d.ue.empty() && d.perms.empty());
      ASSERT_TRUE(h->known_user_password());
      EXPECT_EQ(*h->known_user_password(), bytes_of("user"));
    }

    const ByteVector key(h->file_key().begin(), h->file_key().end());
    auto user = authenticate(d, kId, "user");
    ASSERT_TRUE(user) << message(user.error());
    EXPECT_TRUE((*user)->restricted());
    EXPECT_EQ(ByteVector((*user)->file_key().begin(), (*user)->file_key().end()), key);
    auto owner = authenticate(d, kId, "owner");
    ASSERT_TRUE(owner) << message(owner.error());
    EXPECT_FALSE((*owner)->restricted());
    EXPECT_EQ(ByteVector((*owner)->file_key().begin(), (*owner)->file_key().end()), key);
    EXPECT_EQ(authenticate(d, kId, "").error(), CryptError::wrong_password());
    EXPECT_EQ(authenticate(d, kId, "Owner").error(), CryptError::wrong_password());
  }
}

TEST(SetupNewEncryption, PermissionBits) {
  struct Case {
    std::uint32_t permissions;
    std::int32_t p;
  };
  const Case cases[] = {
      {0xFFFFFFFF, -4},
      {kPermissionMask, -4},
      {0, -3904},
      {0x3, -3904},  // bits 1 and 2 are never set
      {kPermissionPrint | kPermissionCopy, -3904 | 0x14},
  };
  for (const LevelCase& level : kLevels) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << level.what << " permissions " << c.permissions);
      NewEncryption r = request(level.level);
      r.permissions = c.permissions;
      SharedSecurityHandler h = setup_new_encryption(r, kId);
      EXPECT_EQ(h->dictionary().p, c.p);
      auto user = authenticate(h->dictionary(), kId, "user");
      ASSERT_TRUE(user);
      EXPECT_EQ(effective_permissions(**user).bits, static_cast<std::uint32_t>(c.p));
    }
  }
}

TEST(SetupNewEncryption, Aes256PermsBlock) {
  NewEncryption r = request(EncryptionLevel::Aes256);
  r.permissions = 0;
  r.encrypt_metadata = false;
  SharedSecurityHandler h = setup_new_encryption(r, kId);
  const std::array<std::uint8_t, 16> zero_iv{};
  const ByteVector block = aes_cbc_decrypt(h->file_key(), zero_iv, h->dictionary().perms, false);
  ASSERT_EQ(block.size(), 16u);
  EXPECT_EQ(to_hex(ByteSpan(block).first(12)), "c0f0ffffffffffff" "46616462");  // P, 4 x FF, "Fadb"
  EXPECT_EQ(ByteVector(block.begin() + 12, block.end()), derive_from_seed(r.seed, "perms", 4));

  // /Perms is what narrows a /P that was tampered with.
  SecurityDictionary widened = h->dictionary();
  widened.p = -1;
  auto user = authenticate(widened, kId, "user");
  ASSERT_TRUE(user);
  EXPECT_EQ(effective_permissions(**user).bits, static_cast<std::uint32_t>(-3904));
}

TEST(SetupNewEncryption, EncryptMetadataFlag) {
  NewEncryption rc4 = request(EncryptionLevel::Rc4Key128);
  rc4.encrypt_metadata = false;
  EXPECT_TRUE(setup_new_encryption(rc4, kId)->dictionary().encrypt_metadata);

  NewEncryption aes = request(EncryptionLevel::Aes128);
  aes.encrypt_metadata = false;
  SharedSecurityHandler h = setup_new_encryption(aes, kId);
  EXPECT_FALSE(h->dictionary().encrypt_metadata);
  // The key hashes the four 0xFF bytes: it differs from the key with metadata.
  SecurityDictionary with_metadata = h->dictionary();
  with_metadata.encrypt_metadata = true;
  EXPECT_NE(to_hex(h->file_key()), to_hex(file_key_r2_r4(with_metadata, kId, bytes_of("user"))));
  EXPECT_EQ(to_hex(h->file_key()), to_hex(file_key_r2_r4(h->dictionary(), kId, bytes_of("user"))));
  EXPECT_TRUE(authenticate(h->dictionary(), kId, "user"));
}

TEST(SetupNewEncryption, SameRequestGivesSameValues) {
  for (const LevelCase& c : kLevels) {
    SCOPED_TRACE(c.what);
    SharedSecurityHandler a = setup_new_encryption(request(c.level), kId);
    SharedSecurityHandler b = setup_new_encryption(request(c.level), kId);
    EXPECT_EQ(a->dictionary(), b->dictionary());
    EXPECT_EQ(to_hex(a->file_key()), to_hex(b->file_key()));

    NewEncryption other_seed = request(c.level);
    other_seed.seed = seed_of(1);
    SharedSecurityHandler s = setup_new_encryption(other_seed, kId);
    // The seed makes the keys and salts of AES-256 only; RC4 and AES-128 keys come from the passwords.
    EXPECT_EQ(s->dictionary() == a->dictionary(), c.level != EncryptionLevel::Aes256);
  }
}

// An owner password that opens like the empty one would give anyone owner
// rights; the engine never asks for one, so it is an internal fault.
TEST(SetupNewEncryption, RefusesAnOwnerPasswordThatOpensLikeTheEmptyOne) {
  for (const LevelCase& c : kLevels) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(setup_new_encryption(request(c.level, "user", ""), kId), std::invalid_argument);
    EXPECT_THROW(setup_new_encryption(request(c.level, "", ""), kId), std::invalid_argument);
  }
  // U+00AD is mapped to nothing by SASLprep; U+4E00 has no PDFDocEncoding byte.
  EXPECT_THROW(setup_new_encryption(request(EncryptionLevel::Aes256, "user", "\xC2\xAD"), kId),
               std::invalid_argument);
  EXPECT_THROW(setup_new_encryption(request(EncryptionLevel::Rc4Key128, "user", "\xE4\xB8\x80"), kId),
               std::invalid_argument);
}

TEST(GeneratedOwnerPassword, ThirtyTwoPrintableAsciiCharactersDrawnEvenly) {
  std::set<char> seen;
  std::set<std::string> passwords;
  for (int i = 0; i < 200; ++i) {
    const std::optional<std::string> p = generated_owner_password();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->size(), 32u);
    for (char ch : *p) {
      ASSERT_GE(ch, 0x20);
      ASSERT_LE(ch, 0x7E);
      seen.insert(ch);
    }
    passwords.insert(*p);
  }
  EXPECT_EQ(passwords.size(), 200u);
  // 6,400 characters miss one of 95 with a chance below 1e-27.
  EXPECT_EQ(seen.size(), 95u);
}

// Protecting with only an open password: the generated owner password, not
// the open one, carries owner rights, at every level.
TEST(GeneratedOwnerPassword, OnlyItOpensWithOwnerRights) {
  for (const LevelCase& c : kLevels) {
    SCOPED_TRACE(c.what);
    const std::optional<std::string> generated = generated_owner_password();
    ASSERT_TRUE(generated);
    NewEncryption r = request(c.level, "user", *generated);
    SharedSecurityHandler h = setup_new_encryption(r, kId);
    auto user = authenticate(h->dictionary(), kId, "user");
    ASSERT_TRUE(user);
    EXPECT_TRUE((*user)->restricted());
    auto owner = authenticate(h->dictionary(), kId, *generated);
    ASSERT_TRUE(owner);
    EXPECT_FALSE((*owner)->restricted());
    EXPECT_EQ(authenticate(h->dictionary(), kId, "").error(), CryptError::wrong_password());
  }
}

TEST(SetupNewEncryption, Aes256UsesPreparedPasswords) {
  // U+00AD is mapped to nothing and U+2168 to "IX" by SASLprep.
  SharedSecurityHandler h =
      setup_new_encryption(request(EncryptionLevel::Aes256, "I\xC2\xAD" "X", "\xE2\x85\xA8" "!"), kId);
  EXPECT_TRUE(authenticate(h->dictionary(), {}, "IX"));
  auto owner = authenticate(h->dictionary(), {}, "IX!");
  ASSERT_TRUE(owner);
  EXPECT_FALSE((*owner)->restricted());
}

TEST(DeriveFromSeed, KnownAnswers) {
  EXPECT_EQ(to_hex(derive_from_seed(Seed{}, kIdentifierSeedLabel, 16)), "2c90da657ea6bbfd66d36e0c368f947e");
  EXPECT_EQ(to_hex(derive_from_seed(seed_of(0), "key", 32)),
            "5bfef7e588610f0497fc16674f783519baaef97cee1c0bb9bd696e33851c6d70");
  EXPECT_EQ(derive_from_seed(seed_of(0), "key", 4).size(), 4u);
  EXPECT_EQ(derive_from_seed(seed_of(0), "key", 99).size(), 32u);
  EXPECT_NE(derive_from_seed(seed_of(0), "key", 32), derive_from_seed(seed_of(0), "salt", 32));
}

TEST(PasswordBytes, FormsTheEngineCompares) {
  EXPECT_EQ(password_bytes(EncryptionLevel::Aes128, "abc"), pad_password(bytes_of("abc")));
  EXPECT_EQ(password_bytes(EncryptionLevel::Rc4Key40, ""), pad_password({}));
  // Characters without a PDFDocEncoding byte vanish: like the empty password.
  EXPECT_EQ(password_bytes(EncryptionLevel::Rc4Key128, "\xE4\xB8\xAD"),
            password_bytes(EncryptionLevel::Rc4Key128, ""));
  // A password of 40 characters equals its first 32.
  EXPECT_EQ(password_bytes(EncryptionLevel::Rc4Key128, std::string(40, 'a')),
            password_bytes(EncryptionLevel::Rc4Key128, std::string(32, 'a')));
  EXPECT_EQ(password_bytes(EncryptionLevel::Aes256, "I\xC2\xAD" "X"), bytes_of("IX"));
  EXPECT_EQ(password_bytes(EncryptionLevel::Aes256, "\xC2\xAD"), password_bytes(EncryptionLevel::Aes256, ""));
}

TEST(RandomSeed, GivesFreshNonZeroBytes) {
  auto a = random_seed();
  auto b = random_seed();
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_NE(*a, Seed{});
}

// The encryption dictionary written from a handler's values, as the object
// model writes it.
std::string encryption_dictionary(const SecurityDictionary& d) {
  auto hex = [](ByteSpan b) { return "<" + to_hex(b) + ">"; };
  std::string out = "<< /Filter /Standard /V " + std::to_string(d.v) + " /R " + std::to_string(d.r) +
                    " /Length " + std::to_string(d.length) + " /O " + hex(d.o) + " /U " + hex(d.u) +
                    " /P " + std::to_string(d.p);
  if (d.v > 3) {
    out += std::string(" /CF << /StdCF << /Type /CryptFilter /CFM ") + (d.v == 4 ? "/AESV2" : "/AESV3") +
           " /Length " + (d.v == 4 ? "16" : "32") + " /AuthEvent /DocOpen >> >> /StmF /StdCF /StrF /StdCF";
  }
  if (!d.encrypt_metadata) out += " /EncryptMetadata false";
  if (d.v > 4) out += " /OE " + hex(d.oe) + " /UE " + hex(d.ue) + " /Perms " + hex(d.perms);
  return out + " >>";
}

// A file encrypted with our handler, written by hand, opens in qpdf with
// both passwords and decrypts to the original string and stream.
TEST(SetupNewEncryption, QpdfReadsWhatWeEncrypt) {
  using namespace test_support;
  if (!qpdf_available()) GTEST_SKIP() << "qpdf is not installed";
  testing::TempDir dir;
  const std::string title = "Secret title";
  const std::string content = "BT /F1 12 Tf 72 700 Td (Hello, world) Tj ET";
  for (const LevelCase& c : kLevels) {
    SCOPED_TRACE(c.what);
    NewEncryption r = request(c.level, "us er", "ow(n)er");
    r.permissions = kPermissionCopy | kPermissionFillForms;
    r.encrypt_metadata = false;
    SharedSecurityHandler h = setup_new_encryption(r, kId);
    const bool filters = h->dictionary().v >= 4;
    const CryptMethod string_method = filters ? h->filter_table().string_method : CryptMethod::Rc4;
    const CryptMethod stream_method = filters ? h->filter_table().stream_method : CryptMethod::Rc4;
    const ByteVector stored_title =
        crypt_object_data(*h, string_method, 3, 0, bytes_of(title), Direction::Encrypt);
    const ByteVector stored_stream =
        crypt_object_data(*h, stream_method, 4, 0, bytes_of(content), Direction::Encrypt);

    testing::PdfBuilder b("1.4");
    b.object(1, "<< /Type /Catalog /Pages 2 0 R /TestData 4 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    b.object(3, "<< /Title <" + to_hex(stored_title) + "> >>");
    b.stream(4, "", as_chars(stored_stream));
    b.object(5, encryption_dictionary(h->dictionary()));
    b.trailer("/Root 1 0 R /Info 3 0 R /Encrypt 5 0 R /ID [<" + to_hex(kId) + "> <" + to_hex(kId) +
              ">]");
    const std::string file = (dir / "ours.pdf").string();
    testing::write_file(file, b.build());

    auto check = qpdf({"--check", "--password=us er", file});
    ASSERT_TRUE(check);
    EXPECT_NE(check->find("No syntax or stream encoding errors"), std::string::npos) << *check;

    auto info = qpdf({"--show-object=3", "--password=us er", file});
    ASSERT_TRUE(info);
    EXPECT_EQ(string_bytes(MiniParser(*info).value().find("Title")), bytes_of(title));
    auto data = qpdf({"--show-object=4", "--filtered-stream-data", "--password=ow(n)er", file});
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, content);

    auto owner = qpdf({"--show-encryption", "--show-encryption-key", "--password=ow(n)er", file});
    ASSERT_TRUE(owner);
    EXPECT_NE(owner->find("Supplied password is owner password"), std::string::npos) << *owner;
    EXPECT_NE(owner->find("Encryption key = " + to_hex(h->file_key())), std::string::npos) << *owner;
    auto user = qpdf({"--show-encryption", "--password=us er", file});
    ASSERT_TRUE(user);
    EXPECT_NE(user->find("Supplied password is user password"), std::string::npos) << *user;
    EXPECT_NE(user->find("print low resolution: not allowed"), std::string::npos) << *user;
    EXPECT_NE(user->find("extract for any purpose: allowed"), std::string::npos) << *user;
    EXPECT_FALSE(qpdf({"--check", "--password=wrong", file}));
  }
}


// qpdf's lines "…: allowed" and "…: not allowed" for a file opened with the
// user password.
std::vector<std::string> qpdf_permission_lines(const std::string& file) {
  std::vector<std::string> lines;
  const auto shown = test_support::qpdf({"--show-encryption", "--password=u", file});
  if (!shown) return {"qpdf failed"};
  std::size_t at = 0;
  while (at < shown->size()) {
    const std::size_t end = std::min(shown->find('\n', at), shown->size());
    const std::string line = shown->substr(at, end - at);
    if (line.ends_with(": allowed") || line.ends_with(": not allowed")) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// qpdf's own options for the same permissions.
std::vector<std::string> qpdf_restrictions(EncryptionLevel level, std::uint32_t p) {
  auto yn = [p](std::uint32_t bit) { return (p & bit) ? std::string("y") : std::string("n"); };
  if (level == EncryptionLevel::Rc4Key40) {
    return {"--print=" + yn(kPermissionPrint), "--modify=" + yn(kPermissionModify),
            "--extract=" + yn(kPermissionCopy), "--annotate=" + yn(kPermissionAnnotate)};
  }
  std::vector<std::string> out = {
      std::string("--print=") + ((p & kPermissionPrint) == 0           ? "none"
                                 : (p & kPermissionPrintHighQuality) ? "full"
                                                                     : "low"),
      "--modify-other=" + yn(kPermissionModify), "--extract=" + yn(kPermissionCopy),
      "--annotate=" + yn(kPermissionAnnotate),   "--form=" + yn(kPermissionFillForms),
      "--assemble=" + yn(kPermissionAssemble)};
  // qpdf refuses to clear this bit at the newer levels, where it is deprecated.
  if (level == EncryptionLevel::Rc4Key128) out.push_back("--accessibility=" + yn(kPermissionExtractForAccessibility));
  return out;
}

// qpdf shows the same permissions for a file we protect as for one it
// protects itself with the same restrictions, at every level.
TEST(SetupNewEncryption, QpdfShowsThePermissionsWeGrant) {
  using namespace test_support;
  if (!qpdf_available()) GTEST_SKIP() << "qpdf is not installed";
  testing::TempDir dir;
  const std::string plain = (dir / "plain.pdf").string();
  testing::write_file(plain, minimal_pdf());
  constexpr std::uint32_t kAccess = kPermissionExtractForAccessibility;
  const std::uint32_t sets[] = {
      kAccess,
      kPermissionMask,
      kAccess | kPermissionPrint,
      kAccess | kPermissionPrint | kPermissionPrintHighQuality,
      kAccess | kPermissionCopy | kPermissionFillForms,
      kAccess | kPermissionAnnotate | kPermissionAssemble,
      kAccess | kPermissionModify,
      kPermissionMask & ~kPermissionModify & ~kPermissionCopy,
  };
  for (const LevelCase& c : kLevels) {
    for (std::uint32_t permissions : sets) {
      SCOPED_TRACE(std::string(c.what) + " permissions " + std::to_string(permissions));
      NewEncryption r = request(c.level, "u", "o");
      r.permissions = permissions;
      SharedSecurityHandler h = setup_new_encryption(r, kId);
      testing::PdfBuilder b("1.4");
      b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
      b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
      b.object(3, encryption_dictionary(h->dictionary()));
      b.trailer("/Root 1 0 R /Encrypt 3 0 R /ID [<" + to_hex(kId) + "> <" + to_hex(kId) + ">]");
      const std::string ours = (dir / "ours.pdf").string();
      testing::write_file(ours, b.build());

      std::vector<std::string> args = {"--allow-weak-crypto", "--encrypt", "u", "o"};
      switch (c.level) {
        case EncryptionLevel::Rc4Key40: args.push_back("40"); break;
        case EncryptionLevel::Rc4Key128: args.insert(args.end(), {"128", "--use-aes=n"}); break;
        case EncryptionLevel::Aes128: args.insert(args.end(), {"128", "--use-aes=y"}); break;
        case EncryptionLevel::Aes256: args.push_back("256"); break;
      }
      for (const std::string& option : qpdf_restrictions(c.level, permissions)) args.push_back(option);
      const std::string theirs = (dir / "theirs.pdf").string();
      args.insert(args.end(), {"--", plain, theirs});
      ASSERT_TRUE(qpdf(args));

      const std::vector<std::string> expected = qpdf_permission_lines(theirs);
      EXPECT_GE(expected.size(), 8u);
      EXPECT_EQ(qpdf_permission_lines(ours), expected);
    }
  }
}

}  // namespace
}  // namespace pdfdrell::crypt
