// The decision of what is drawn for a font a document does not embed, as the
// structure report's font inventory asks for it: the fonts component decides
// (standard 14 faces, catalogue faces, CJK collections without a face), this
// gives the face its name for the report.
#pragma once

#include "engine/render/inspect/fonts.h"

namespace pdfdrell::render {

// The answer for one font: the standard face's name ("Helvetica-Bold"), or a
// catalogue face's family and style joined by one blank, with the reason.
FontSubstitution decide_font_substitution(const FontFacts& facts);

// decide_font_substitution as the inventory's substitution function.
FontSubstitutionFn font_substitution_decision();

}  // namespace pdfdrell::render
