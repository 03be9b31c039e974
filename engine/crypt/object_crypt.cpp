#include "engine/crypt/object_crypt.h"

#include <algorithm>
#include <array>

#include "engine/crypt/ciphers.h"
#include "engine/crypt/detail/aes_append.h"
#include "engine/crypt/detail/digest.h"
#include "engine/crypt/detail/secret_bytes.h"

namespace pdfdrell::crypt {

using detail::DigestKind;
using detail::SecretBytes;

namespace {

constexpr std::size_t kIvSize = 16;

}  // namespace

ByteVector object_key(const SecurityHandler& handler, CryptMethod method, std::uint32_t number,
                      std::uint16_t generation) {
  const ByteSpan file_key = handler.file_key();
  if (method == CryptMethod::None) return {};
  if (method == CryptMethod::AesV3) return ByteVector(file_key.begin(), file_key.end());

  SecretBytes base(file_key);
  if (method == CryptMethod::Rc4 && handler.dictionary().v == 4 && base.size() < 16) {
    base.append(ByteVector(16 - base.size(), 0));
  }
  const std::array<std::uint8_t, 5> object = {
      static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
      static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(generation),
      static_cast<std::uint8_t>(generation >> 8)};
  static constexpr std::array<std::uint8_t, 4> kAesSalt = {'s', 'A', 'l', 'T'};
  SecretBytes hash(16);
  detail::digest(DigestKind::Md5,
                 {base.span(), object, method == CryptMethod::AesV2 ? ByteSpan(kAesSalt) : ByteSpan()},
                 hash.data());
  hash.truncate(std::min<std::size_t>(base.size() + 5, 16));
  return hash.release();
}

ByteVector crypt_object_data(const SecurityHandler& handler, CryptMethod method,
                             std::uint32_t number, std::uint16_t generation, ByteSpan data,
                             Direction direction) {
  if (handler.file_key().empty() || method == CryptMethod::None) {
    return ByteVector(data.begin(), data.end());
  }
  const SecretBytes key(object_key(handler, method, number, generation));
  if (method == CryptMethod::Rc4) return rc4(key.span(), data);

  if (direction == Direction::Decrypt) {
    if (data.size() < kIvSize) return {};
    return aes_cbc_decrypt(key.span(), AesIv(data.data(), kIvSize), data.subspan(kIvSize), true);
  }
  // The IV depends only on the key, the object and the content, so saving the
  // same document twice gives the same bytes.
  const std::array<std::uint8_t, 6> object = {
      static_cast<std::uint8_t>(number),       static_cast<std::uint8_t>(number >> 8),
      static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24),
      static_cast<std::uint8_t>(generation),   static_cast<std::uint8_t>(generation >> 8)};
  std::array<std::uint8_t, 32> digest;
  detail::digest(DigestKind::Sha256, {key.span(), object, data}, digest.data());
  const AesIv iv(digest.data(), kIvSize);
  ByteVector out(iv.begin(), iv.end());
  detail::aes_cbc_encrypt_append(key.span(), iv, data, true, out);
  // The rest of the digest is a hash of the key; it is not sent anywhere.
  secure_wipe(digest.data(), digest.size());
  return out;
}

}  // namespace pdfdrell::crypt
