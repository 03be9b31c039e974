// Latin typographic ligature characters as the letters they stand for, so that
// text shown with ligature glyphs is copied and found as plain letters.
#pragma once

#include <string>

namespace pdfdrell::render {

// U+FB00 to U+FB06 become ff, fi, fl, ffi, ffl, st and st; everything else is
// kept. A text without them comes back as it came, without a copy.
std::string expand_ligatures(std::string text);

}  // namespace pdfdrell::render
