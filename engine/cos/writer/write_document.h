// Writing a document as a complete new file: a header, every object reachable
// from the trailer under new numbers 1, 2, 3, ..., optionally most of them
// packed into object streams, the cross-reference section and the trailer.
// The document itself is never changed: the work happens on a fork.
//
// Also the steps the incremental writer shares: the embedded-file security
// check, the modification date, and the encryption of each written object.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/cos/error.h"
#include "engine/cos/object.h"
#include "engine/cos/writer/reachable.h"

namespace pdfdrell::cos {

class Document;
struct DocumentFork;

struct SaveOptions {
  // Set as the Info dictionary's "ModDate" before anything is written; callers
  // pass pdf_date_utc of the current time, or nothing when the clock reads
  // before 1970.
  std::optional<std::string> mod_date;
  // Mixed into every identifier the save makes.
  std::uint64_t id_seed = 0;
  // Complete rewrites only: pack ordinary objects into object streams and end
  // the file with a cross-reference stream.
  bool object_streams = false;
  // Incremental updates only: leave out new objects that nothing reaches.
  bool prune_new_objects = false;
  // Derive a fresh identifier from these bytes instead of a random value.
  std::optional<std::array<std::uint8_t, 16>> id_source;
};

// The bytes of a complete PDF file, or the reason nothing was written.
Expected<ByteVector, CosError> write_document(const Document& document, const SaveOptions& options);

// Refuses a save that would have to encrypt with a key the document does not
// know (it was opened without the password of its embedded files).
Expected<void, CosError> check_embedded_file_security(const Document& document);

// Sets "ModDate" in the Info dictionary of `document` (a copy or fork the
// writer made), adding an Info object when the trailer has none.
void apply_mod_date(Document& document, const SaveOptions& options);

// The object as the file stores it under (written_number, generation): the
// same object, or an encrypted copy. `document_number` is its number in the
// document (nothing for objects the writer makes), which decides the objects
// that stay in the clear.
SharedObject encrypt_for_write(const Document& document,
                               std::optional<std::uint32_t> document_number,
                               std::uint32_t written_number, std::uint16_t generation,
                               SharedObject object);

// The object to write: `preloaded` when the walk kept it, else loaded again
// through the fork's cache; an error when it now reads as something else.
Expected<SharedObject, CosError> object_for_write(DocumentFork& fork, std::uint32_t number,
                                                  std::uint16_t generation, bool is_stream,
                                                  SharedObject preloaded);

// The trailer of the rewritten file: Root, Info and Encrypt renumbered, the
// /ID strings carried over (or made), other document keys renumbered.
Dictionary build_rewrite_trailer(const Document& document, const Dictionary& old_trailer,
                                 const Renumbering& renumbering, const SaveOptions& options,
                                 ByteSpan written);

}  // namespace pdfdrell::cos
