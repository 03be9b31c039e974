#include "engine/crypt/passwords.h"

#include <unicode/usprep.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/base/pdfdoc_encoding.h"
#include "engine/base/utf8.h"
#include "engine/crypt/detail/password_forms.h"
#include "engine/crypt/detail/secret_bytes.h"

namespace pdfdrell::crypt {
namespace {

using detail::SecretBytes;

constexpr std::size_t kPdfdocPasswordMax = 32;
constexpr std::size_t kSaslprepPasswordMax = 127;

// UTF-16 buffers that held a password are wiped like any other key material.
class SecretUnits {
 public:
  explicit SecretUnits(std::size_t size) : units_(size) {}
  ~SecretUnits() { secure_wipe(units_.data(), units_.size() * sizeof(UChar)); }
  SecretUnits(const SecretUnits&) = delete;
  SecretUnits& operator=(const SecretUnits&) = delete;
  UChar* data() { return units_.data(); }
  int32_t capacity() const { return static_cast<int32_t>(units_.size()); }

 private:
  std::vector<UChar> units_;
};

struct ProfileClose {
  void operator()(UStringPrepProfile* profile) const { usprep_close(profile); }
};

// SASLprep through ICU; nothing when the text is not UTF-8 or the profile
// refuses it (prohibited or unassigned characters, broken bidi rules).
std::optional<SecretBytes> saslprep(std::string_view text) {
  // Far beyond any password, and keeps ICU's int32_t lengths safe.
  if (text.size() > (std::size_t{1} << 24)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UStringPrepProfile, ProfileClose> profile(
      usprep_openByType(USPREP_RFC4013_SASLPREP, &status));
  if (U_FAILURE(status) || !profile) return std::nullopt;

  const auto length = static_cast<int32_t>(text.size());
  SecretUnits source(text.size() + 1);
  int32_t source_length = 0;
  u_strFromUTF8(source.data(), source.capacity(), &source_length, text.data(), length, &status);
  if (U_FAILURE(status)) return std::nullopt;

  // NFKC can grow a string; a buffer too small is retried once at the size ICU asks for.
  int32_t capacity = source_length * 4 + 16;
  for (int attempt = 0; attempt < 2; ++attempt) {
    SecretUnits prepared(static_cast<std::size_t>(capacity));
    status = U_ZERO_ERROR;
    UParseError parse_error;
    const int32_t prepared_length =
        usprep_prepare(profile.get(), source.data(), source_length, prepared.data(), capacity,
                       USPREP_DEFAULT, &parse_error, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      capacity = prepared_length + 1;
      continue;
    }
    if (U_FAILURE(status)) return std::nullopt;

    int32_t utf8_length = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(nullptr, 0, &utf8_length, prepared.data(), prepared_length, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    SecretBytes out(static_cast<std::size_t>(utf8_length) + 1);
    status = U_ZERO_ERROR;
    u_strToUTF8(reinterpret_cast<char*>(out.data()), utf8_length + 1, &utf8_length,
                prepared.data(), prepared_length, &status);
    if (U_FAILURE(status)) return std::nullopt;
    out.truncate(static_cast<std::size_t>(utf8_length));
    return out;
  }
  return std::nullopt;
}

}  // namespace

ByteVector pdfdoc_password(std::string_view text) {
  SecretBytes out;
  out.reserve(kPdfdocPasswordMax);
  for (std::size_t pos = 0; pos < text.size() && out.size() < kPdfdocPasswordMax;) {
    char32_t c = next_code_point(text, pos);
    if (auto byte = pdfdoc_byte(c)) out.append(*byte);
    secure_wipe(&c, sizeof c);
  }
  return out.release();
}

ByteVector saslprep_password(std::string_view text) {
  std::optional<SecretBytes> prepared = saslprep(text);
  SecretBytes out = prepared ? std::move(*prepared) : SecretBytes(as_bytes(text));
  out.truncate(kSaslprepPasswordMax);
  return out.release();
}

ByteVector pad_password(ByteSpan password) {
  ByteVector out(kPasswordPadding.begin(), kPasswordPadding.end());
  const std::size_t n = std::min(password.size(), out.size());
  std::copy_n(password.begin(), n, out.begin());
  std::copy_n(kPasswordPadding.begin(), out.size() - n, out.begin() + static_cast<std::ptrdiff_t>(n));
  return out;
}

namespace detail {

bool has_char_outside_pdfdoc(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (!pdfdoc_byte(next_code_point(text, pos))) return true;
  }
  return false;
}

}  // namespace detail
}  // namespace pdfdrell::crypt
