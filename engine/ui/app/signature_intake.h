// Pictures and photos that become the signature dialog's signature: a
// picture is made into a signature image with its paper turned transparent,
// a photo starts a photo-signature editor with a first guess of where the
// signature is.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/base/expected.h"
#include "engine/engine/picture_decode.h"

namespace pdfdrell::ui::app {

struct PixelRect {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A band across the middle of a photo of width × height pixels: five
// sevenths of the width from one seventh in, three tenths of the height from
// 35 % down.
PixelRect default_photo_rect(std::uint32_t width, std::uint32_t height);

// The photo-signature editor as the intake starts it; its preview and
// settings are the signing tools' to work on.
struct PhotoSignatureEditor {
  engine::DecodedPicture photo;
  PixelRect crop;
  std::uint64_t id = 0;
  bool preview_started = false;
  std::uint8_t ink_threshold = 0;
  std::uint8_t softness = 50;
};

// The signing tools' parts that the intake calls: the search for the
// signature in a photo and the quarter turn of a photo with its area.
struct PhotoTools {
  std::function<std::optional<PixelRect>(const engine::DecodedPicture&)> find_signature_area;
  std::function<std::pair<engine::DecodedPicture, PixelRect>(const engine::DecodedPicture&, PixelRect)>
      turn_photo_quarter;
  // Starts the editor's preview; may be left empty.
  std::function<void(PhotoSignatureEditor&)> start_preview;
};

// What the signature dialog waits for.
enum class SignaturePictureWait : std::uint8_t { None, Image, Photo };

// The signature dialog's state that the intake fills.
struct SignatureDialogState {
  bool open = false;
  SignaturePictureWait waiting = SignaturePictureWait::None;
  std::shared_ptr<const engine::DecodedPicture> image;
  std::optional<PhotoSignatureEditor> photo_editor;
  std::optional<std::string> error_line;
};

// A picture, or the text of why reading or decoding it failed.
using PictureInput = Expected<engine::DecodedPicture, std::string>;

// The next editor id of the process: 1 for the first.
std::uint64_t next_photo_editor_id();

}  // namespace pdfdrell::ui::app
