// Faces the program may carry, fixed at build time (for example Japanese
// faces for CJK text), the queries on them, and the decision of what is drawn
// for a font a document uses without embedding it. This build carries no
// catalogue faces: every query answers an empty list or none, callers fall
// back to their own messages, and a substitution never picks a catalogue face.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/fonts/embedded_program.h"
#include "engine/fonts/standard14.h"

namespace pdfdrell::fonts {

struct CatalogueFace {
  std::string_view family;
  std::string_view style;                     // for example "Regular"
  std::span<const std::string_view> scripts;  // OpenType script tags, for example "Jpan"
  ByteSpan data;                              // the font file
};

// The faces of this build, in the order every query answers in.
std::span<const CatalogueFace> face_catalogue();

// Regular faces serving "Jpan" first, then the other "Jpan" faces.
std::vector<CatalogueFace> japanese_catalogue_faces(std::span<const CatalogueFace> catalogue);
std::vector<CatalogueFace> japanese_catalogue_faces();
// The first of japanese_catalogue_faces, or an empty list.
std::vector<CatalogueFace> preferred_japanese_face(std::span<const CatalogueFace> catalogue);
std::vector<CatalogueFace> preferred_japanese_face();
// Faces whose family, or family, a blank and style, has the name's key.
std::vector<CatalogueFace> catalogue_faces_named(std::span<const CatalogueFace> catalogue,
                                                 std::string_view name);
std::vector<CatalogueFace> catalogue_faces_named(std::string_view name);

// Whether a face maps a character, remembered by the face's position in a
// candidate list.
using FaceCoverageCache = FontCoverageCache;
inline bool face_covers_char(FaceCoverageCache& cache, std::size_t position, ByteSpan face,
                             char32_t c) {
  return cache.covers(position, face, c);
}

// The first candidate that covers the whole text, else the one covering the
// most characters of it (the earlier on equal counts); none when no candidate
// covers any character or there are none.
std::optional<CatalogueFace> best_covering_face(std::span<const CatalogueFace> candidates,
                                                std::string_view text, FaceCoverageCache& cache);

// What the substitution decision needs of a font a document uses.
struct FontFacts {
  std::string name;  // BaseFont without a subset tag
  std::optional<std::string> ordering;  // of the CIDSystemInfo
  std::uint32_t flags = 0;              // of the FontDescriptor
  bool embedded = false;                // a font program, or a Type 3 font
};

struct FontSubstitution {
  enum class Kind : std::uint8_t { Embedded = 0, Standard14 = 1, Catalogue = 2, NoFace = 3 };
  // Why; each becomes a sentence of the document report. 4 is not produced.
  enum class Reason : std::uint8_t {
    Embedded = 0,
    StandardName = 1,      // names a standard font or a well-known alias of one
    NameHint = 2,          // only hints at one: Serif, Roman or Mono
    CatalogueFamily = 3,   // the catalogue has this exact family
    NoLicensedCjkFace = 5, // a CJK collection without any face for it
    DescriptorFlags = 6,   // the nearest standard font by the descriptor flags
  };
  Kind kind = Kind::Embedded;
  StandardFont standard_font = StandardFont::Helvetica;  // Standard14 only
  std::optional<CatalogueFace> face;                      // Catalogue only
  Reason reason = Reason::Embedded;
};

FontSubstitution font_substitution(const FontFacts& facts,
                                   std::span<const CatalogueFace> catalogue);
FontSubstitution font_substitution(const FontFacts& facts);

}  // namespace pdfdrell::fonts
