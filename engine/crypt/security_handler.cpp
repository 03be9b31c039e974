#include "engine/crypt/security_handler.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <utility>

#include "engine/base/utf8.h"
#include "engine/crypt/ciphers.h"
#include "engine/crypt/detail/password_forms.h"
#include "engine/crypt/detail/r2_r4.h"
#include "engine/crypt/detail/secret_bytes.h"
#include "engine/crypt/passwords.h"
#include "engine/crypt/standard_keys.h"

namespace pdfdrell::crypt {

using detail::SecretBytes;

namespace {

constexpr std::array<std::uint8_t, 16> kZeroIv{};

// Digests and password checks are compared without an early exit.
bool equal_prefix(ByteSpan a, ByteSpan b, std::size_t n) {
  return a.size() >= n && b.size() >= n && CRYPTO_memcmp(a.data(), b.data(), n) == 0;
}

ByteSpan slice(ByteSpan bytes, std::size_t from, std::size_t to) {
  return bytes.subspan(from, to - from);
}

struct Opened {
  SecretBytes file_key;
  bool owner = false;
  std::optional<ByteVector> known_user_password;
};

// The user check of revisions 2 to 4 for one candidate's bytes.
std::optional<SecretBytes> check_user_r2_r4(const SecurityDictionary& dictionary,
                                            ByteSpan first_id, ByteSpan candidate) {
  const std::size_t compared = dictionary.r < 3 ? 32 : 16;
  if (dictionary.u.size() < compared) return std::nullopt;
  const bool skip_metadata = dictionary.r >= 4 && !dictionary.encrypt_metadata;
  // Some writers leave the four 0xFF bytes out of the key although metadata
  // stays in clear; the handler then keeps encrypt_metadata false.
  for (bool skip : {skip_metadata, false}) {
    SecretBytes key(detail::file_key_r2_r4(dictionary, first_id, candidate, skip));
    const ByteVector u = compute_u_r2_r4(dictionary.r, first_id, key.span());
    if (equal_prefix(u, dictionary.u, compared)) return key;
    if (!skip) break;
  }
  return std::nullopt;
}

// The user password inside a decrypted /O: the padding string's leading bytes
// at its end are taken off.
ByteVector strip_padding(ByteSpan padded) {
  if (padded.size() < 32) return ByteVector(padded.begin(), padded.end());
  for (std::size_t k = 0; k < 32; ++k) {
    if (std::equal(padded.begin() + static_cast<std::ptrdiff_t>(k), padded.begin() + 32,
                   kPasswordPadding.begin())) {
      return ByteVector(padded.begin(), padded.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  return ByteVector(padded.begin(), padded.begin() + 32);
}

std::optional<Opened> check_owner_r2_r4(const SecurityDictionary& dictionary, ByteSpan first_id,
                                        ByteSpan candidate) {
  const SecretBytes owner_key(owner_key_r2_r4(dictionary.r, dictionary.length, candidate));
  const ByteSpan o = dictionary.o;
  const ByteSpan o32 = o.first(std::min<std::size_t>(o.size(), 32));
  const SecretBytes user_password(dictionary.r < 3
                                      ? rc4(owner_key.span(), o32)
                                      : detail::rc4_passes_down(owner_key.span(), o32));
  std::optional<SecretBytes> key = check_user_r2_r4(dictionary, first_id, user_password.span());
  if (!key) return std::nullopt;
  return Opened{std::move(*key), true, strip_padding(user_password.span())};
}

Expected<Opened, CryptError> open_r2_r4(const SecurityDictionary& dictionary, ByteSpan first_id,
                                        std::string_view password) {
  std::array<SecretBytes, 2> candidates;
  std::size_t count = 0;
  candidates[count++] = SecretBytes(pdfdoc_password(password));
  if (detail::has_char_outside_pdfdoc(password)) {
    candidates[count++] = SecretBytes(as_bytes(password.substr(0, 32)));
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (auto owner = check_owner_r2_r4(dictionary, first_id, candidates[i].span())) {
      return std::move(*owner);
    }
    if (auto key = check_user_r2_r4(dictionary, first_id, candidates[i].span())) {
      return Opened{std::move(*key), false, std::nullopt};
    }
  }
  return make_unexpected(CryptError::wrong_password());
}

Expected<Opened, CryptError> open_r5_r6(const SecurityDictionary& dictionary,
                                        std::string_view password) {
  const ByteSpan o = dictionary.o;
  const ByteSpan u = dictionary.u;
  if (o.size() < 48 || u.size() < 48) {
    return make_unexpected(CryptError::malformed("/O and /U must be 48 bytes for R5/R6"));
  }
  const SecretBytes prepared(saslprep_password(password));
  const std::int64_t r = dictionary.r;
  const ByteSpan udata = u.first(48);

  bool owner = false;
  {
    const SecretBytes hash(password_hash_r5_r6(r, prepared.span(), slice(o, 32, 40), udata));
    owner = equal_prefix(hash.span(), o, 32);
  }
  if (!owner) {
    const SecretBytes hash(password_hash_r5_r6(r, prepared.span(), slice(u, 32, 40), {}));
    if (!equal_prefix(hash.span(), u, 32)) return make_unexpected(CryptError::wrong_password());
  }
  const ByteSpan encrypted_key = owner ? ByteSpan(dictionary.oe) : ByteSpan(dictionary.ue);
  if (encrypted_key.size() < 32) {
    return make_unexpected(CryptError::malformed("/OE or /UE must be 32 bytes"));
  }
  const SecretBytes intermediate(owner ? password_hash_r5_r6(r, prepared.span(), slice(o, 40, 48), udata)
                                       : password_hash_r5_r6(r, prepared.span(), slice(u, 40, 48), {}));
  SecretBytes file_key(aes_cbc_decrypt(intermediate.span(), kZeroIv, encrypted_key.first(32), false));
  return Opened{std::move(file_key), owner, std::nullopt};
}

}  // namespace

SecurityHandler::SecurityHandler(SecurityDictionary dictionary, ByteVector file_key,
                                 std::optional<ByteVector> known_user_password, bool restricted)
    : dictionary_(std::move(dictionary)),
      file_key_(std::move(file_key)),
      known_user_password_(std::move(known_user_password)),
      filter_table_(build_crypt_filter_table(dictionary_)),
      restricted_(restricted) {}

SecurityHandler::~SecurityHandler() {
  secure_wipe(file_key_);
  if (known_user_password_) secure_wipe(*known_user_password_);
}

Expected<SharedSecurityHandler, CryptError> authenticate(SecurityDictionary dictionary,
                                                         ByteSpan first_id,
                                                         std::optional<std::string_view> password) {
  const std::string_view text = password.value_or(std::string_view());
  if (!dictionary.filter.empty() && as_chars(dictionary.filter) != "Standard") {
    return make_unexpected(
        CryptError::unsupported("/Filter /" + lossy_utf8(as_chars(dictionary.filter))));
  }
  Expected<Opened, CryptError> opened = make_unexpected(CryptError::wrong_password());
  if (dictionary.r == 5 || dictionary.r == 6) {
    opened = open_r5_r6(dictionary, text);
  } else if (dictionary.r >= 2 && dictionary.r <= 4) {
    opened = open_r2_r4(dictionary, first_id, text);
  } else {
    return make_unexpected(CryptError::unsupported("revision " + std::to_string(dictionary.r)));
  }
  if (!opened) return make_unexpected(std::move(opened.error()));
  return std::make_shared<const SecurityHandler>(std::move(dictionary), opened->file_key.release(),
                                                 std::move(opened->known_user_password),
                                                 !opened->owner);
}

SharedSecurityHandler open_without_password(SecurityDictionary dictionary) {
  if (dictionary.v < 4) return nullptr;
  const CryptFilterTable table = build_crypt_filter_table(dictionary);
  if (table.string_method != CryptMethod::None || table.stream_method != CryptMethod::None) {
    return nullptr;
  }
  return std::make_shared<const SecurityHandler>(std::move(dictionary), ByteVector(), std::nullopt,
                                                 true);
}

Expected<SharedSecurityHandler, CryptError> unlock_owner(const SecurityHandler& current,
                                                         ByteSpan first_id,
                                                         std::optional<std::string_view> password) {
  auto opened = authenticate(current.dictionary(), first_id, password);
  if (!opened) return opened;
  const SecurityHandler& candidate = **opened;
  const ByteSpan key = candidate.file_key();
  if (candidate.restricted() || key.size() != current.file_key().size() ||
      !equal_prefix(key, current.file_key(), key.size())) {
    return make_unexpected(CryptError::wrong_password());
  }
  return opened;
}

Permissions effective_permissions(const SecurityHandler& handler) {
  const SecurityDictionary& dictionary = handler.dictionary();
  Permissions permissions;
  permissions.revision = static_cast<std::uint64_t>(dictionary.r);
  permissions.owner_access = !handler.restricted();
  permissions.bits = static_cast<std::uint32_t>(dictionary.p);
  if ((dictionary.r == 5 || dictionary.r == 6) && !handler.file_key().empty() &&
      dictionary.perms.size() >= 16) {
    const SecretBytes block(
        aes_cbc_decrypt(handler.file_key(), kZeroIv, ByteSpan(dictionary.perms).first(16), false));
    if (block[9] == 'a' && block[10] == 'd' && block[11] == 'b') {
      const std::uint32_t perms_p = std::uint32_t{block[0]} | std::uint32_t{block[1]} << 8 |
                                    std::uint32_t{block[2]} << 16 | std::uint32_t{block[3]} << 24;
      permissions.bits &= perms_p;
    }
  }
  return permissions;
}

CryptFilterTable build_crypt_filter_table(const SecurityDictionary& dictionary) {
  CryptFilterTable table;
  for (const CryptFilterEntry& entry : dictionary.crypt_filters) {
    table.methods.emplace(std::string(as_chars(entry.name)), entry.method);
  }
  table.string_method = crypt_filter_method(table, dictionary.str_f);
  table.stream_method = crypt_filter_method(table, dictionary.stm_f);
  table.embedded_file_method =
      crypt_filter_method(table, dictionary.eff.empty() ? dictionary.stm_f : dictionary.eff);
  return table;
}

CryptMethod crypt_filter_method(const CryptFilterTable& table, ByteSpan name) {
  const std::string_view key = as_chars(name);
  if (key.empty() || key == "Identity") return CryptMethod::None;
  const auto found = table.methods.find(key);
  return found == table.methods.end() ? CryptMethod::None : found->second;
}

}  // namespace pdfdrell::crypt
