// Whatever opens must save: a rewrite (with and without object streams) and
// an incremental save of any file we can open must succeed or refuse with an
// error, and what we wrote must open again.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/cos/document.h"
#include "engine/cos/document/open.h"
#include "engine/cos/writer/save.h"
#include "engine/cos/writer/write_document.h"

using namespace pdfdrell;
using namespace pdfdrell::cos;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto opened = open_document(std::make_shared<const ByteVector>(data, data + size), Credential::none());
  if (!opened) return 0;
  for (int variant = 0; variant < 3; ++variant) {
    SaveOptions options;
    options.object_streams = variant == 1;
    options.mod_date = "D:20240101000000Z";
    auto out = variant == 2 ? save_document(*opened, options) : write_document(*opened, options);
    if (!out) continue;
    auto again = open_document(std::make_shared<const ByteVector>(std::move(*out)), Credential::none());
    if (!again) std::abort();
  }
  return 0;
}
