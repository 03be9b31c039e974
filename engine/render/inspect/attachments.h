// Attached files: reading one out of a document's bytes by its location, the
// readable name of a file specification, and the attachment list and
// portfolio settings of the structure report.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/cos/object.h"
#include "engine/render/inspect/context.h"

namespace pdfdrell::render {

// A file attachment annotation: its page and position in that page's /Annots.
struct AnnotationLocation {
  std::uint64_t page = 0;
  std::uint64_t index = 0;
  friend bool operator==(const AnnotationLocation&, const AnnotationLocation&) = default;
};
// The key in /Names /EmbeddedFiles, or the annotation.
using AttachmentLocation = std::variant<std::string, AnnotationLocation>;

struct AttachmentRecord {
  std::optional<std::uint64_t> size;
  std::string name;
  std::optional<std::string> description;
  AttachmentLocation location;
  bool has_description = false;
  friend bool operator==(const AttachmentRecord&, const AttachmentRecord&) = default;
};

enum class CollectionView : std::uint8_t { Details, Tile, Hidden, Custom };

struct CollectionInfo {
  std::optional<std::uint64_t> initial;
  CollectionView view = CollectionView::Details;
  friend bool operator==(const CollectionInfo&, const CollectionInfo&) = default;
};

// The file's bytes, or a short text saying why they cannot be read. Nothing
// escapes: an internal failure is answered as a text.
Expected<ByteVector, std::string> read_attachment(std::shared_ptr<const ByteVector> bytes,
                                                  std::optional<ByteSpan> password,
                                                  const AttachmentRecord& record);

// The file name that a dictionary's /F names (itself a file specification or
// a String); none for URLs, empty names and names over 4096 bytes.
std::optional<std::string> file_specification_name(const InspectContext& context,
                                                   const cos::Dictionary& dictionary);

// The size of an embedded file: /Params /Size when an Integer as written,
// else the stored length of the stream (/EF /F first, then /UF); none
// without an embedded stream.
std::optional<std::uint64_t> embedded_file_size(const InspectContext& context,
                                                const cos::Dictionary& file_specification);

// Appends the files of /Names /EmbeddedFiles, charging names to `budget`.
void list_attachments(const InspectContext& context, const cos::Dictionary& names,
                      std::vector<AttachmentRecord>& attachments, std::uint64_t& budget);

// The portfolio settings of the catalog's /Collection.
std::optional<CollectionInfo> read_collection(const InspectContext& context,
                                              const cos::Dictionary& catalog,
                                              const std::vector<AttachmentRecord>& attachments);

}  // namespace pdfdrell::render
