// The fonts that a document's pages use, for the structure report, with how
// each font that is not embedded is substituted. The choice of the face
// belongs to the font subsystem and comes in through `FontSubstitutionFn`.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/inspect/context.h"

namespace pdfdrell::render {

struct FontRecord {
  std::string name;
  std::string subtype;
  std::optional<std::string> encoding;
  std::optional<std::string> substitute;
  std::optional<std::string> substitution;
  bool embedded = false;
  bool subset = false;
  friend bool operator==(const FontRecord&, const FontRecord&) = default;
};

// What the substitution decision is asked.
struct FontFacts {
  std::string name;  // subset tag removed
  std::optional<std::string> ordering;
  std::uint32_t flags = 0;
  bool embedded = false;
};

// Its answer: the face drawn instead (a standard-14 name, or a catalogue
// family and style joined by one blank) and the reason number.
struct FontSubstitution {
  std::optional<std::string> substitute;
  int reason = 0;
};

using FontSubstitutionFn = std::function<FontSubstitution(const FontFacts&)>;

// The sentence for the user of a substitution reason; none for reason 0 and
// unknown reasons.
std::optional<std::string> substitution_text(int reason);

// One record per distinct (name, subtype, embedded), sorted by name. Without
// a substitution decision, no font gets a substitute or a reason.
void read_fonts(const InspectContext& context, std::vector<FontRecord>& fonts,
                const FontSubstitutionFn& substitution);

}  // namespace pdfdrell::render
