#include "engine/ui/app/clipboard_images.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

#include "engine/engine/page_reads.h"
#include "engine/engine/picture_decode.h"
#include "engine/engine/session.h"
#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {
namespace {

// A backend without bitmaps: copies of images stay inside the program.
class NoBitmapClipboard final : public SystemClipboard {
 public:
  std::optional<ClipboardBitmap> image() override { return std::nullopt; }
  std::optional<std::string> text() override { return std::nullopt; }
  Expected<void, std::pair<ClipboardError, std::string>> set_image(const ClipboardBitmap&) override {
    return make_unexpected(std::make_pair(ClipboardError::NotSupported, std::string()));
  }
};

struct ClipboardHandle {
  std::mutex mutex;  // guards clipboard; held for one clipboard call at a time
  std::unique_ptr<SystemClipboard> clipboard = std::make_unique<NoBitmapClipboard>();
};

ClipboardHandle& clipboard_handle() {
  static ClipboardHandle* handle = new ClipboardHandle;  // lives as long as the process
  return *handle;
}

bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

std::uint32_t be32(ByteSpan b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
         std::uint32_t{b[at + 3]};
}

// A PDF-space point of the page for a point of the page as shown (points
// from its top-left corner), the page's rotation undone.
std::array<double, 2> view_point_to_pdf(const render::PageInfo& page, double x, double y) {
  const double cx0 = page.crop_box[0], cy0 = page.crop_box[1], cx1 = page.crop_box[2], cy1 = page.crop_box[3];
  switch (((page.rotation % 360) + 360) % 360) {
    case 90: return {cx0 + y, cy0 + x};
    case 180: return {cx1 - x, cy0 + y};
    case 270: return {cx1 - y, cy1 - x};
    default: return {cx0 + x, cy1 - y};
  }
}

}  // namespace

bool same_bitmap(const ClipboardBitmap& a, const ClipboardBitmap& b) {
  if (a.width != b.width || a.height != b.height) return false;
  if (a.pixels == b.pixels) return true;
  return a.pixels && b.pixels && *a.pixels == *b.pixels;
}

bool clipboard_bitmap_fits(std::uint64_t width, std::uint64_t height, std::uint64_t byte_count) {
  if (width < 1 || height < 1 || width > kMaxClipboardSide || height > kMaxClipboardSide) return false;
  // Both sides are at most 2^14 here, so the product cannot wrap.
  const std::uint64_t expected = width * height * 4;
  return byte_count == expected && expected <= kMaxClipboardBytes;
}

std::string clipboard_error_text(ClipboardError error, std::string_view system_text) {
  switch (error) {
    case ClipboardError::ContentNotAvailable:
      return "The clipboard contents were not available in the requested format or the clipboard is empty.";
    case ClipboardError::NotSupported:
      return "The selected clipboard is not supported with the current system configuration.";
    case ClipboardError::Occupied:
      return "The native clipboard is not accessible due to being held by another party.";
    case ClipboardError::ConversionFailure:
      return "The image or the text that was about the be transferred to/from the clipboard could not be "
             "converted to the appropriate format.";
    case ClipboardError::Unknown: break;
  }
  return "Unknown error while interacting with the clipboard: " + std::string(system_text);
}

void set_system_clipboard(std::unique_ptr<SystemClipboard> clipboard) {
  ClipboardHandle& handle = clipboard_handle();
  std::lock_guard lock(handle.mutex);
  handle.clipboard = clipboard ? std::move(clipboard) : std::make_unique<NoBitmapClipboard>();
}

SystemClipboardContent read_clipboard_contents() {
  ClipboardHandle& handle = clipboard_handle();
  std::optional<ClipboardBitmap> image;
  {
    std::lock_guard lock(handle.mutex);
    image = handle.clipboard->image();
  }
  if (image) {
    // An oversized or malformed image is not offered as text either.
    if (image->pixels && clipboard_bitmap_fits(image->width, image->height, image->pixels->size())) return *image;
    return std::monostate{};
  }
  std::optional<std::string> text;
  {
    std::lock_guard lock(handle.mutex);
    text = handle.clipboard->text();
  }
  if (text && !is_blank(*text)) return ClipboardText{std::move(*text)};
  return std::monostate{};
}

Expected<ByteVector, std::string> encode_clipboard_png(std::uint64_t width, std::uint64_t height,
                                                       const ByteVector& pixels) {
  if (width > std::numeric_limits<std::uint32_t>::max() || height > std::numeric_limits<std::uint32_t>::max()) {
    return make_unexpected(std::string("number too large to fit in target type"));
  }
  if (!clipboard_bitmap_fits(width, height, pixels.size())) {
    return make_unexpected(std::string("the clipboard image is empty, malformed or exceeds size limits"));
  }
  auto png = engine::encode_png(pixels, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
  if (!png) return make_unexpected(png.error().text());
  return std::move(*png);
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> image_file_size(ByteSpan b) {
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  if (b.size() >= 24 && std::equal(std::begin(kPng), std::end(kPng), b.begin()) &&
      std::memcmp(b.data() + 12, "IHDR", 4) == 0) {
    return std::make_pair(be32(b, 16), be32(b, 20));
  }
  if (b.size() < 4 || b[0] != 0xff || b[1] != 0xd8) return std::nullopt;
  std::size_t at = 2;
  // Every step moves forward by at least two bytes, so the walk ends.
  while (at + 4 <= b.size()) {
    if (b[at] != 0xff) return std::nullopt;
    const std::uint8_t marker = b[at + 1];
    if (marker == 0xff) {
      ++at;
      continue;
    }
    if (marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) {
      at += 2;
      continue;
    }
    const std::size_t length = (std::size_t{b[at + 2]} << 8) | b[at + 3];
    if (length < 2) return std::nullopt;
    const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    if (frame) {
      if (at + 9 > b.size()) return std::nullopt;
      const std::uint32_t height = (std::uint32_t{b[at + 5]} << 8) | b[at + 6];
      const std::uint32_t width = (std::uint32_t{b[at + 7]} << 8) | b[at + 8];
      return std::make_pair(width, height);
    }
    at += 2 + length;
  }
  return std::nullopt;
}

Expected<void, std::pair<ClipboardError, std::string>> place_clipboard_text(const std::string& text) {
  ClipboardHandle& handle = clipboard_handle();
  std::lock_guard lock(handle.mutex);
  return handle.clipboard->set_text(text);
}

void AppState::set_clipboard_text(std::string text) {
  if (use_system_clipboard_) (void)place_clipboard_text(text);
  own_clipboard_entry_ = std::move(text);
}

bool AppState::copy_image_to_clipboard(ByteSpan image_bytes) {
  if (clipboard_job_cancel_) {
    clipboard_job_cancel_->store(true);
    clipboard_job_cancel_.reset();
  }
  const DocTab* tab = active_doc_tab();
  if (tab == nullptr) return false;
  if (!check_copy_allowed(tab->document_id)) return true;
  const engine::Session* session = engine_.find(tab->document_id);
  if (session == nullptr) return false;
  auto decoded = engine::decode_image_to_rgba(*session, image_bytes);
  if (!decoded) {
    const std::pair<std::string_view, std::string> values[] = {{"e", decoded.error()}};
    show_notice_fmt("Couldn't copy the image: {e}", values);
    return true;
  }
  ClipboardBitmap bitmap{decoded->width, decoded->height, decoded->rgba};
  if (use_system_clipboard_) {
    ClipboardHandle& handle = clipboard_handle();
    Expected<void, std::pair<ClipboardError, std::string>> placed;
    {
      std::lock_guard lock(handle.mutex);
      placed = handle.clipboard->set_image(bitmap);
    }
    if (!placed) {
      const std::pair<std::string_view, std::string> values[] = {
          {"e", clipboard_error_text(placed.error().first, placed.error().second)}};
      show_notice_fmt("Couldn't copy the image: {e}", values);
      return true;
    }
  }
  remembered_source_.reset();
  remembered_bitmap_ = bitmap;
  const std::pair<std::string_view, std::string> values[] = {{"w", std::to_string(bitmap.width)},
                                                             {"h", std::to_string(bitmap.height)}};
  show_notice_fmt("The image has been copied ({w} × {h} pixels)", values);
  return true;
}

void AppState::paste_image(std::uint64_t page, std::optional<engine::OpRect>& rect,
                           std::optional<std::array<double, 2>> point, const SystemClipboardContent& system,
                           bool use_system, const std::optional<OwnClipboardEntry>& own) {
  DocTab* tab = active_doc_tab();
  if (tab == nullptr) return;
  const std::uint64_t document_id = tab->document_id;
  engine::Session* session = engine_.find(document_id);
  bool allowed = session != nullptr && session->document() != nullptr;
  if (allowed) {
    const auto permissions = session->permissions();
    allowed = !permissions || permissions->allows(kModifyContents);
  }
  if (!allowed) {
    show_notice(kChangeRefused);
    return;
  }

  // 2. What to insert.
  std::optional<ClipboardSourceFile> file;
  const auto as_png = [&](const ClipboardBitmap& bitmap, std::string name) -> std::optional<ClipboardSourceFile> {
    if (!bitmap.pixels) return std::nullopt;
    auto png = encode_clipboard_png(bitmap.width, bitmap.height, *bitmap.pixels);
    if (!png) return std::nullopt;
    return ClipboardSourceFile{std::move(name), std::make_shared<const ByteVector>(std::move(*png))};
  };
  const auto* system_image = std::get_if<ClipboardBitmap>(&system);
  if (own) {
    if (std::holds_alternative<std::string>(*own)) {
      show_notice("No image on clipboard to paste");
      return;
    }
    const ClipboardBitmap& bitmap = std::get<ClipboardBitmap>(*own);
    if (!remembered_bitmap_ || !same_bitmap(*remembered_bitmap_, bitmap)) {
      remembered_source_.reset();
      remembered_bitmap_ = bitmap;
    }
    file = as_png(bitmap, "pasted_image.png");
  } else if (use_system && system_image == nullptr) {
    remembered_bitmap_.reset();
    remembered_source_.reset();
    show_notice("No image on clipboard to paste");
    return;
  } else if (use_system && remembered_bitmap_ && same_bitmap(*remembered_bitmap_, *system_image)) {
    file = remembered_source_ ? remembered_source_ : as_png(*remembered_bitmap_, "pasted_image.png");
  } else if (use_system) {
    remembered_source_.reset();
    remembered_bitmap_ = *system_image;
    file = as_png(*system_image, "clipboard_image.png");
  } else if (remembered_source_) {
    file = remembered_source_;
  } else if (remembered_bitmap_) {
    file = as_png(*remembered_bitmap_, "pasted_image.png");
  }
  if (!file || !file->bytes) {
    show_notice("No image on clipboard to paste");
    return;
  }

  // 3. Placement.
  if (!rect && point) {
    double natural_w = 100, natural_h = 100;
    if (remembered_bitmap_) {
      natural_w = remembered_bitmap_->width;
      natural_h = remembered_bitmap_->height;
    } else if (file->bytes->size() <= 256000000) {
      if (const auto size = image_file_size(*file->bytes)) {
        natural_w = size->first;
        natural_h = size->second;
      }
    }
    double room_w = 489.6, room_h = 633.6;
    const render::PageInfo* info = page < session->pages().size() ? &session->pages()[page] : nullptr;
    if (info != nullptr) {
      room_w = 0.8 * info->width;
      room_h = 0.8 * info->height;
    }
    const double scale =
        std::min({room_w / std::max(natural_w, 1.0), room_h / std::max(natural_h, 1.0), 1.0});
    double w = natural_w * scale, h = natural_h * scale;
    std::array<double, 2> centre{(*point)[0], (*point)[1]};
    if (info != nullptr) {
      centre = view_point_to_pdf(*info, (*point)[0], (*point)[1]);
      if (info->rotation % 180 != 0) std::swap(w, h);  // the image stands upright on screen
    }
    rect = engine::OpRect{centre[0] - w / 2, centre[1] - h / 2, centre[0] + w / 2, centre[1] + h / 2};
  }

  // 4. The edit, as one undo step.
  std::set<cos::ObjectId> before;
  for (const engine::PlacedImage& image : session->page_images(page)) {
    if (image.object) before.insert(*image.object);
  }
  engine::ops::AddImage add;
  add.page = page;
  if (rect) add.rect = *rect;
  add.picture.bytes = file->bytes;
  (void)file->name;  // the engine names the image by its own rule
  if (!apply_edit(document_id, engine::EditOp(std::move(add)))) return;

  // 5. The new image is selected for editing.
  session = engine_.find(document_id);
  if (session != nullptr) {
    for (const engine::PlacedImage& image : session->page_images(page)) {
      if (image.object && !before.contains(*image.object)) {
        if (DocTab* now = active_doc_tab(); now != nullptr && now->document_id == document_id) {
          now->selected_image = std::make_pair(page, static_cast<std::uint64_t>(image.object->number));
        }
        break;
      }
    }
  }
  canvas_tool_ = canvas_tools::kContentEditing;
  show_notice("Image pasted");
}

}  // namespace pdfdrell::ui::app
