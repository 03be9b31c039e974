#include "engine/crypt/new_encryption.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "engine/base/secure_random.h"

#include "engine/crypt/ciphers.h"
#include "engine/crypt/detail/digest.h"
#include "engine/crypt/detail/r2_r4.h"
#include "engine/crypt/detail/secret_bytes.h"
#include "engine/crypt/passwords.h"
#include "engine/crypt/standard_keys.h"

namespace pdfdrell::crypt {

using detail::SecretBytes;

namespace {

// The words only need to differ from one another; nothing outside the
// program depends on them.
constexpr std::string_view kFileKeyLabel = "key";
constexpr std::string_view kSaltsLabel = "salt";
constexpr std::string_view kPermsLabel = "perms";

constexpr std::array<std::uint8_t, 16> kZeroIv{};

ByteVector standard_cf() { return ByteVector{'S', 't', 'd', 'C', 'F'}; }

void wipe_string(std::string& s) { secure_wipe(s.data(), s.capacity()); }

// Bits 1 and 2 clear; 7, 8 and 13 to 32 set, as the standard requires.
std::int32_t p_value(std::uint32_t permissions) {
  return static_cast<std::int32_t>((permissions & kPermissionMask) | 0xFFFFF0C0u);
}

// Checked on the prepared form too: a password made only of characters the
// level drops opens like the empty one.
void require_owner_password(const SecretBytes& owner) {
  if (owner.empty()) {
    throw std::invalid_argument("new encryption was asked for without an owner password");
  }
}

void setup_r2_r4(const NewEncryption& request, ByteSpan first_id, SecurityDictionary& d,
                 SecretBytes& file_key, std::optional<ByteVector>& known_user_password) {
  SecretBytes user(pdfdoc_password(request.user_password));
  const SecretBytes owner(pdfdoc_password(request.owner_password));
  require_owner_password(owner);
  const SecretBytes owner_key(owner_key_r2_r4(d.r, d.length, owner.span()));
  const SecretBytes padded_user(pad_password(user.span()));
  d.o = d.r < 3 ? rc4(owner_key.span(), padded_user.span())
                : detail::rc4_passes_up(owner_key.span(), padded_user.span());
  file_key = SecretBytes(file_key_r2_r4(d, first_id, user.span()));
  d.u = compute_u_r2_r4(d.r, first_id, file_key.span());
  known_user_password = user.release();
}

ByteVector concat(ByteSpan a, ByteSpan b) {
  ByteVector out(a.begin(), a.end());
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

void setup_r6(const NewEncryption& request, SecurityDictionary& d, SecretBytes& file_key) {
  const SecretBytes user(saslprep_password(request.user_password));
  const SecretBytes owner(saslprep_password(request.owner_password));
  require_owner_password(owner);
  file_key = SecretBytes(derive_from_seed(request.seed, kFileKeyLabel, 32));
  const SecretBytes salts(derive_from_seed(request.seed, kSaltsLabel, 32));
  const ByteSpan s = salts.span();

  {
    const SecretBytes hash(password_hash_r5_r6(6, user.span(), s.subspan(0, 8), {}));
    d.u = concat(hash.span(), s.subspan(0, 16));
    const SecretBytes key(password_hash_r5_r6(6, user.span(), s.subspan(8, 8), {}));
    d.ue = aes_cbc_encrypt(key.span(), kZeroIv, file_key.span(), false);
  }
  {
    const SecretBytes hash(password_hash_r5_r6(6, owner.span(), s.subspan(16, 8), d.u));
    d.o = concat(hash.span(), s.subspan(16, 16));
    const SecretBytes key(password_hash_r5_r6(6, owner.span(), s.subspan(24, 8), d.u));
    d.oe = aes_cbc_encrypt(key.span(), kZeroIv, file_key.span(), false);
  }
  const auto p = static_cast<std::uint32_t>(d.p);
  const ByteVector filler = derive_from_seed(request.seed, kPermsLabel, 4);
  SecretBytes block(ByteVector{static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
                               static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 24),
                               0xFF, 0xFF, 0xFF, 0xFF,
                               static_cast<std::uint8_t>(d.encrypt_metadata ? 'T' : 'F'), 'a', 'd', 'b',
                               filler[0], filler[1], filler[2], filler[3]});
  d.perms = aes_cbc_encrypt(file_key.span(), kZeroIv, block.span(), false);
}

}  // namespace

NewEncryption::~NewEncryption() {
  wipe_string(user_password);
  wipe_string(owner_password);
  secure_wipe(seed.data(), seed.size());
}

SharedSecurityHandler setup_new_encryption(const NewEncryption& request, ByteSpan first_id) {
  if (request.owner_password.empty()) {
    throw std::invalid_argument("new encryption was asked for without an owner password");
  }
  SecurityDictionary d;
  d.filter = ByteVector{'S', 't', 'a', 'n', 'd', 'a', 'r', 'd'};
  d.p = p_value(request.permissions);
  d.encrypt_metadata = true;
  switch (request.level) {
    case EncryptionLevel::Rc4Key40:
      d.v = 1;
      d.r = 2;
      d.length = 40;
      break;
    case EncryptionLevel::Rc4Key128:
      d.v = 2;
      d.r = 3;
      d.length = 128;
      break;
    case EncryptionLevel::Aes128:
      d.v = 4;
      d.r = 4;
      d.length = 128;
      break;
    case EncryptionLevel::Aes256:
      d.v = 5;
      d.r = 6;
      d.length = 256;
      break;
  }
  if (request.level == EncryptionLevel::Aes128 || request.level == EncryptionLevel::Aes256) {
    d.encrypt_metadata = request.encrypt_metadata;
    d.crypt_filters.push_back(
        {standard_cf(), request.level == EncryptionLevel::Aes128 ? CryptMethod::AesV2 : CryptMethod::AesV3});
    d.stm_f = standard_cf();
    d.str_f = standard_cf();
  }

  SecretBytes file_key;
  std::optional<ByteVector> known_user_password;
  if (request.level == EncryptionLevel::Aes256) {
    setup_r6(request, d, file_key);
  } else {
    setup_r2_r4(request, first_id, d, file_key, known_user_password);
  }
  return std::make_shared<const SecurityHandler>(std::move(d), file_key.release(),
                                                 std::move(known_user_password), false);
}

ByteVector derive_from_seed(const Seed& seed, std::string_view label, std::size_t n) {
  static constexpr std::array<std::uint8_t, 4> kZeros{};
  SecretBytes hash(32);
  detail::digest(detail::DigestKind::Sha256, {seed, as_bytes(label), kZeros}, hash.data());
  hash.truncate(std::min<std::size_t>(n, 32));
  return hash.release();
}

ByteVector password_bytes(EncryptionLevel level, std::string_view password) {
  if (level == EncryptionLevel::Aes256) return saslprep_password(password);
  const SecretBytes bytes(pdfdoc_password(password));
  return pad_password(bytes.span());
}

std::optional<Seed> random_seed() {
  Seed seed{};
  if (!fill_secure_random(seed) ||
      std::all_of(seed.begin(), seed.end(), [](std::uint8_t b) { return b == 0; })) {
    return std::nullopt;
  }
  std::optional<Seed> out = seed;
  secure_wipe(seed.data(), seed.size());
  return out;
}

std::optional<std::string> generated_owner_password() {
  constexpr std::size_t kLength = 32;
  constexpr unsigned kAlphabet = 0x7F - 0x20;  // the 95 printable ASCII characters
  // Bytes at or above the largest multiple of the alphabet size would favour
  // the first characters; they are drawn again.
  constexpr unsigned kAccepted = 256 / kAlphabet * kAlphabet;
  std::string password;
  password.reserve(kLength);
  std::array<std::uint8_t, 64> pool{};
  // Each draw keeps about three bytes in four, so one draw nearly always
  // suffices; the bound only stops a source that keeps giving rejected bytes.
  for (int draw = 0; draw < 64 && password.size() < kLength; ++draw) {
    if (!fill_secure_random(pool)) break;
    for (std::uint8_t b : pool) {
      if (password.size() == kLength) break;
      if (b < kAccepted) password.push_back(static_cast<char>(0x20 + b % kAlphabet));
    }
  }
  secure_wipe(pool.data(), pool.size());
  if (password.size() < kLength) {
    wipe_string(password);
    return std::nullopt;
  }
  return password;
}

}  // namespace pdfdrell::crypt
