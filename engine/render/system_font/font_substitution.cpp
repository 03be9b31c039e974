#include "engine/render/system_font/font_substitution.h"

#include "engine/fonts/plan/face_catalogue.h"
#include "engine/fonts/standard14.h"

namespace pdfdrell::render {

FontSubstitution decide_font_substitution(const FontFacts& facts) {
  fonts::FontSubstitution decision =
      fonts::font_substitution({facts.name, facts.ordering, facts.flags, facts.embedded});
  FontSubstitution answer;
  answer.reason = static_cast<int>(decision.reason);
  switch (decision.kind) {
    case fonts::FontSubstitution::Kind::Standard14:
      answer.substitute = std::string(fonts::standard_font_name(decision.standard_font));
      break;
    case fonts::FontSubstitution::Kind::Catalogue:
      if (decision.face) {
        answer.substitute = std::string(decision.face->family) + " " + std::string(decision.face->style);
      }
      break;
    case fonts::FontSubstitution::Kind::Embedded:
    case fonts::FontSubstitution::Kind::NoFace:
      break;
  }
  return answer;
}

FontSubstitutionFn font_substitution_decision() { return decide_font_substitution; }

}  // namespace pdfdrell::render
