// The working copy of the signature editor for the user's own signature and
// initials: made from the saved mark or from the user's name, checked before
// the editor accepts it, and turned back into a saved mark.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/engine/picture_decode.h"

namespace pdfdrell::ui::app {

struct StrokePoint {
  float x = 0, y = 0;
  friend bool operator==(const StrokePoint&, const StrokePoint&) = default;
};
using Stroke = std::vector<StrokePoint>;

// A picture of a signature: the decoded picture shares its pixels and its
// PNG, so copies of it share them too.
struct SignaturePicture {
  engine::DecodedPicture picture;
  float width = 0, height = 0;
};

struct SavedDrawn {
  std::vector<Stroke> strokes;
};
struct SavedTyped {
  std::string text;
};
using SavedSignature = std::variant<SavedDrawn, SavedTyped, SignaturePicture>;

// Where a photographed signature stands; the capture itself belongs to the
// signing tools, which set these.
struct PhotoCapture {
  bool at_rest = true;
  bool picture_taken = false;
};

struct SignatureEdit {
  std::vector<Stroke> strokes;
  std::string text;
  std::optional<SignaturePicture> picture;
  bool drawn = false;
  bool picture_mode = false;
  bool photo = false;
  bool initials = false;
  bool made_from_saved = false;  // the edit began as a saved mark
  PhotoCapture capture;

  static SignatureEdit from_saved(bool initials, const SavedSignature& saved);
  // The name trimmed for a signature, or the first character of each of its
  // words for initials.
  static SignatureEdit from_name(bool initials, std::string_view name);
  bool is_usable() const;
  std::optional<SavedSignature> to_saved() const;
};

// At most this many characters of typed signature.
inline constexpr std::size_t kMaxTypedSignature = 256;

}  // namespace pdfdrell::ui::app
