// Whole font programs embedded for added or edited text, marked so that the
// next text written with the same face into the same document reuses the
// stored program instead of storing the same megabytes again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/base/bytes.h"
#include "engine/base/keyed_hash.h"
#include "engine/cos/document.h"
#include "engine/cos/object.h"
#include "engine/fonts/font_stream.h"

namespace pdfdrell::fonts {

// The private key that marks a font-file stream as a whole program.
inline constexpr std::string_view kFullFontKey = "PDFullFont";

// Stores the program Flate-compressed as a new indirect object whose
// dictionary is Length1, Subtype /OpenType (CFF-flavoured programs only, which
// the writer files under /FontFile3) and PDFullFont true; a reference to it.
cos::Object write_full_font_stream(cos::Document& document, ByteSpan program, bool cff_opentype);

// Stores the object under the next free number; a reference to it.
cos::Object add_object_reference(cos::Document& document, cos::Object object);
// Stores the bytes, unfiltered, as a stream with an empty dictionary under
// the next free number; a reference to it.
cos::Object add_stream_object(cos::Document& document, ByteSpan bytes);

// A Type0 font resource followed down to its font file.
struct Type0FontFile {
  std::string resource_name;
  cos::Dictionary type0;
  cos::Dictionary cid_font;
  cos::Dictionary descriptor;
  cos::ObjectId font_file;  // /FontFile2, else /FontFile3, held as a reference
};

// Nothing when any step is missing or of the wrong kind, or the font file is
// a direct stream.
std::optional<Type0FontFile> type0_font_file(const cos::Document& document,
                                             std::string_view resource_name,
                                             const cos::Object& font);

// One search for an already stored copy of a program. The program's bytes
// are borrowed for the finder's lifetime. At most 16 candidates are decoded;
// later ones not asked before are answered false.
class FullFontFinder {
 public:
  explicit FullFontFinder(ByteSpan program);

  bool holds_same_program(const cos::Document& document, cos::ObjectId id,
                          const cos::Object& candidate);
  std::uint32_t decodes() const { return decodes_; }

 private:
  ByteSpan program_;
  std::unordered_map<cos::ObjectId, bool> answers_;  // keyed: see object_id.h
  std::uint32_t decodes_ = 0;
};

// The first element of an Array (not resolved further); nothing for another
// kind or an empty array.
std::optional<cos::Object> first_array_element(const cos::Document& document,
                                               const cos::Object& value);
// False only when the value resolves to the Name /Identity.
bool is_not_identity(const cos::Document& document, const cos::Object& value);

}  // namespace pdfdrell::fonts
