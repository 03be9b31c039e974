// Turning the bytes of a PDF file into a Document: the header, the
// cross-reference chain with its repairs, the encryption dictionary and the
// check that the trailer leads to a document catalog. Damage that can be
// repaired becomes a warning on the document, never an error.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/cos/document.h"
#include "engine/cos/document/credential.h"
#include "engine/cos/error.h"

namespace pdfdrell::cos {

// Opens a document over `file_bytes`, which it keeps. The decode limit is
// capped at 1 GiB; below 1 GiB the document is read-only.
Expected<Document, CosError> open_document(std::shared_ptr<const ByteVector> file_bytes,
                                           Credential credential,
                                           std::uint64_t decode_limit = kFullDecodeLimit);

// The leftmost position p >= from where `pattern` lies wholly inside
// data[from, min(size, to)); nothing for an empty pattern or a window too short.
std::optional<std::uint64_t> find_bytes(ByteSpan data, ByteSpan pattern, std::uint64_t from,
                                        std::uint64_t to);
inline std::optional<std::uint64_t> find_bytes(ByteSpan data, std::string_view pattern,
                                               std::uint64_t from, std::uint64_t to) {
  return find_bytes(data, as_bytes(pattern), from, to);
}

// Whether `dictionary` (a trailer, or a candidate for one at `position`)
// leads to a catalog: 1 when /Root loads as a dictionary that is /Type
// /Catalog or has /Pages, 0 when it loads as another dictionary, 2 when /Root
// is missing, not a reference, or does not load as a dictionary. The position
// comes back unchanged, or 0 with score 2.
std::pair<std::uint8_t, std::uint64_t> catalog_score(const Document& document,
                                                     std::uint64_t position,
                                                     const Dictionary& dictionary);

}  // namespace pdfdrell::cos
