#include "engine/fonts/plan/font_policy.h"

#include <gtest/gtest.h>

#include "engine/fonts/plan/face_catalogue.h"
#include "engine/fonts/tests/font_builder.h"

namespace pdfdrell::fonts {
namespace {

using namespace pdfdrell::fonts::fixtures;

constexpr char kInterRegular[] = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";
constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

NameRecordSpec windows(std::uint16_t id, std::u16string_view text) {
  return {3, 1, 0x409, id, utf16be(text)};
}

ByteVector named_font(std::vector<NameRecordSpec> records) {
  return glyf_font({{}, {500, {square(0, 0, 100)}}}, {{'A', 1}}, 1000,
                   {{"name", name_table(records)}});
}

TEST(FontPolicy, NameKeys) {
  struct Case {
    std::string_view name, key;
  };
  constexpr Case kCases[] = {
      {"ABCDEF+Noto Sans-Bold", "notosansbold"},
      {"Times New Roman", "timesnewroman"},
      {"\xC3\x84rial", "rial"},  // a non-ASCII letter is dropped
      {"A+B+Cee", "cee"},
      {"Subset+", ""},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(font_name_key(k.name), k.key);
  }
}

TEST(FontPolicy, FamilyAndPostScriptNames) {
  auto names = font_family_name(named_font({windows(1, u"Open Sans")}));
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, (FontNames{"Open Sans", "OpenSans"}));
  names = font_family_name(named_font({windows(1, u"Open Sans"), windows(6, u"OpenSans-Regular")}));
  ASSERT_TRUE(names);
  EXPECT_EQ(names->postscript_name, "OpenSans-Regular");
  auto nameless = font_family_name(named_font({windows(6, u"OnlyPostScript")}));
  ASSERT_FALSE(nameless);
  EXPECT_EQ(nameless.error(), "the font has no family name");
  // The file checks run first and their refusal comes back unchanged.
  auto collection = font_family_name(ByteVector{'t', 't', 'c', 'f', 0, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_FALSE(collection);
  EXPECT_EQ(collection.error(), "select a standalone TrueType/OpenType font (not a font collection)");
}

TEST(FontPolicy, LicenceDecisions) {
  const std::u16string ofl = u"This Font Software is licensed under the SIL Open Font License, Version 1.1.";
  struct Case {
    const char* what;
    std::vector<NameRecordSpec> records;
    const char* message;  // null: accepted
  };
  const Case kCases[] = {
      {"OFL", {windows(1, u"Sample"), windows(13, ofl)}, nullptr},
      {"Apache", {windows(1, u"Sample"), windows(13, u"Apache License, Version 2.0")}, nullptr},
      {"MIT with a capital L", {windows(1, u"Sample"), windows(13, u"MIT License")}, nullptr},
      {"MIT with a small l",
       {windows(1, u"Sample"), windows(13, u"MIT license")},
       "select an openly licensed font whose name table declares its licence (OFL, Apache, "
       "Ubuntu, Bitstream Vera or MIT)"},
      {"no licence text",
       {windows(1, u"Sample")},
       "select an openly licensed font whose name table declares its licence (OFL, Apache, "
       "Ubuntu, Bitstream Vera or MIT)"},
      {"an excluded family despite its OFL",
       {windows(1, u"Source Han Sans KR"), windows(13, ofl)},
       "this font family is excluded by the project's asset policy"},
      {"ADOBE in the copyright, any case",
       {windows(0, u"Copyright ADOBE Systems"), windows(1, u"Sample"), windows(13, ofl)},
       "Adobe-authored font assets are excluded by the project's asset policy"},
      {"Adobe as manufacturer",
       {windows(1, u"Sample"), windows(8, u"Adobe"), windows(13, ofl)},
       "Adobe-authored font assets are excluded by the project's asset policy"},
      {"a licence split over two records",
       {windows(1, u"Sample"), windows(13, u"SIL Open "), windows(13, u"Font License")},
       nullptr},
      {"no family", {windows(13, ofl)}, "the font has no family name"},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.what);
    auto refusal = detect_font_licence(named_font(k.records));
    if (k.message) {
      ASSERT_TRUE(refusal);
      EXPECT_EQ(*refusal, k.message);
    } else {
      EXPECT_EQ(refusal, std::nullopt);
    }
  }
}

TEST(FontPolicy, InstalledOpenFontsAreAccepted) {
  for (const char* path : {kInterRegular, kDejaVuSans}) {
    SCOPED_TRACE(path);
    auto program = read_font_file(path);
    if (!program) GTEST_SKIP() << path << " is not installed";
    EXPECT_EQ(detect_font_licence(*program), std::nullopt);
  }
}

const std::string_view kJpan[] = {"Jpan"};
const std::string_view kLatn[] = {"Latn"};

TEST(FaceCatalogue, TheBuiltCatalogueIsEmpty) {
  EXPECT_TRUE(face_catalogue().empty());
  EXPECT_TRUE(japanese_catalogue_faces().empty());
  EXPECT_TRUE(preferred_japanese_face().empty());
  EXPECT_TRUE(catalogue_faces_named("Noto Sans JP").empty());
  FaceCoverageCache cache;
  EXPECT_EQ(best_covering_face({}, "abc", cache), std::nullopt);
}

TEST(FaceCatalogue, QueriesOverACatalogue) {
  const CatalogueFace catalogue[] = {
      {"Mincho", "Bold", kJpan, {}},
      {"Latin Serif", "Regular", kLatn, {}},
      {"Gothic", "Regular", kJpan, {}},
      {"Mincho", "Regular", kJpan, {}},
  };
  auto japanese = japanese_catalogue_faces(catalogue);
  ASSERT_EQ(japanese.size(), 3u);
  EXPECT_EQ(japanese[0].family, "Gothic");
  EXPECT_EQ(japanese[1].family, "Mincho");
  EXPECT_EQ(japanese[1].style, "Regular");
  EXPECT_EQ(japanese[2].style, "Bold");
  auto preferred = preferred_japanese_face(catalogue);
  ASSERT_EQ(preferred.size(), 1u);
  EXPECT_EQ(preferred[0].family, "Gothic");

  EXPECT_EQ(catalogue_faces_named(catalogue, "ABCDEF+Mincho").size(), 2u);
  auto bold = catalogue_faces_named(catalogue, "Mincho-Bold");
  ASSERT_EQ(bold.size(), 1u);
  EXPECT_EQ(bold[0].style, "Bold");
  EXPECT_TRUE(catalogue_faces_named(catalogue, "Mincho Italic").empty());
}

TEST(FaceCatalogue, BestCoveringFace) {
  auto font_of = [](Mapping mapping) { return glyf_font({{}, {500, {square(0, 0, 1)}}}, mapping); };
  ByteVector abc = font_of({{'a', 1}, {'b', 1}, {'c', 1}});
  ByteVector bcd = font_of({{'b', 1}, {'c', 1}, {'d', 1}});
  ByteVector xyz = font_of({{'x', 1}});
  ByteVector abcd = font_of({{'a', 1}, {'b', 1}, {'c', 1}, {'d', 1}});
  struct Case {
    const char* what;
    std::vector<const ByteVector*> faces;
    std::string_view text;
    int winner;  // -1: none
  };
  const Case kCases[] = {
      {"three and three of four: the first", {&abc, &bcd}, "abcd", 0},
      {"a full cover wins over an earlier partial one", {&abc, &abcd}, "abcd", 1},
      {"every occurrence counts", {&abc, &bcd}, "dddab", 1},
      {"none covers anything", {&xyz, &xyz}, "ab", -1},
      {"the empty text: the first", {&xyz, &abc}, "", 0},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.what);
    std::vector<CatalogueFace> faces;
    for (const ByteVector* f : k.faces) faces.push_back({"F", "Regular", kLatn, *f});
    FaceCoverageCache cache;
    auto best = best_covering_face(faces, k.text, cache);
    if (k.winner < 0) {
      EXPECT_EQ(best, std::nullopt);
    } else {
      ASSERT_TRUE(best);
      EXPECT_EQ(best->data.data(), faces[static_cast<std::size_t>(k.winner)].data.data());
    }
  }
}

TEST(FaceCatalogue, SubstitutionDecisions) {
  using Kind = FontSubstitution::Kind;
  using Reason = FontSubstitution::Reason;
  struct Case {
    FontFacts facts;
    Kind kind;
    StandardFont font;
    Reason reason;
  };
  const Case kCases[] = {
      {{"Arial", std::nullopt, 0, true}, Kind::Embedded, StandardFont::Helvetica, Reason::Embedded},
      {{"Arial,Bold", std::nullopt, 0, false}, Kind::Standard14, StandardFont::HelveticaBold,
       Reason::StandardName},
      {{"MyriadMono", std::nullopt, 0, false}, Kind::Standard14, StandardFont::Courier,
       Reason::NameHint},
      {{"Zeta-Regular", std::nullopt, 34, false}, Kind::Standard14, StandardFont::TimesRoman,
       Reason::DescriptorFlags},
      {{"Zeta", std::nullopt, 1 + 64 + 262144, false}, Kind::Standard14,
       StandardFont::CourierBoldOblique, Reason::DescriptorFlags},
      {{"Zeta", std::nullopt, 3, false}, Kind::Standard14, StandardFont::Courier,
       Reason::DescriptorFlags},
      {{"Zeta", std::nullopt, 0, false}, Kind::Standard14, StandardFont::Helvetica,
       Reason::DescriptorFlags},
      {{"KozMinPr6N", "Japan1", 0, false}, Kind::NoFace, StandardFont::Helvetica,
       Reason::NoLicensedCjkFace},
      {{"KozMinPr6N", "Japan2", 66, false}, Kind::Standard14, StandardFont::TimesItalic,
       Reason::DescriptorFlags},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.facts.name);
    FontSubstitution decision = font_substitution(k.facts);
    EXPECT_EQ(decision.kind, k.kind);
    EXPECT_EQ(decision.reason, k.reason);
    if (k.kind == Kind::Standard14) {
      EXPECT_EQ(decision.standard_font, k.font);
    }
    EXPECT_FALSE(decision.face);
  }
  const CatalogueFace catalogue[] = {{"Mincho", "Regular", kJpan, {}}};
  FontSubstitution from_catalogue = font_substitution({"ABCDEF+Mincho", "Japan1", 0, false}, catalogue);
  EXPECT_EQ(from_catalogue.kind, Kind::Catalogue);
  EXPECT_EQ(from_catalogue.reason, Reason::CatalogueFamily);
  ASSERT_TRUE(from_catalogue.face);
  EXPECT_EQ(from_catalogue.face->family, "Mincho");
}

}  // namespace
}  // namespace pdfdrell::fonts
