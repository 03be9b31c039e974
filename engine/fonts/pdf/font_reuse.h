// The two searches that keep a document from growing by a whole font program
// each time the same font file is written into it again: a font in the same
// resource dictionary that would come out identical, and an embedded program
// equal to the file anywhere in the document. Both only look at what the
// engine itself wrote (the "PDFull" resource names and the PDFullFont marker),
// both are bounded, and whatever cannot be read simply does not match.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/bytes.h"
#include "engine/cos/document.h"
#include "engine/cos/object.h"
#include "engine/fonts/full_font.h"

namespace pdfdrell::fonts {

// The prefix of the resource names the engine gives the fonts it embeds.
inline constexpr std::string_view kFullFontResourcePrefix = "PDFull";
// Resource entries with that prefix examined by each search.
inline constexpr std::size_t kMaxReuseCandidates = 256;
// Objects of the document examined by the program search.
inline constexpr std::size_t kMaxProgramSearchObjects = 8192;

// Whether the object resolves to a stream whose data decodes, with the
// bytes' length as the output limit, to exactly those bytes.
bool stream_content_equals(const cos::Document& document, const cos::Object& object,
                           ByteSpan bytes);

// The key of the first font of the resource dictionary that matches in
// BaseFont, ToUnicode data, CIDToGIDMap data (else Encoding CMap data) and
// program; `glyph_data` is the CIDToGIDMap bytes of a TrueType font or the
// glyph CMap text of a CFF one.
std::optional<std::string> find_reusable_type0_font(const cos::Document& document,
                                                    const cos::Dictionary& font_resources,
                                                    std::string_view pdf_font_name,
                                                    std::string_view unicode_cmap,
                                                    ByteSpan glyph_data,
                                                    FullFontFinder& matcher);

// A reference to a stored program equal to the matcher's file: first among
// the fonts of the resource dictionary, then among the document's first
// 8,192 object numbers, loaded through a fork so that the document's caches
// stay as they are.
std::optional<cos::ObjectId> find_reusable_font_program(const cos::Document& document,
                                                        const cos::Dictionary& font_resources,
                                                        FullFontFinder& matcher);

}  // namespace pdfdrell::fonts
