// A font file written into a document for text with every character of its
// character map: code c of the new font shows the c-th pair of the map (in
// the map's own order), so a caller finds a character's code by walking the
// map in the same order.
#pragma once

#include <string>
#include <string_view>

#include "engine/base/bytes.h"
#include "engine/base/expected.h"
#include "engine/cos/document.h"
#include "engine/cos/object.h"

namespace pdfdrell::fonts {

// The font's resource name, or the refusal of the checks or the writer; a
// refusal adds nothing to the document.
Expected<std::string, std::string> embed_font_for_text(cos::Document& document,
                                                       cos::Dictionary& font_resources,
                                                       ByteSpan font_file,
                                                       std::string_view family_name);

}  // namespace pdfdrell::fonts
