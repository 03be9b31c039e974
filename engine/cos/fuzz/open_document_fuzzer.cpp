// Opens arbitrary bytes as a document and loads every object it lists: every
// input must end in a document or an error, within the reader's limits.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/cos/document/cache.h"
#include "engine/cos/document/objects.h"
#include "engine/cos/document/open.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pdfdrell::cos;
  auto bytes = std::make_shared<const pdfdrell::ByteVector>(data, data + size);
  auto document = open_document(std::move(bytes), Credential::none());
  if (!document) return 0;
  std::size_t loaded = 0;
  for (std::uint32_t n : document->object_numbers()) {
    // Bounded so that one input cannot run for long.
    if (++loaded > 10000) break;
    SharedObject o = load_object_or_null(*document, n, document->generation_of(n));
    (void)resolve_reference(*document, *o);
  }
  (void)unreadable_objects_report(*document);
  (void)document->revision_end_offsets();
  return 0;
}
