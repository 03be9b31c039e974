#include "engine/crypt/standard_keys.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "engine/crypt/ciphers.h"
#include "engine/crypt/detail/digest.h"
#include "engine/crypt/detail/r2_r4.h"
#include "engine/crypt/detail/secret_bytes.h"
#include "engine/crypt/passwords.h"

namespace pdfdrell::crypt {

using detail::digest;
using detail::DigestKind;
using detail::SecretBytes;

namespace {

constexpr int kMd5Rounds = 50;
constexpr std::size_t kMd5Size = 16;

ByteSpan first_at_most(ByteSpan bytes, std::size_t n) { return bytes.first(std::min(bytes.size(), n)); }

std::array<std::uint8_t, 4> little_endian(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

}  // namespace

std::size_t key_length_r2_r4(std::int64_t r, std::int64_t length_bits) {
  if (r == 2) return 5;
  const std::int64_t bits = std::clamp<std::int64_t>(length_bits, 40, 128);
  return static_cast<std::size_t>(bits / 8);
}

ByteVector owner_key_r2_r4(std::int64_t r, std::int64_t length_bits, ByteSpan owner_password) {
  SecretBytes padded(pad_password(owner_password));
  SecretBytes hash(kMd5Size);
  digest(DigestKind::Md5, {padded.span()}, hash.data());
  if (r >= 3) {
    for (int i = 0; i < kMd5Rounds; ++i) digest(DigestKind::Md5, {hash.span()}, hash.data());
  }
  hash.truncate(key_length_r2_r4(r, length_bits));
  return hash.release();
}

ByteVector file_key_r2_r4(const SecurityDictionary& dictionary, ByteSpan first_id,
                          ByteSpan user_password) {
  const bool skip_metadata = dictionary.r >= 4 && !dictionary.encrypt_metadata;
  return detail::file_key_r2_r4(dictionary, first_id, user_password, skip_metadata);
}

ByteVector compute_u_r2_r4(std::int64_t r, ByteSpan first_id, ByteSpan file_key) {
  if (r < 3) return rc4(file_key, kPasswordPadding);
  SecretBytes hash(kMd5Size);
  digest(DigestKind::Md5, {kPasswordPadding, first_id}, hash.data());
  ByteVector u = detail::rc4_passes_up(file_key, hash.span());
  u.resize(32, 0);
  return u;
}

ByteVector password_hash_r5_r6(std::int64_t r, ByteSpan password, ByteSpan salt, ByteSpan udata) {
  // Room for the largest digest, SHA-512.
  SecretBytes k(64);
  std::size_t k_size = 32;
  digest(DigestKind::Sha256, {password, salt, udata}, k.data());
  if (r != 5) {
    for (int round = 1;; ++round) {
      SecretBytes k1;
      k1.reserve(64 * (password.size() + k_size + udata.size()));
      for (int i = 0; i < 64; ++i) {
        k1.append(password);
        k1.append(k.first(k_size));
        k1.append(udata);
      }
      const SecretBytes e(aes_cbc_encrypt(k.first(16), AesIv(k.data() + 16, 16), k1.span(), false));
      const unsigned sum = std::accumulate(e.data(), e.data() + 16, 0u);
      const DigestKind kind = sum % 3 == 0   ? DigestKind::Sha256
                              : sum % 3 == 1 ? DigestKind::Sha384
                                             : DigestKind::Sha512;
      digest(kind, {e.span()}, k.data());
      k_size = detail::digest_size(kind);
      // At most 288 rounds: from there on the last byte is always small enough.
      if (round >= 64 && static_cast<int>(e[e.size() - 1]) <= round - 32) break;
    }
  }
  k.truncate(32);
  return k.release();
}

namespace detail {

ByteVector file_key_r2_r4(const SecurityDictionary& dictionary, ByteSpan first_id,
                          ByteSpan user_password, bool skip_metadata) {
  static constexpr std::array<std::uint8_t, 4> kNoMetadata = {0xFF, 0xFF, 0xFF, 0xFF};
  const SecretBytes padded(pad_password(user_password));
  const auto p = little_endian(static_cast<std::uint32_t>(dictionary.p));
  SecretBytes hash(kMd5Size);
  digest(DigestKind::Md5,
         {padded.span(), first_at_most(dictionary.o, 32), p, first_id,
          skip_metadata ? ByteSpan(kNoMetadata) : ByteSpan()},
         hash.data());
  const std::size_t n = key_length_r2_r4(dictionary.r, dictionary.length);
  if (dictionary.r >= 3) {
    for (int i = 0; i < kMd5Rounds; ++i) digest(DigestKind::Md5, {hash.first(n)}, hash.data());
  }
  hash.truncate(n);
  return hash.release();
}

ByteVector rc4_passes_up(ByteSpan key, ByteSpan data) {
  SecretBytes round_key(key);
  SecretBytes out(rc4(key, data));
  for (std::uint8_t i = 1; i <= 19; ++i) {
    for (std::size_t j = 0; j < key.size(); ++j) round_key[j] = static_cast<std::uint8_t>(key[j] ^ i);
    out = SecretBytes(rc4(round_key.span(), out.span()));
  }
  return out.release();
}

ByteVector rc4_passes_down(ByteSpan key, ByteSpan data) {
  SecretBytes round_key(key);
  SecretBytes out(data);
  for (int i = 19; i >= 0; --i) {
    for (std::size_t j = 0; j < key.size(); ++j) {
      round_key[j] = static_cast<std::uint8_t>(key[j] ^ i);
    }
    out = SecretBytes(rc4(round_key.span(), out.span()));
  }
  return out.release();
}

}  // namespace detail
}  // namespace pdfdrell::crypt
