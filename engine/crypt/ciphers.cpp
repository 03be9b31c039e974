#include "engine/crypt/ciphers.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <stdexcept>

#include "engine/crypt/detail/aes_append.h"

namespace pdfdrell::crypt {
namespace {

constexpr std::size_t kBlock = 16;
// EVP counts in int; stay far below it whatever the stream's size.
constexpr std::size_t kChunk = std::size_t{1} << 20;

const EVP_CIPHER* aes_cipher(bool aes256) {
  static const EVP_CIPHER* const aes128 = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
  static const EVP_CIPHER* const aes256c = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
  const EVP_CIPHER* cipher = aes256 ? aes256c : aes128;
  if (cipher == nullptr) throw std::runtime_error("libcrypto has no AES-CBC");
  return cipher;
}

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// The key schedule is cleared by OpenSSL when the context is freed; the local
// copy of the key here is cleared by us.
class AesKey {
 public:
  explicit AesKey(ByteSpan key) {
    aes256_ = key.size() >= 32;
    size_ = aes256_ ? 32 : 16;
    std::copy_n(key.begin(), std::min(key.size(), size_), bytes_.begin());
  }
  ~AesKey() { secure_wipe(bytes_.data(), bytes_.size()); }
  AesKey(const AesKey&) = delete;
  AesKey& operator=(const AesKey&) = delete;
  bool aes256() const { return aes256_; }
  const std::uint8_t* data() const { return bytes_.data(); }

 private:
  std::array<std::uint8_t, 32> bytes_{};
  std::size_t size_ = 16;
  bool aes256_ = false;
};

// Runs CBC in place over whole blocks.
void cbc_in_place(ByteSpan key, AesIv iv, std::uint8_t* data, std::size_t size, bool encrypt) {
  if (size == 0) return;
  AesKey aes_key(key);
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex2(ctx.get(), aes_cipher(aes_key.aes256()), aes_key.data(),
                                 iv.data(), encrypt ? 1 : 0, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) {
    throw std::runtime_error("libcrypto could not start AES");
  }
  for (std::size_t done = 0; done < size;) {
    const std::size_t n = std::min(kChunk, size - done);
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), data + done, &written, data + done, static_cast<int>(n)) != 1 ||
        written != static_cast<int>(n)) {
      throw std::runtime_error("libcrypto could not run AES");
    }
    done += n;
  }
  int tail = 0;
  std::array<std::uint8_t, kBlock> last{};
  if (EVP_CipherFinal_ex(ctx.get(), last.data(), &tail) != 1 || tail != 0) {
    throw std::runtime_error("libcrypto could not finish AES");
  }
}

}  // namespace

namespace detail {

void aes_cbc_encrypt_append(ByteSpan key, AesIv iv, ByteSpan data, bool pad, ByteVector& out) {
  const std::size_t remainder = data.size() % kBlock;
  // PKCS #7 always adds at least one byte; zero fill only completes a block.
  const std::size_t fill = (pad || remainder != 0) ? kBlock - remainder : 0;
  const std::size_t start = out.size();
  out.reserve(start + data.size() + fill);
  out.insert(out.end(), data.begin(), data.end());
  out.resize(start + data.size() + fill, pad ? static_cast<std::uint8_t>(fill) : std::uint8_t{0});
  cbc_in_place(key, iv, out.data() + start, out.size() - start, true);
}

}  // namespace detail

ByteVector aes_cbc_encrypt(ByteSpan key, AesIv iv, ByteSpan data, bool pad) {
  ByteVector out;
  detail::aes_cbc_encrypt_append(key, iv, data, pad, out);
  return out;
}

ByteVector aes_cbc_decrypt(ByteSpan key, AesIv iv, ByteSpan data, bool unpad) {
  const std::size_t whole = data.size() - data.size() % kBlock;
  ByteVector out(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(whole));
  cbc_in_place(key, iv, out.data(), out.size(), false);
  if (unpad && !out.empty()) {
    const std::uint8_t c = out.back();
    if (c >= 1 && c <= kBlock && c <= out.size() &&
        std::all_of(out.end() - c, out.end(), [c](std::uint8_t b) { return b == c; })) {
      out.resize(out.size() - c);
    }
  }
  return out;
}

ByteVector rc4(ByteSpan key, ByteSpan data) {
  ByteVector out(data.begin(), data.end());
  if (key.empty()) return out;
  std::array<std::uint8_t, 256> s;
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint8_t>(i);
  std::uint8_t j = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    j = static_cast<std::uint8_t>(j + s[i] + key[i % key.size()]);
    std::swap(s[i], s[j]);
  }
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  for (std::uint8_t& byte : out) {
    a = static_cast<std::uint8_t>(a + 1);
    b = static_cast<std::uint8_t>(b + s[a]);
    std::swap(s[a], s[b]);
    byte ^= s[static_cast<std::uint8_t>(s[a] + s[b])];
  }
  // The state is the key in another form.
  secure_wipe(s.data(), s.size());
  secure_wipe(&j, sizeof j);
  return out;
}

}  // namespace pdfdrell::crypt
