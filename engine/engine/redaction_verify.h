// The proof, before a batch that applied redaction marks commits, that no
// text is left under the marks: a trial copy of the working document without
// the content streams the marks added is written, read back as a renderer
// reads it, and the text of every marked page is checked glyph by glyph.
// Neither the working document nor the session changes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/base/expected.h"
#include "engine/cos/document.h"
#include "engine/cos/object_id.h"
#include "engine/engine/edit_context.h"
#include "engine/engine/engine_error.h"
#include "engine/render/geometry.h"
#include "engine/render/page_text.h"

namespace pdfdrell::engine {

// The three ways the proof refuses a batch; shown inside Redact with the
// redaction component's wording.
class RedactionCheckFailure {
 public:
  enum class Kind : std::uint8_t { UnreadablePage, PageCountMismatch, TextLeft };

  static RedactionCheckFailure unreadable_page(std::uint64_t page_index) {
    return {Kind::UnreadablePage, page_index + 1};
  }
  static RedactionCheckFailure page_count_mismatch() { return {Kind::PageCountMismatch, 0}; }
  static RedactionCheckFailure text_left(std::uint64_t count) { return {Kind::TextLeft, count}; }

  Kind kind() const noexcept { return kind_; }
  // The 1-based page, or the count of glyphs left.
  std::uint64_t number() const noexcept { return number_; }
  std::string text() const;

 private:
  RedactionCheckFailure(Kind kind, std::uint64_t number) : kind_(kind), number_(number) {}
  Kind kind_;
  std::uint64_t number_;
};

inline std::string message(const RedactionCheckFailure& f) { return f.text(); }

// Verified, or the refusal: WriteFailed when the trial copy can't be written
// or read back, Redact when a marked page can't be read, the page counts
// disagree, or glyphs are left under a mark.
Expected<void, EngineError> verify_batch_redactions(const cos::Document& document,
                                                    std::span<const cos::ObjectId> added_streams,
                                                    std::span<const AppliedRedaction> marks,
                                                    std::optional<std::string_view> password);

// The rectangle of a glyph box given in the view of a page (y down, at scale
// 1) in PDF space: the page's crop box, view size and rotation.
OpRect view_box_to_pdf(const std::array<float, 4>& crop_box, float view_width, float view_height,
                       int rotation, const std::array<float, 4>& box);

// The glyphs of a page at least half covered by one of the areas (PDF
// space, normalised); blank glyphs and glyphs without area never count.
std::uint64_t count_glyphs_under(const render::PageText& text, const render::PageInfo& info,
                                 std::span<const OpRect> areas);

// Whether the UTF-8 text is empty or only Unicode white space.
bool is_blank_text(std::string_view text);

}  // namespace pdfdrell::engine
