// Hostile encryption dictionaries and objects: the dictionary is read into
// the handler's values, a handler is made from them with a fixed key, and an
// object is crypted in every mode. Objects 1 to 3 of the document are the
// further objects of the input, so references lead somewhere (and around in
// circles). Nothing may crash, and a decrypt of an encrypt with the security
// as read must give back the strings it started from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/cos/document.h"
#include "engine/cos/document/crypt_object.h"
#include "engine/cos/document/encrypt_dictionary.h"
#include "engine/cos/parser.h"
#include "engine/crypt/security_handler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pdfdrell;
  using namespace pdfdrell::cos;
  Lexer lexer(ByteSpan(data, size));
  Object parsed[5];
  for (Object& o : parsed) {
    lexer.reset_object_count();
    auto next = parse_object(lexer, 0);
    if (!next) break;
    o = std::move(*next);
  }
  const Dictionary* encrypt = parsed[0].as_dictionary();
  if (!encrypt) return 0;

  Document document = Document::create();
  for (std::uint32_t n = 1; n <= 3; ++n) document.set_object(n, 0, parsed[n + 1]);
  crypt::SecurityDictionary read = read_security_dictionary(document, *encrypt);
  (void)encrypt_filters_efopen_only(document, *encrypt);
  (void)collect_unencrypted_objects(document, parsed[0]);

  const std::size_t key_size = read.v >= 5 ? 32 : 16;
  const auto handler = std::make_shared<const crypt::SecurityHandler>(
      std::move(read), ByteVector(key_size, 0x5A), std::nullopt, false);
  const Object& object = parsed[1];
  (void)crypt_object(document, *handler, object, 7, 0, CryptMode::Decrypt);
  (void)crypt_object(document, *handler, object, 7, 0, CryptMode::EncryptNew);
  const Object stored = crypt_object(document, *handler, object, 7, 0, CryptMode::EncryptAsRead);
  const Object back = crypt_object(document, *handler, stored, 7, 0, CryptMode::Decrypt);
  if (object.is_string() && back.string().bytes != object.string().bytes) std::abort();
  if (auto* d = object.as_dictionary()) {
    (void)stream_crypt_filter_name(document, *d);
    (void)document.stream_needs_file_key(*d);
  }
  return 0;
}
