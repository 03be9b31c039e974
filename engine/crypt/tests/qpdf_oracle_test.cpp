// Files encrypted by qpdf open with our handler, with the key qpdf derives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/crypt/security_handler.h"
#include "engine/crypt/tests/qpdf_oracle.h"

namespace pdfdrell::crypt {
namespace {

using test_support::qpdf;
using test_support::qpdf_available;
using test_support::qpdf_file_key;
using test_support::read_encryption;
using test_support::to_hex;

struct Case {
  const char* what;
  std::string user, owner;
  std::vector<std::string> options;  // key length and options inside --encrypt ... --
  std::int64_t r;
  bool encrypt_metadata = true;
};

const Case kCases[] = {
    {"RC4-40", "us er", "ow(n)er", {"40"}, 2},
    {"RC4-128", "user", "owner", {"128"}, 3},
    {"RC4-128 restricted", "", "owner", {"128", "--print=none", "--modify=none", "--extract=n"}, 3},
    {"RC4-128 Latin-1 password", "caf\xC3\xA9", "\xC3\xBC" "ber", {"128"}, 3},
    {"AES-128", "user", "owner", {"128", "--use-aes=y"}, 4},
    {"AES-128 clear metadata", "u", "o", {"128", "--use-aes=y", "--cleartext-metadata"}, 4, false},
    {"AES-256", "us er", "ow(n)er", {"256"}, 6},
    {"AES-256 restricted", "", "owner", {"256", "--print=low", "--modify=form"}, 6},
    {"AES-256 clear metadata", "u", "o", {"256", "--cleartext-metadata"}, 6, false},
    {"AES-256 non-ASCII", "p\xC3\xA4ss w\xC3\xB6rd", "\xE6\x97\xA5\xE6\x9C\xAC", {"256"}, 6},
    {"AES-256 R5", "user", "owner", {"256", "--force-R5"}, 5},
};

TEST(QpdfOracle, OpensWhatQpdfEncrypts) {
  if (!qpdf_available()) GTEST_SKIP() << "qpdf is not installed";
  testing::TempDir dir;
  const auto plain = dir / "plain.pdf";
  testing::write_file(plain, test_support::minimal_pdf());

  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto file = dir / ("encrypted" + std::to_string(n++) + ".pdf");
    std::vector<std::string> args = {"--allow-weak-crypto", "--encrypt", c.user, c.owner};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"--", plain.string(), file.string()});
    ASSERT_TRUE(qpdf(args));
    auto encryption = read_encryption(file, c.owner);
    ASSERT_TRUE(encryption);
    const SecurityDictionary& d = encryption->dictionary;
    EXPECT_EQ(d.r, c.r);
    EXPECT_EQ(d.encrypt_metadata, c.encrypt_metadata);
    auto key = qpdf_file_key(file, c.owner);
    ASSERT_TRUE(key);

    auto owner = authenticate(d, encryption->first_id, c.owner);
    ASSERT_TRUE(owner) << message(owner.error());
    EXPECT_EQ(to_hex((*owner)->file_key()), *key);
    EXPECT_FALSE((*owner)->restricted());
    if (c.r <= 4) {
      ASSERT_TRUE((*owner)->known_user_password());
      auto recovered = authenticate(d, encryption->first_id,
                                    std::string(as_chars(*(*owner)->known_user_password())));
      ASSERT_TRUE(recovered);
      EXPECT_TRUE((*recovered)->restricted());
    }

    auto user = authenticate(d, encryption->first_id, c.user);
    ASSERT_TRUE(user) << message(user.error());
    EXPECT_EQ(to_hex((*user)->file_key()), *key);
    EXPECT_TRUE((*user)->restricted());
    EXPECT_EQ(effective_permissions(**user).bits, static_cast<std::uint32_t>(d.p));
    EXPECT_EQ(effective_permissions(**user).revision, static_cast<std::uint64_t>(c.r));

    auto wrong = authenticate(d, encryption->first_id, c.owner + "x");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(message(wrong.error()), "the password is incorrect");
  }
}

TEST(QpdfOracle, LongRevision6PasswordIsCutTo127Bytes) {
  if (!qpdf_available()) GTEST_SKIP() << "qpdf is not installed";
  testing::TempDir dir;
  const auto plain = dir / "plain.pdf";
  const auto file = dir / "long.pdf";
  testing::write_file(plain, test_support::minimal_pdf());
  const std::string long_password(127, 'k');
  ASSERT_TRUE(qpdf({"--encrypt", long_password, "owner", "256", "--", plain.string(), file.string()}));
  auto encryption = read_encryption(file, "owner");
  ASSERT_TRUE(encryption);
  auto opened = authenticate(encryption->dictionary, {}, long_password + "tail");
  ASSERT_TRUE(opened);
  EXPECT_TRUE((*opened)->restricted());
  EXPECT_FALSE(authenticate(encryption->dictionary, {}, std::string(126, 'k')));
}

}  // namespace
}  // namespace pdfdrell::crypt
