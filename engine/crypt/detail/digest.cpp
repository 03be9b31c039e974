#include "engine/crypt/detail/digest.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace pdfdrell::crypt::detail {
namespace {

// Fetched once: an implicit fetch per call costs more than hashing a short key.
const EVP_MD* fetched(DigestKind kind) {
  static const EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  static const EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA2-256", nullptr);
  static const EVP_MD* const sha384 = EVP_MD_fetch(nullptr, "SHA2-384", nullptr);
  static const EVP_MD* const sha512 = EVP_MD_fetch(nullptr, "SHA2-512", nullptr);
  const EVP_MD* md = nullptr;
  switch (kind) {
    case DigestKind::Md5: md = md5; break;
    case DigestKind::Sha256: md = sha256; break;
    case DigestKind::Sha384: md = sha384; break;
    case DigestKind::Sha512: md = sha512; break;
  }
  if (md == nullptr) throw std::runtime_error("libcrypto has no digest for the security handler");
  return md;
}

struct ContextFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

std::size_t digest_size(DigestKind kind) {
  switch (kind) {
    case DigestKind::Md5: return 16;
    case DigestKind::Sha256: return 32;
    case DigestKind::Sha384: return 48;
    case DigestKind::Sha512: return 64;
  }
  return 0;
}

void digest(DigestKind kind, std::initializer_list<ByteSpan> parts, std::uint8_t* out) {
  std::unique_ptr<EVP_MD_CTX, ContextFree> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex2(ctx.get(), fetched(kind), nullptr) != 1) {
    throw std::runtime_error("libcrypto could not start a digest");
  }
  for (ByteSpan part : parts) {
    if (!part.empty() && EVP_DigestUpdate(ctx.get(), part.data(), part.size()) != 1) {
      throw std::runtime_error("libcrypto could not hash");
    }
  }
  unsigned int written = 0;
  if (EVP_DigestFinal_ex(ctx.get(), out, &written) != 1 || written != digest_size(kind)) {
    throw std::runtime_error("libcrypto could not finish a digest");
  }
}

}  // namespace pdfdrell::crypt::detail
