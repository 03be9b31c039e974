// The in-memory PDF document: its trailer, the file it was read from with the
// cross-reference data found there, the object table of objects added or
// changed in memory, the shared caches of loaded data, the reading warnings
// and the security state.
//
// A document is made empty by Document::create or read from a file by
// open_document. Reading (loading objects) may run on several threads at once
// through a const Document; every change needs the document exclusively.
// Copies share the parts read from the file and the guarded caches; the
// trailer, the version and the object table are copied.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/base/keyed_hash.h"
#include "engine/cos/detail/guarded.h"
#include "engine/cos/document/cache.h"
#include "engine/cos/document/object_stream.h"
#include "engine/cos/error.h"
#include "engine/cos/object.h"
#include "engine/crypt/new_encryption.h"
#include "engine/crypt/security_handler.h"

namespace pdfdrell::cos {

struct XrefIndex;
struct XrefRevision;
struct XrefSuspect;

// The decode limit of a writable document; a lower one makes it read-only.
inline constexpr std::uint64_t kFullDecodeLimit = 1073741824;

// One entry of the object table.
struct ObjectEntry {
  enum class Kind : std::uint8_t {
    Live,        // stored in memory under `generation`
    Mismatched,  // stored; the cross-reference data lists `generation`, the
                 // object header in the file says `header_generation`
    Deleted,     // the number stays reserved; reuse it with `generation`
  };

  Kind kind = Kind::Deleted;
  std::uint16_t generation = 0;
  std::uint16_t header_generation = 0;
  SharedObject object;  // null for Deleted

  static ObjectEntry live(std::uint16_t generation, SharedObject object) {
    return {Kind::Live, generation, 0, std::move(object)};
  }
  static ObjectEntry mismatched(std::uint16_t listed, std::uint16_t header, SharedObject object) {
    return {Kind::Mismatched, listed, header, std::move(object)};
  }
  static ObjectEntry deleted(std::uint16_t next_generation) {
    return {Kind::Deleted, next_generation, 0, nullptr};
  }
  bool is_deleted() const noexcept { return kind == Kind::Deleted; }
};

using ObjectTable = std::map<std::uint32_t, ObjectEntry>;

// Where the supplementary header scan found the last header of a number.
struct RepairLocation {
  std::uint64_t offset = 0;
  std::uint16_t generation = 0;
  friend bool operator==(const RepairLocation&, const RepairLocation&) = default;
};
using RepairMap = std::map<std::uint32_t, RepairLocation>;

// A marker without content shared by a document and its copies. Snapshots
// hold it weakly; changing the security state gives the document a new one.
struct StateToken {};

using Jbig2GlobalsCache = KeyedMap<std::uint32_t, std::shared_ptr<const ByteVector>>;

// The sorted offsets of every "endstream" keyword in the file, found by one
// scan the first time any thread needs them.
class LazyEndstreamOffsets {
 public:
  const std::vector<std::uint64_t>& get(ByteSpan file) const;

 private:
  mutable std::once_flag once_;
  mutable std::vector<std::uint64_t> offsets_;
};

// Where object headers of each number start in the file ("N G obj" at the
// start of the file or after white space), found by one scan the first time
// the loader has to search the file for an object.
class LazyHeaderPositions {
 public:
  // Ascending positions of the headers of `number`.
  std::span<const std::uint64_t> of(ByteSpan file, std::uint32_t number) const;

 private:
  // Parallel, ordered by (number, position).
  mutable std::once_flag once_;
  mutable std::vector<std::uint32_t> numbers_;
  mutable std::vector<std::uint64_t> positions_;
};

struct DocumentFork;
struct ImageBudget;

class Document {
 public:
  // An empty document: a page tree root (object 1), a catalog (object 2) and
  // the trailer << /Root 2 0 R >>, version 1.7, next object number 3.
  static Document create();

  // The bare state an opening starts from: no objects, an empty trailer, an
  // empty merged index, the given file bytes and decode limit.
  static Document blank(std::shared_ptr<const ByteVector> file_bytes,
                        std::uint64_t decode_limit = kFullDecodeLimit);

  Document(const Document&) = default;
  Document(Document&&) noexcept = default;
  Document& operator=(const Document&) = default;
  Document& operator=(Document&&) noexcept = default;
  ~Document();

  // Stores the dictionary as a new object with generation 0; its number.
  std::uint32_t add_object(Dictionary dictionary);
  // Stores `object` under number and generation (a stream pointing into a
  // foreign buffer gets a buffer of its own first); raises the hint past it.
  void set_object(std::uint32_t number, std::uint16_t generation, Object object);
  // Stores any entry; the previous one, if any, is handed back. Raises the
  // hint like set_object.
  std::optional<ObjectEntry> store_entry(std::uint32_t number, ObjectEntry entry);
  const ObjectEntry* find_entry(std::uint32_t number) const;
  // The lowest number from the hint up that neither the cross-reference data
  // nor the object table knows in any way; never 0 or 4294967295.
  std::uint32_t next_object_number();
  // The generation to use in a reference to `number`.
  std::uint16_t generation_of(std::uint32_t number) const;
  // Appends a warning; the list is replaced by a copy, so earlier copies of
  // the document keep theirs.
  void push_warning(std::string text);

  Document clone() const { return *this; }
  // A copy with empty object and object-stream caches of its own, for walks
  // and workers that must neither fill nor empty the caches of this document.
  DocumentFork fork() const;

  // Where each revision of the file ends (just past its "%%EOF" line).
  std::vector<std::uint64_t> revision_end_offsets() const;
  // Every object number in use: the cross-reference data's merged with the
  // object table's, deleted ones left out.
  std::vector<std::uint32_t> object_numbers() const;
  // The object table's numbers, deleted ones included.
  std::vector<std::uint32_t> object_table_numbers() const;
  // The trailer's /Root when it is a Reference.
  std::optional<ObjectId> root_id() const;
  // The first string of the trailer's /ID (resolved); empty when there is none.
  ByteVector file_id() const;

  // Whether (number, generation) exists: the object table decides, then the
  // cross-reference data and the object header in the file.
  bool has_object(std::uint32_t number, std::uint16_t generation) const;
  // The other generation of an object whose listed and header generations
  // disagree.
  std::optional<std::uint16_t> actual_generation(std::uint32_t number,
                                                 std::uint16_t generation) const;
  // The generations under which the object may be referred to, ascending.
  std::vector<std::uint16_t> object_generations(std::uint32_t number) const;
  // Whether the cross-reference data leads to a copy carrying the listed
  // number and generation.
  bool xref_copy_matches(std::uint32_t number) const;
  // Marks the object deleted; it is to be reused with generation + 1.
  void delete_object(std::uint32_t number, std::uint16_t generation);

  // Security for saving (document/security_state.cpp). Password security
  // replaces any earlier security at the next save, which rewrites the whole
  // file; the read side stays, so objects still load as they did. The
  // settings carry an owner password: crypt::generated_owner_password() when
  // the user chose only an open password (an empty one throws).
  void set_password_security(const crypt::NewEncryption& settings);
  void remove_encryption();
  // A password given after opening: unlocks the key of a document opened
  // without it (only its embedded files are encrypted), or gains owner
  // rights. Changes nothing on failure.
  Expected<void, CosError> authenticate(std::string_view password);
  // Whether writing the stream encrypted would need the file key, which a
  // document opened without its password does not know.
  bool stream_needs_file_key(const Dictionary& stream_dictionary) const;

  // The image work allowed to an operation on the whole document (image_data.h):
  // 8192 per byte of the file and of the streams changed in memory, plus 16 GiB.
  ImageBudget decode_allowance() const;

  // The file's "endstream" offsets, found on first use.
  const std::vector<std::uint64_t>& endstream_offset_list() const;
  // Where headers of `number` start in the file, for the whole-file search.
  std::span<const std::uint64_t> header_position_list(std::uint32_t number) const;
  ByteSpan file() const noexcept { return file_bytes ? ByteSpan(*file_bytes) : ByteSpan(); }
  bool read_only() const noexcept { return decode_limit < kFullDecodeLimit; }

  Dictionary trailer;
  std::string version = "1.7";
  std::optional<std::uint32_t> read_encrypt_object;
  std::optional<std::uint32_t> write_encrypt_object;
  std::shared_ptr<const ByteVector> file_bytes;
  std::shared_ptr<const LazyEndstreamOffsets> endstream_offsets;
  std::shared_ptr<const StateToken> state_token;
  std::shared_ptr<const XrefIndex> xref_index;
  std::shared_ptr<const std::vector<XrefRevision>> revisions;
  std::shared_ptr<const std::vector<XrefSuspect>> suspects;
  std::shared_ptr<const RepairMap> repair_map;
  std::shared_ptr<const std::vector<std::string>> warnings;
  std::shared_ptr<detail::Guarded<ObjectCache>> object_cache;
  std::shared_ptr<detail::Guarded<StreamCache>> stream_cache;
  std::shared_ptr<detail::Guarded<UnreadableStore>> unreadable;
  std::shared_ptr<detail::Guarded<Jbig2GlobalsCache>> jbig2_globals_cache;
  std::shared_ptr<const std::set<std::uint32_t>> unencrypted_objects;
  std::shared_ptr<detail::Guarded<KeyedSet<std::uint32_t>>> searched_numbers;
  std::shared_ptr<const LazyHeaderPositions> header_positions;
  std::uint64_t decode_limit = kFullDecodeLimit;
  ObjectTable objects;
  std::uint64_t header_shift = 0;
  crypt::SharedSecurityHandler read_security;
  crypt::SharedSecurityHandler write_security;
  std::uint32_t next_number_hint = 1;
  bool security_changed = false;
  bool needs_rewrite = false;
  bool needs_new_file_id = false;

 private:
  Document();
};

struct DocumentFork {
  Document document;
  // The stream-cache size at the last bound check of load_object_cached.
  std::uint64_t checked_stream_count = 0;
};

}  // namespace pdfdrell::cos
