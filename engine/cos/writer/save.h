// Saving: the bytes of a changed document. When it can, the file's bytes are
// kept exactly as they are and one incremental update is appended: the
// changed, added and deleted objects, a cross-reference section of the kind
// of the file's newest one, and a trailer pointing back to it. Otherwise the
// whole document is written anew.
#pragma once

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/cos/error.h"
#include "engine/cos/writer/write_document.h"

namespace pdfdrell::cos {

class Document;

// The whole saved file. The document is not changed.
Expected<ByteVector, CosError> save_document(const Document& document, const SaveOptions& options);

// Whether the document must be written in full: it is marked so, or an object
// of its table carries disagreeing generations.
bool needs_full_rewrite(const Document& document);

}  // namespace pdfdrell::cos
