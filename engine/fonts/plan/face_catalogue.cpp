#include "engine/fonts/plan/face_catalogue.h"

#include <algorithm>
#include <array>

#include "engine/base/utf8.h"
#include "engine/fonts/plan/font_policy.h"

namespace pdfdrell::fonts {

namespace {

constexpr std::uint32_t kFixedPitchFlag = 1;
constexpr std::uint32_t kSerifFlag = 2;
constexpr std::uint32_t kItalicFlag = 64;
constexpr std::uint32_t kForceBoldFlag = 262144;

constexpr std::array<std::string_view, 5> kCjkOrderings = {"KR", "GB1", "CNS1", "Japan1",
                                                           "Korea1"};

bool serves(const CatalogueFace& face, std::string_view script) {
  return std::find(face.scripts.begin(), face.scripts.end(), script) != face.scripts.end();
}

}  // namespace

std::span<const CatalogueFace> face_catalogue() { return {}; }

std::vector<CatalogueFace> japanese_catalogue_faces(std::span<const CatalogueFace> catalogue) {
  std::vector<CatalogueFace> faces;
  for (const CatalogueFace& face : catalogue) {
    if (serves(face, "Jpan") && face.style == "Regular") faces.push_back(face);
  }
  for (const CatalogueFace& face : catalogue) {
    if (serves(face, "Jpan") && face.style != "Regular") faces.push_back(face);
  }
  return faces;
}

std::vector<CatalogueFace> japanese_catalogue_faces() {
  return japanese_catalogue_faces(face_catalogue());
}

std::vector<CatalogueFace> preferred_japanese_face(std::span<const CatalogueFace> catalogue) {
  std::vector<CatalogueFace> faces = japanese_catalogue_faces(catalogue);
  if (faces.size() > 1) faces.resize(1);
  return faces;
}

std::vector<CatalogueFace> preferred_japanese_face() {
  return preferred_japanese_face(face_catalogue());
}

std::vector<CatalogueFace> catalogue_faces_named(std::span<const CatalogueFace> catalogue,
                                                 std::string_view name) {
  std::string key = font_name_key(name);
  std::vector<CatalogueFace> faces;
  for (const CatalogueFace& face : catalogue) {
    std::string family = font_name_key(face.family);
    std::string with_style =
        font_name_key(std::string(face.family) + " " + std::string(face.style));
    if (family == key || with_style == key) faces.push_back(face);
  }
  return faces;
}

std::vector<CatalogueFace> catalogue_faces_named(std::string_view name) {
  return catalogue_faces_named(face_catalogue(), name);
}

std::optional<CatalogueFace> best_covering_face(std::span<const CatalogueFace> candidates,
                                                std::string_view text, FaceCoverageCache& cache) {
  std::vector<char32_t> characters;
  for_each_code_point_bytewise(text, [&](char32_t c) { characters.push_back(c); });
  std::vector<std::size_t> counts(candidates.size(), 0);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    for (char32_t c : characters) {
      if (face_covers_char(cache, i, candidates[i].data, c)) ++counts[i];
    }
    if (counts[i] == characters.size()) return candidates[i];
  }
  std::size_t best = 0;
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    if (counts[i] > counts[best]) best = i;
  }
  if (candidates.empty() || counts[best] == 0) return std::nullopt;
  return candidates[best];
}

FontSubstitution font_substitution(const FontFacts& facts,
                                   std::span<const CatalogueFace> catalogue) {
  using Kind = FontSubstitution::Kind;
  using Reason = FontSubstitution::Reason;
  FontSubstitution decision;
  if (facts.embedded) return decision;

  Standard14Match match = match_standard14(facts.name);
  if (match.kind != Standard14Match::Kind::NoMatch) {
    decision.kind = Kind::Standard14;
    decision.standard_font = match.font;
    decision.reason =
        match.kind == Standard14Match::Kind::Exact ? Reason::StandardName : Reason::NameHint;
    return decision;
  }
  if (auto faces = catalogue_faces_named(catalogue, facts.name); !faces.empty()) {
    decision.kind = Kind::Catalogue;
    decision.face = faces.front();
    decision.reason = Reason::CatalogueFamily;
    return decision;
  }
  if (facts.ordering &&
      std::find(kCjkOrderings.begin(), kCjkOrderings.end(), *facts.ordering) != kCjkOrderings.end()) {
    decision.kind = Kind::NoFace;
    decision.reason = Reason::NoLicensedCjkFace;
    return decision;
  }
  int index = (facts.flags & kFixedPitchFlag) ? static_cast<int>(StandardFont::Courier)
              : (facts.flags & kSerifFlag)    ? static_cast<int>(StandardFont::TimesRoman)
                                              : static_cast<int>(StandardFont::Helvetica);
  if (facts.flags & kItalicFlag) index += 2;
  if (facts.flags & kForceBoldFlag) index += 1;
  decision.kind = Kind::Standard14;
  decision.standard_font = static_cast<StandardFont>(index);
  decision.reason = Reason::DescriptorFlags;
  return decision;
}

FontSubstitution font_substitution(const FontFacts& facts) {
  return font_substitution(facts, face_catalogue());
}

}  // namespace pdfdrell::fonts
