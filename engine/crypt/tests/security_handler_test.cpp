#include "engine/crypt/security_handler.h"

#include <gtest/gtest.h>

#include "engine/crypt/ciphers.h"
#include "engine/crypt/detail/r2_r4.h"
#include "engine/crypt/passwords.h"
#include "engine/crypt/standard_keys.h"
#include "engine/crypt/tests/fixtures.h"

namespace pdfdrell::crypt {
namespace {

using test_support::bytes_of;
using test_support::Fixture;
using test_support::from_hex;
using test_support::kOwner;
using test_support::kUser;
using test_support::to_hex;

const std::string kWrong = message(CryptError::wrong_password());

// A revision 2 to 4 dictionary for given password bytes, made with the
// primitives that the fixtures check.
SecurityDictionary make_r2_r4(std::int64_t r, std::int64_t length, ByteSpan user, ByteSpan owner,
                              ByteSpan first_id, bool key_skips_metadata = false) {
  SecurityDictionary d;
  d.filter = bytes_of("Standard");
  d.v = r == 2 ? 1 : (r == 3 ? 2 : 4);
  d.r = r;
  d.length = length;
  d.p = -4;
  const ByteVector owner_key = owner_key_r2_r4(r, length, owner);
  d.o = r < 3 ? rc4(owner_key, pad_password(user)) : detail::rc4_passes_up(owner_key, pad_password(user));
  const ByteVector key = detail::file_key_r2_r4(d, first_id, user, key_skips_metadata);
  d.u = compute_u_r2_r4(r, first_id, key);
  return d;
}

TEST(Authenticate, OpensEveryRevisionWithUserAndOwnerPassword) {
  for (const Fixture* f : test_support::kAllFixtures) {
    SCOPED_TRACE(f->name);
    auto user = authenticate(f->dictionary(), f->first_id(), kUser);
    ASSERT_TRUE(user) << message(user.error());
    EXPECT_EQ(to_hex((*user)->file_key()), f->key);
    EXPECT_TRUE((*user)->restricted());
    EXPECT_FALSE((*user)->known_user_password());

    auto owner = authenticate(f->dictionary(), f->first_id(), kOwner);
    ASSERT_TRUE(owner) << message(owner.error());
    EXPECT_EQ(to_hex((*owner)->file_key()), f->key);
    EXPECT_FALSE((*owner)->restricted());
    if (f->r <= 4) {
      ASSERT_TRUE((*owner)->known_user_password());
      EXPECT_EQ(*(*owner)->known_user_password(), bytes_of(kUser));
    } else {
      EXPECT_FALSE((*owner)->known_user_password());
    }
    EXPECT_EQ((*owner)->dictionary(), f->dictionary());

    for (std::optional<std::string_view> wrong : {std::optional<std::string_view>("us e"),
                                                  std::optional<std::string_view>(""),
                                                  std::optional<std::string_view>()}) {
      auto refused = authenticate(f->dictionary(), f->first_id(), wrong);
      ASSERT_FALSE(refused);
      EXPECT_EQ(refused.error(), CryptError::wrong_password());
      EXPECT_EQ(message(refused.error()), "the password is incorrect");
    }
    // The identifier enters the key of revisions 2 to 4 only.
    auto other_id = authenticate(f->dictionary(), from_hex("00"), kUser);
    EXPECT_EQ(static_cast<bool>(other_id), f->r >= 5);
  }
}

TEST(Authenticate, EmptyUserPasswordOpensWithoutOne) {
  const ByteVector id = from_hex("0123456789abcdef0123456789abcdef");
  const SecurityDictionary d = make_r2_r4(2, 40, {}, bytes_of("secret"), id);
  auto opened = authenticate(d, id, std::nullopt);
  ASSERT_TRUE(opened);
  EXPECT_TRUE((*opened)->restricted());
  EXPECT_EQ(effective_permissions(**opened).bits, 0xFFFFFFFCu);
  EXPECT_FALSE(effective_permissions(**opened).owner_access);
  EXPECT_EQ(effective_permissions(**opened).revision, 2u);
}

TEST(Authenticate, OwnerRecoversTheUserPasswordWithoutPadding) {
  const ByteVector id = from_hex("aabbccdd");
  struct Case {
    const char* what;
    ByteVector user;
  };
  ByteVector starts_like_padding = bytes_of("x");
  starts_like_padding.insert(starts_like_padding.end(), kPasswordPadding.begin(),
                             kPasswordPadding.begin() + 3);
  const Case cases[] = {
      {"empty", {}},
      {"ordinary", bytes_of("hello")},
      {"exactly 32 bytes", ByteVector(32, 'q')},
      {"ends in the padding's first bytes", starts_like_padding},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SecurityDictionary d = make_r2_r4(3, 128, c.user, bytes_of("boss"), id);
    auto owner = authenticate(d, id, "boss");
    ASSERT_TRUE(owner);
    ASSERT_TRUE((*owner)->known_user_password());
    EXPECT_EQ(*(*owner)->known_user_password(), c.user);
    std::string recovered(as_chars(*(*owner)->known_user_password()));
    EXPECT_TRUE(authenticate(d, id, recovered)) << "the recovered password opens the file";
  }
}

TEST(Authenticate, Revision4KeyWithoutMetadataMarkerStillOpens) {
  const ByteVector id = from_hex("00112233");
  // The writer hashed no 0xFF bytes although metadata stays in clear.
  SecurityDictionary d = make_r2_r4(4, 128, bytes_of("pw"), bytes_of("own"), id, false);
  d.encrypt_metadata = false;
  auto user = authenticate(d, id, "pw");
  ASSERT_TRUE(user);
  SecurityDictionary with_metadata = d;
  with_metadata.encrypt_metadata = true;
  EXPECT_EQ(ByteVector((*user)->file_key().begin(), (*user)->file_key().end()),
            file_key_r2_r4(with_metadata, id, bytes_of("pw")));
  EXPECT_FALSE((*user)->dictionary().encrypt_metadata);
  EXPECT_TRUE(authenticate(d, id, "own"));

  // The usual form, with the marker, opens too; and the two keys differ.
  SecurityDictionary marked = make_r2_r4(4, 128, bytes_of("pw"), bytes_of("own"), id, true);
  marked.encrypt_metadata = false;
  auto marked_user = authenticate(marked, id, "pw");
  ASSERT_TRUE(marked_user);
  EXPECT_NE(to_hex((*marked_user)->file_key()), to_hex((*user)->file_key()));
}

TEST(Authenticate, TriesUtf8BytesOnlyForCharactersOutsidePdfdoc) {
  const ByteVector id = from_hex("0badf00d");
  const std::string_view password = "ab\xE4\xB8\xAD";  // "ab" and a CJK character
  // Made with the PDFDocEncoding form (the CJK character left out).
  EXPECT_TRUE(authenticate(make_r2_r4(3, 128, bytes_of("ab"), bytes_of("zz"), id), id, password));
  // Made with the UTF-8 bytes.
  const SecurityDictionary utf8 = make_r2_r4(3, 128, as_bytes(password), bytes_of("zz"), id);
  EXPECT_TRUE(authenticate(utf8, id, password));
  EXPECT_FALSE(authenticate(utf8, id, "ab"));
  // "é" has a PDFDocEncoding byte, so its UTF-8 bytes are never tried.
  const SecurityDictionary e_utf8 = make_r2_r4(3, 128, bytes_of("\xC3\xA9"), bytes_of("zz"), id);
  EXPECT_FALSE(authenticate(e_utf8, id, "\xC3\xA9"));
  EXPECT_TRUE(authenticate(make_r2_r4(3, 128, ByteVector{0xE9}, bytes_of("zz"), id), id, "\xC3\xA9"));
}

TEST(Authenticate, UnusualKeyLengths) {
  const ByteVector id = from_hex("99");
  struct Case {
    std::int64_t r, length;
    std::size_t key_size;
  };
  const Case cases[] = {{2, 128, 5}, {3, 40, 5}, {3, 47, 5}, {3, 0, 5}, {3, -8, 5}, {3, 96, 12},
                        {3, 4096, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "R" << c.r << " length " << c.length);
    auto opened = authenticate(make_r2_r4(c.r, c.length, bytes_of("u"), bytes_of("o"), id), id, "u");
    ASSERT_TRUE(opened);
    EXPECT_EQ((*opened)->file_key().size(), c.key_size);
  }
}

TEST(Authenticate, ShortOrMissingValuesForRevisions2To4) {
  const ByteVector id = from_hex("42");
  SecurityDictionary r3 = make_r2_r4(3, 128, bytes_of("u"), bytes_of("o"), id);
  // Revision 3 compares 16 bytes of /U: a 16-byte /U opens, a 15-byte one never does.
  SecurityDictionary u16 = r3;
  u16.u.resize(16);
  EXPECT_TRUE(authenticate(u16, id, "u"));
  SecurityDictionary u15 = r3;
  u15.u.resize(15);
  EXPECT_EQ(authenticate(u15, id, "u").error(), CryptError::wrong_password());
  // Revision 2 compares all 32 bytes.
  SecurityDictionary r2 = make_r2_r4(2, 40, bytes_of("u"), bytes_of("o"), id);
  r2.u.resize(31);
  EXPECT_FALSE(authenticate(r2, id, "u"));
  // Empty /O and /U: nothing matches, nothing crashes.
  SecurityDictionary empty;
  empty.r = 3;
  EXPECT_EQ(authenticate(empty, id, "u").error(), CryptError::wrong_password());
}

TEST(Authenticate, RefusesOtherHandlersAndRevisions) {
  struct Case {
    const char* what;
    ByteVector filter;
    std::int64_t r;
    std::string text;
  };
  const Case cases[] = {
      {"other handler", bytes_of("Adobe.PubSec"), 4,
       "unsupported security handler: /Filter /Adobe.PubSec"},
      {"ill-formed name", ByteVector{'A', 0xFF}, 4,
       "unsupported security handler: /Filter /A\xEF\xBF\xBD"},
      {"revision 7", bytes_of("Standard"), 7, "unsupported security handler: revision 7"},
      {"missing /R", {}, 0, "unsupported security handler: revision 0"},
      {"revision 1", {}, 1, "unsupported security handler: revision 1"},
      {"negative", {}, -3, "unsupported security handler: revision -3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SecurityDictionary d;
    d.filter = c.filter;
    d.r = c.r;
    auto refused = authenticate(d, {}, "x");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, CryptError::Kind::Unsupported);
    EXPECT_EQ(message(refused.error()), c.text);
  }
}

TEST(Authenticate, Revision6Lengths) {
  const Fixture& f = test_support::kAes256;
  // Some writers pad /U and /O to 127 bytes.
  SecurityDictionary long_u = f.dictionary();
  long_u.u.resize(127, 0);
  long_u.o.resize(127, 0);
  EXPECT_TRUE(authenticate(long_u, {}, kUser));
  EXPECT_TRUE(authenticate(long_u, {}, kOwner));

  SecurityDictionary short_o = f.dictionary();
  short_o.o.resize(40);
  auto refused = authenticate(short_o, {}, kUser);
  ASSERT_FALSE(refused);
  EXPECT_EQ(message(refused.error()),
            "malformed encryption dictionary: /O and /U must be 48 bytes for R5/R6");

  // A short /OE matters only when the owner password matches, /UE only for the user.
  SecurityDictionary short_oe = f.dictionary();
  short_oe.oe.resize(31);
  EXPECT_EQ(message(authenticate(short_oe, {}, kOwner).error()),
            "malformed encryption dictionary: /OE or /UE must be 32 bytes");
  EXPECT_TRUE(authenticate(short_oe, {}, kUser));
  EXPECT_EQ(authenticate(short_oe, {}, "nobody").error(), CryptError::wrong_password());
  SecurityDictionary no_ue = f.dictionary();
  no_ue.ue.clear();
  EXPECT_EQ(authenticate(no_ue, {}, kUser).error().kind, CryptError::Kind::Malformed);
}

TEST(Authenticate, MissingFilterCountsAsStandard) {
  SecurityDictionary d = test_support::kAes256.dictionary();
  d.filter.clear();
  EXPECT_TRUE(authenticate(d, {}, kUser));
}

TEST(EffectivePermissions, PermsNarrowsP) {
  const Fixture& f = test_support::kAes256Restricted;
  auto user = authenticate(f.dictionary(), {}, kUser);
  ASSERT_TRUE(user);
  Permissions perms = effective_permissions(**user);
  EXPECT_EQ(perms.revision, 6u);
  EXPECT_EQ(perms.bits, static_cast<std::uint32_t>(-3376));
  EXPECT_FALSE(perms.owner_access);
  EXPECT_FALSE(perms.allows(kPermissionPrint));
  EXPECT_FALSE(perms.allows(kPermissionModify));
  EXPECT_TRUE(perms.allows(kPermissionCopy | kPermissionExtractForAccessibility));

  struct Case {
    const char* what;
    void (*change)(SecurityDictionary&);
    std::uint32_t bits;
  };
  const Case cases[] = {
      {"/P allows more than /Perms: the AND of both",
       [](SecurityDictionary& d) { d.p = -1; }, static_cast<std::uint32_t>(-3376)},
      {"/Perms of 15 bytes is ignored",
       [](SecurityDictionary& d) { d.p = -1; d.perms.resize(15); }, 0xFFFFFFFFu},
      {"/Perms without the marker is ignored",
       [](SecurityDictionary& d) { d.p = -1; d.perms[0] ^= 1; }, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SecurityDictionary d = f.dictionary();
    c.change(d);
    auto opened = authenticate(d, {}, kUser);
    ASSERT_TRUE(opened);
    EXPECT_EQ(effective_permissions(**opened).bits, c.bits);
  }

  auto owner = authenticate(f.dictionary(), {}, kOwner);
  ASSERT_TRUE(owner);
  EXPECT_TRUE(effective_permissions(**owner).owner_access);
  EXPECT_TRUE(effective_permissions(**owner).allows(kPermissionPrint | kPermissionModify));
}

TEST(UnlockOwner, NeedsTheOwnerPasswordAndTheSameKey) {
  for (const Fixture* f : {&test_support::kRc4Key128, &test_support::kAes256}) {
    SCOPED_TRACE(f->name);
    auto user = authenticate(f->dictionary(), f->first_id(), kUser);
    ASSERT_TRUE(user);
    EXPECT_EQ(unlock_owner(**user, f->first_id(), kUser).error(), CryptError::wrong_password());
    EXPECT_EQ(unlock_owner(**user, f->first_id(), "nope").error(), CryptError::wrong_password());
    auto owner = unlock_owner(**user, f->first_id(), kOwner);
    ASSERT_TRUE(owner);
    EXPECT_FALSE((*owner)->restricted());
    EXPECT_EQ(to_hex((*owner)->file_key()), f->key);
  }
  // A handler with another key (here: none) is not unlocked by a right password.
  SecurityDictionary d = test_support::kAes256.dictionary();
  const SecurityHandler keyless(d, {}, std::nullopt, true);
  EXPECT_EQ(unlock_owner(keyless, {}, kOwner).error(), CryptError::wrong_password());
  // Errors of the dictionary pass through.
  SecurityDictionary bad = d;
  bad.o.resize(10);
  const SecurityHandler broken(bad, {}, std::nullopt, true);
  EXPECT_EQ(unlock_owner(broken, {}, kOwner).error().kind, CryptError::Kind::Malformed);
}

TEST(OpenWithoutPassword, OnlyWhenStringsAndStreamsAreNotEncrypted) {
  SecurityDictionary attachments_only = test_support::kAes128.dictionary();
  attachments_only.stm_f = SecurityDictionary::identity();
  attachments_only.str_f = SecurityDictionary::identity();
  attachments_only.eff = bytes_of("StdCF");
  SharedSecurityHandler keyless = open_without_password(attachments_only);
  ASSERT_TRUE(keyless);
  EXPECT_TRUE(keyless->file_key().empty());
  EXPECT_TRUE(keyless->restricted());
  EXPECT_FALSE(keyless->known_user_password());
  EXPECT_EQ(keyless->filter_table().embedded_file_method, CryptMethod::AesV2);
  EXPECT_EQ(keyless->filter_table().stream_method, CryptMethod::None);
  // The right password then gives the key at once.
  auto unlocked = authenticate(keyless->dictionary(), test_support::kAes128.first_id(), kUser);
  ASSERT_TRUE(unlocked);
  EXPECT_EQ(to_hex((*unlocked)->file_key()), test_support::kAes128.key);

  EXPECT_FALSE(open_without_password(test_support::kAes128.dictionary()));
  SecurityDictionary old_version = attachments_only;
  old_version.v = 2;
  EXPECT_FALSE(open_without_password(old_version));
}

TEST(CryptFilters, TableAndLookups) {
  SecurityDictionary d;
  d.crypt_filters = {{bytes_of("A"), CryptMethod::AesV2},
                     {bytes_of("R"), CryptMethod::Rc4},
                     {bytes_of("A"), CryptMethod::AesV3},  // a later duplicate does not count
                     {bytes_of("Identity"), CryptMethod::Rc4}};
  d.str_f = bytes_of("R");
  d.stm_f = bytes_of("A");
  CryptFilterTable t = build_crypt_filter_table(d);
  EXPECT_EQ(t.string_method, CryptMethod::Rc4);
  EXPECT_EQ(t.stream_method, CryptMethod::AesV2);
  EXPECT_EQ(t.embedded_file_method, CryptMethod::AesV2);  // from /StmF when /EFF is empty
  EXPECT_EQ(crypt_filter_method(t, bytes_of("A")), CryptMethod::AesV2);
  EXPECT_EQ(crypt_filter_method(t, bytes_of("Identity")), CryptMethod::None);
  EXPECT_EQ(crypt_filter_method(t, bytes_of("")), CryptMethod::None);
  EXPECT_EQ(crypt_filter_method(t, bytes_of("Missing")), CryptMethod::None);
  EXPECT_EQ(crypt_filter_method(CryptFilterTable{}, bytes_of("A")), CryptMethod::None);
  d.eff = bytes_of("R");
  EXPECT_EQ(build_crypt_filter_table(d).embedded_file_method, CryptMethod::Rc4);

  EXPECT_EQ(crypt_method_from_cfm("V2"), CryptMethod::Rc4);
  EXPECT_EQ(crypt_method_from_cfm("AESV2"), CryptMethod::AesV2);
  EXPECT_EQ(crypt_method_from_cfm("AESV3"), CryptMethod::AesV3);
  EXPECT_EQ(crypt_method_from_cfm("None"), CryptMethod::None);
  EXPECT_EQ(crypt_method_from_cfm("aesv2"), CryptMethod::None);
}

TEST(PasswordHash, Revision5IsOneSha256) {
  // SHA-256("abc") with empty salt and udata.
  EXPECT_EQ(to_hex(password_hash_r5_r6(5, bytes_of("abc"), {}, {})),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace pdfdrell::crypt
