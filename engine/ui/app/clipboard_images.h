// Images on the system clipboard: copying a document's picture as a bitmap,
// reading what the clipboard offers, and pasting an image into the active
// document. The last bitmap exchanged with the clipboard is remembered with
// the encoded file behind it, so that pasting back one's own copy inserts
// that file instead of a re-encoded one.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"

namespace pdfdrell::ui::app {

// Limits of a clipboard bitmap, in reading and in encoding.
inline constexpr std::uint64_t kMaxClipboardSide = 16384;
inline constexpr std::uint64_t kMaxClipboardBytes = 67108864;  // 64 MiB

struct ClipboardBitmap {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::shared_ptr<const ByteVector> pixels;  // RGBA, rows from the top
};
bool same_bitmap(const ClipboardBitmap& a, const ClipboardBitmap& b);

// Whether a bitmap of this size with `byte_count` bytes of pixels keeps the
// limits; worked out in 64 bits before anything is allocated for it.
bool clipboard_bitmap_fits(std::uint64_t width, std::uint64_t height, std::uint64_t byte_count);

struct ClipboardText {
  std::string text;
};
// Nothing, a text with more than white space, or an image within the limits.
using SystemClipboardContent = std::variant<std::monostate, ClipboardText, ClipboardBitmap>;

// The clipboard's refusals, in the system's words.
enum class ClipboardError : std::uint8_t { ContentNotAvailable, NotSupported, Occupied, ConversionFailure, Unknown };
std::string clipboard_error_text(ClipboardError error, std::string_view system_text = {});

// The system clipboard as this program uses it; a backend without bitmap
// support answers NotSupported.
class SystemClipboard {
 public:
  virtual ~SystemClipboard() = default;
  // The bitmap as offered, unchecked.
  virtual std::optional<ClipboardBitmap> image() = 0;
  virtual std::optional<std::string> text() = 0;
  virtual Expected<void, std::pair<ClipboardError, std::string>> set_image(const ClipboardBitmap& bitmap) = 0;
  virtual Expected<void, std::pair<ClipboardError, std::string>> set_text(const std::string&) {
    return make_unexpected(std::make_pair(ClipboardError::NotSupported, std::string()));
  }
};

// Puts text on the system clipboard under the process-wide clipboard lock.
Expected<void, std::pair<ClipboardError, std::string>> place_clipboard_text(const std::string& text);

// Replaces the process-wide clipboard (tests, and the window shell once it has one).
void set_system_clipboard(std::unique_ptr<SystemClipboard> clipboard);

// Reads the system clipboard under the process-wide clipboard lock.
SystemClipboardContent read_clipboard_contents();

// A PNG of 8-bit RGBA, or why not.
Expected<ByteVector, std::string> encode_clipboard_png(std::uint64_t width, std::uint64_t height,
                                                       const ByteVector& pixels);

// The pixel size stored in a PNG's or JPEG's header; none when it cannot be read.
std::optional<std::pair<std::uint32_t, std::uint32_t>> image_file_size(ByteSpan bytes);

// What the application itself holds apart from the system clipboard.
using OwnClipboardEntry = std::variant<std::string, ClipboardBitmap>;

// The remembered file behind a copied bitmap.
struct ClipboardSourceFile {
  std::string name;
  std::shared_ptr<const ByteVector> bytes;
};

}  // namespace pdfdrell::ui::app
