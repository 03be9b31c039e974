// Files dropped on the window: a picture for the signature dialog, pages to
// insert into the active document once the page view has said where, files
// for the Combine view, or documents to open.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"

namespace pdfdrell::engine {
class Session;
}

namespace pdfdrell::ui::app {

struct DroppedItem {
  std::string name;
  std::optional<std::string> path;
  std::shared_ptr<const ByteVector> bytes;  // set when the drop came without a path
};

// A drop on a document, waiting (at most one second) for the page view to
// report where in the document it landed.
struct PendingDrop {
  std::vector<DroppedItem> files;
  double deadline = 0;  // seconds of the frame clock
  std::uint64_t document_id = 0;
  bool on_page_view = true;  // else on the page-organizing grid
};

inline constexpr double kDropWaitSeconds = 1.0;

// Whether the document lets pages be assembled: the modify-contents
// permission up to revision 2 of its security handler, the assemble
// permission from revision 3; always without restrictions.
bool allows_assembling(const engine::Session& session);

// At most `limit` bytes of a regular file, never through a link at the path;
// a FIFO or a device is refused. The error is the system's text.
Expected<ByteVector, std::string> read_file_prefix(const std::filesystem::path& path, std::uint64_t limit);

// Whether the bytes are a PDF file: "%PDF-" within the first 1024 bytes.
bool looks_like_pdf(ByteSpan bytes);

}  // namespace pdfdrell::ui::app
