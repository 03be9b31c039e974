#include "engine/ui/app/signature_intake.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {

PixelRect default_photo_rect(std::uint32_t width, std::uint32_t height) {
  // In 64 bits: 5 × W does not fit 32 bits for the widest photos.
  const std::uint64_t w64 = width, h64 = height;
  const std::uint64_t w = 5 * w64 < 7 ? 1 : std::min(5 * w64 / 7, std::max<std::uint64_t>(w64, 1));
  const std::uint64_t h = 3 * h64 < 10 ? 1 : std::min(3 * h64 / 10, std::max<std::uint64_t>(h64, 1));
  const std::uint64_t x = std::min(w64 > w ? w64 - w : 0, w64 / 7);
  const std::uint64_t y = std::min(h64 > h ? h64 - h : 0, 7 * h64 / 20);
  return {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(w),
          static_cast<std::uint32_t>(h)};
}

std::uint64_t next_photo_editor_id() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

void AppState::import_signature_image(PictureInput input) {
  std::optional<std::string> error;
  if (input) {
    auto prepared = engine::prepare_signature_image(*input, 245, 35);
    if (prepared) {
      signature_dialog_.image = std::make_shared<const engine::DecodedPicture>(std::move(*prepared));
      signature_dialog_.error_line.reset();
      return;
    }
    error = prepared.error().text();
  } else {
    error = input.error();
  }
  const std::pair<std::string_view, std::string> values[] = {{"e", *error}};
  show_notice_fmt("Couldn't import the signature image: {e}", values);
}

void AppState::use_signature_photo(PictureInput input) {
  std::optional<std::string> error;
  if (!input) error = input.error();
  std::optional<std::pair<engine::DecodedPicture, PixelRect>> chosen;
  if (!error) {
    try {
      engine::DecodedPicture photo = *input;
      const auto area = photo_tools_.find_signature_area ? photo_tools_.find_signature_area(photo)
                                                         : std::nullopt;
      if (area && static_cast<std::uint64_t>(area->height) > 2 * static_cast<std::uint64_t>(area->width) &&
          photo_tools_.turn_photo_quarter) {
        chosen = photo_tools_.turn_photo_quarter(photo, *area);
      } else if (area) {
        chosen.emplace(std::move(photo), *area);
      } else {
        const PixelRect band = default_photo_rect(photo.width, photo.height);
        chosen.emplace(std::move(photo), band);
      }
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "unknown error";
    }
  }
  if (error) {
    const std::pair<std::string_view, std::string> values[] = {{"e", *error}};
    show_notice_fmt("Couldn't use the photo: {e}", values);
    return;
  }
  PhotoSignatureEditor editor;
  editor.id = next_photo_editor_id();
  editor.photo = std::move(chosen->first);
  editor.crop = chosen->second;
  if (photo_tools_.start_preview) photo_tools_.start_preview(editor);
  signature_dialog_.photo_editor = std::move(editor);
  signature_dialog_.error_line.reset();
}

}  // namespace pdfdrell::ui::app
