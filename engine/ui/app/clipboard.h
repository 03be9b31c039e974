// Copy and paste in the document window: the permission checks every copy
// and paste makes, what a paste brings (text or an image) and its limits,
// recognising the program's own copy on the way back, and the counters that
// step repeated pastes of the same objects.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/engine/page_reads.h"
#include "engine/render/options.h"
#include "engine/render/page_text.h"
#include "engine/ui/toolkit/context.h"

namespace pdfdrell::ui::app {

inline constexpr std::uint32_t kMaxPasteImageSide = 16384;
inline constexpr std::uint64_t kMaxPasteImageBytes = 64ull * 1024 * 1024;

inline constexpr std::string_view kCopyRefused =
    "The document's security settings don't allow copying text and images";
inline constexpr std::string_view kChangeRefused = "The document's security settings don't allow this change";
inline constexpr std::string_view kBadPasteImage =
    "the clipboard image is empty, malformed or exceeds size limits";

// Permission bits of the security handler that a paste needs.
inline constexpr std::uint32_t kModifyContents = 8;   // bit 4
inline constexpr std::uint32_t kAnnotate = 32;        // bit 6

// An image taken from the clipboard: `pixels` should hold width × height
// RGBA pixels, but comes from another program and is checked first.
struct PasteImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::shared_ptr<const ByteVector> pixels;
};
using PasteItem = std::variant<std::string, PasteImage>;
// What the system clipboard holds for a new PDF.
using ClipboardContent = std::variant<std::string, PasteImage>;

// The tightly packed RGBA bytes of a pasted image within the limits, or the
// size notice.
Expected<ByteVector, std::string> checked_paste_image(const PasteImage& image);

// 64-bit SipHash-1-3 under a fixed key over the width, the height and the
// byte count (eight little-endian bytes each), then the RGBA bytes.
std::uint64_t image_fingerprint(std::uint32_t width, std::uint32_t height, ByteSpan rgba);

// What the program itself last put on the system clipboard with an object copy.
using OwnCopyMarker = std::variant<std::monostate, std::string, std::uint64_t>;

// Whether `text` is XFDF holding at least one comment.
bool has_xfdf_annots(std::string_view text);

// Whether every pasted item is the program's own object copy.
bool is_own_object_copy(std::span<const PasteItem> items, const OwnCopyMarker& marker);

// The comments last copied in this window.
struct CommentClipboard {
  std::string xfdf;
  std::size_t count = 0;
};

// The page objects last copied by the object-editing tool.
struct ObjectClipboard {
  engine::ObjectsCopy copy;
};

// The whole document's text copied on a worker: the text arrives here once,
// or the worker is gone without it.
struct CopyTextChannel {
  std::mutex mutex;
  std::optional<std::string> text;  // guarded by mutex
  bool finished = false;            // guarded by mutex
};

// At most one background copy runs; the next copy cancels it.
struct ClipboardJob {
  std::shared_ptr<CopyTextChannel> channel;
  std::shared_ptr<std::atomic<bool>> cancel;
  std::uint64_t document_id = 0;
};

// One page of a whole-document copy: its cached text, a page whose text
// could not be read (it adds nothing), or a page to read on the worker.
struct CopyPageEntry {
  std::uint64_t page = 0;
  std::shared_ptr<const render::PageText> cached;
  bool skip = false;
};

// The worker's body: the pages' texts joined by line feeds, unless cancelled.
void copy_document_text_worker(std::vector<CopyPageEntry> entries, render::RenderSource source,
                               std::shared_ptr<std::atomic<bool>> cancel,
                               std::shared_ptr<CopyTextChannel> channel,
                               std::shared_ptr<toolkit::RepaintSignal> wake);

// How often one object copy was pasted on each page; the engine moves every
// further paste down and to the right.
class PasteCounters {
 public:
  // The count for a paste on (document, page), then counts it. A paste on
  // the page the objects came from starts one further, so the copy never
  // lands exactly on its original.
  std::uint32_t take(std::uint64_t document_id, std::uint64_t page, std::uint64_t source_document,
                     std::uint64_t source_page);

 private:
  struct Entry {
    std::uint64_t document_id = 0;
    std::uint64_t page = 0;
    std::uint32_t count = 0;
  };
  std::vector<Entry> entries_;
};

}  // namespace pdfdrell::ui::app
