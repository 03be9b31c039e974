#include "engine/ui/app/signature_edit.h"

#include <algorithm>

#include "engine/base/utf8.h"

namespace pdfdrell::ui::app {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Calls visit(code point, start, end) for each code point; stops on a
// position that does not advance.
template <class Visit>
void each_code_point(std::string_view text, Visit visit) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = at;
    const char32_t c = next_code_point(text, at);
    if (at <= start) break;
    visit(c, start, at);
  }
}

std::string trimmed(std::string_view text) {
  std::size_t first = text.size(), last = 0;
  each_code_point(text, [&](char32_t c, std::size_t start, std::size_t end) {
    if (is_white_space(c)) return;
    first = std::min(first, start);
    last = end;
  });
  return first < last ? std::string(text.substr(first, last - first)) : std::string();
}

}  // namespace

SignatureEdit SignatureEdit::from_saved(bool initials, const SavedSignature& saved) {
  SignatureEdit edit;
  edit.initials = initials;
  edit.made_from_saved = true;
  if (const auto* drawn = std::get_if<SavedDrawn>(&saved)) {
    edit.strokes = drawn->strokes;
    edit.drawn = true;
  } else if (const auto* typed = std::get_if<SavedTyped>(&saved)) {
    edit.text = typed->text;
  } else {
    edit.picture = std::get<SignaturePicture>(saved);
    edit.picture_mode = true;
  }
  return edit;
}

SignatureEdit SignatureEdit::from_name(bool initials, std::string_view name) {
  SignatureEdit edit;
  edit.initials = initials;
  if (!initials) {
    edit.text = trimmed(name);
    return edit;
  }
  bool word_start = true;
  each_code_point(name, [&](char32_t c, std::size_t start, std::size_t end) {
    if (is_white_space(c)) {
      word_start = true;
    } else if (word_start) {
      edit.text.append(name.substr(start, end - start));
      word_start = false;
    }
  });
  return edit;
}

bool SignatureEdit::is_usable() const {
  if (photo) return capture.at_rest && capture.picture_taken && picture.has_value();
  if (picture_mode) return picture.has_value();
  if (drawn) {
    return std::any_of(strokes.begin(), strokes.end(), [](const Stroke& s) { return s.size() >= 2; });
  }
  bool visible = false;
  std::size_t characters = 0;
  each_code_point(text, [&](char32_t c, std::size_t, std::size_t) {
    ++characters;
    if (!is_white_space(c)) visible = true;
  });
  return visible && characters <= kMaxTypedSignature;
}

std::optional<SavedSignature> SignatureEdit::to_saved() const {
  if (photo) {
    if (is_usable() && picture) return SavedSignature(*picture);
    return std::nullopt;
  }
  if (picture_mode) {
    if (picture) return SavedSignature(*picture);
    return std::nullopt;
  }
  if (drawn) return SavedSignature(SavedDrawn{strokes});
  return SavedSignature(SavedTyped{trimmed(text)});
}

}  // namespace pdfdrell::ui::app
