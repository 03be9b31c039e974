// Encryption dictionaries written by qpdf 11.3 (user password "us er", owner
// password "ow(n)er"), with the file keys qpdf reports for them.
#pragma once

#include <string_view>

#include "engine/crypt/security_dictionary.h"
#include "engine/crypt/tests/test_bytes.h"

namespace pdfdrell::crypt::test_support {

inline constexpr std::string_view kUser = "us er";
inline constexpr std::string_view kOwner = "ow(n)er";

struct Fixture {
  const char* name;
  std::int64_t v, r, length;
  std::int32_t p;
  const char* cfm;  // /CFM of StdCF, or nullptr without /CF
  std::string_view o, u, oe, ue, perms, id, key;

  SecurityDictionary dictionary() const {
    SecurityDictionary d;
    d.filter = bytes_of("Standard");
    d.v = v;
    d.r = r;
    d.length = length;
    d.p = p;
    d.o = from_hex(o);
    d.u = from_hex(u);
    d.oe = from_hex(oe);
    d.ue = from_hex(ue);
    d.perms = from_hex(perms);
    if (cfm != nullptr) {
      d.crypt_filters.push_back({bytes_of("StdCF"), crypt_method_from_cfm(cfm)});
      d.stm_f = bytes_of("StdCF");
      d.str_f = bytes_of("StdCF");
    }
    return d;
  }
  ByteVector first_id() const { return from_hex(id); }
  ByteVector file_key() const { return from_hex(key); }
};

inline const Fixture kRc4Key40 = {
    "RC4-40 R2", 1, 2, 40, -4, nullptr,
    "7d2f4a4bc8b89622b7ed105d2598b627c7aa1227d32738ae9f81dd3110b99a61",
    "124be9421e2773363135c0b2a6ae3ef643bdc41511a4e94aea129c00412e2699",
    "", "", "", "85e30214c4655da7a38840faf21e424c", "58ff7ed99c"};

inline const Fixture kRc4Key128 = {
    "RC4-128 R3", 2, 3, 128, -4, nullptr,
    "23a42fb3b9c9c3ea09dad27d9475778761a87a1eaff2e468ac24a39ece213a31",
    "4ca7d80ec4563fcc752c700aff0cbe080122456a91bae5134273a6db134c87c4",
    "", "", "", "9b59ea0fa4523925f1991447dbda80ca", "7e3caf303ae5ae8a46d33f433c97a55c"};

inline const Fixture kAes128 = {
    "AES-128 R4", 4, 4, 128, -4, "AESV2",
    "23a42fb3b9c9c3ea09dad27d9475778761a87a1eaff2e468ac24a39ece213a31",
    "dc9997733477677be01055870bec17950122456a91bae5134273a6db134c87c4",
    "", "", "", "b70586d5db8542cd234caa4ba689d333", "4a4f766e878b8833b9ad6b21646703f9"};

inline const Fixture kAes256R5 = {
    "AES-256 R5", 5, 5, 256, -4, "AESV3",
    "8250769382dd54830030cd20ccd74ebce00415fbd6876700082f25830bd56133"
    "ab968f7cc5b77b0462f8655a82e81edf",
    "91f82d67f23110b1634e011be3cc1574cf40c15606e71cc85ffc7f5e3f07bb59"
    "3c3e6fbca0898f8e51676127210d2ad2",
    "0f165c526c03dea29e337fa05e1933be4bd47d73cbfb7216498edf1b77d86993",
    "952fb7853cf8460b0420e999a446aecda518885bcec8365b5d0dde874b75a3db",
    "04e11ee2d3d9cb7cedb40efb0b645517", "a788c2e003ca293b0b9929c991184b36",
    "ecb81d8ace261b3f87b53ad29d9eab3d107f4c9153e3cd23a2ce0ecd99061082"};

inline const Fixture kAes256 = {
    "AES-256 R6", 5, 6, 256, -4, "AESV3",
    "78c1267fdf030da43d2bc4be883df6abd4ffc77863b5393be32169d4b0a80883"
    "6ae67a2fa2c46514c38bb22d255d93a6",
    "3bb892c3ad90225e358431ac899c3869ab39a9e9f0519b619e820df7913c0d08"
    "acd81b04cd49337b2907a930a6038fef",
    "450ea38c01f63b086daa435b2b27f3d25e40f9e5ea6036119c33e2870f698417",
    "83defe5f3d8c60a04214cad62522c16e893cc54cdf19b2f5b98658f76e7422b2",
    "4a38998aa18b3434ec359a12d8debafe", "cf1d18930b361fe98d35586cb535f8c4",
    "02e9281bea7a8f6555833f36e2eb8905bd6ab973c1d7229f343a455a1ad041ac"};

// qpdf --print=none --modify=none: /P -3376, also inside /Perms.
inline const Fixture kAes256Restricted = {
    "AES-256 R6, no printing or changes", 5, 6, 256, -3376, "AESV3",
    "3da6278cee919484daf5a8ce09b86b86ba342af047c44fc33ed78bfaf9185c68"
    "1fc4d31409404615be26cd2fd7b9c804",
    "e165f8e6e37f1becf5d78cdc26bbbe576d7bfc0614db0811379a33762870c0fa"
    "970b05377a16e0139d7f3c105e26f443",
    "cf8bd292b35db431859c87d5e11c0fa78ed8997c5ba05b7e457807dafe779613",
    "9545a8cfa04cba1192415821acecbfd90448edc311e7260460c90a655f11f48b",
    "27b1611449a1185752aba1db1bc3ec47", "",
    "b9156d673ff6a9f1bcdb919fe5180b2f5dd363a23f1abe36bc6f72596aa907a3"};

inline const Fixture* const kAllFixtures[] = {&kRc4Key40, &kRc4Key128, &kAes128, &kAes256R5,
                                              &kAes256};

}  // namespace pdfdrell::crypt::test_support
