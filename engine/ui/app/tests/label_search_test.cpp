#include "engine/ui/app/label_search.h"

#include <gtest/gtest.h>

#include "engine/ui/app/app_state.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::app {
namespace {

TEST(LabelMatchesQuery, Cases) {
  struct Case {
    std::string_view english, translated, query;
    bool words, matches;
  };
  const Case cases[] = {
      {"Rotate pages", "Seiten drehen", "rot", false, true},
      {"Rotate pages", "Seiten drehen", "Rot", false, false},  // the query is not lower-cased
      {"Rotate pages", "Seiten drehen", "drehen seiten", true, true},
      {"Rotate pages", "Seiten drehen", "drehen seiten", false, false},
      {"Rotate pages", "Seiten drehen", "drehen  seiten", true, true},
      {"Rotate pages", "Seiten drehen", "pages rotate", true, false},  // words look at the translation only
      {"Rotate pages", "Seiten drehen", " \t ", true, true},
      {"Rotate pages", "Seiten drehen", "", false, true},
      {"Straße", "ÉCRAN", "écran", false, true},
      {"Rotate pages", "Seiten drehen", "drehen\xE3\x80\x80seiten", true, true},  // U+3000
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.query));
    EXPECT_EQ(label_matches_query(c.english, c.translated, c.query, c.words), c.matches);
  }
  EXPECT_EQ(lower_case_text("İ"), "i\xCC\x87") << "full case mapping";
  EXPECT_EQ(lower_case_text("a\xFF"), "a\xEF\xBF\xBD");
}

TEST(SignatureLabels, FollowTheLanguageAndNeverMix) {
  const std::string_view listed[] = {"de", "fr"};
  auto catalog = std::make_shared<i18n::TranslationCatalog>(listed);
  const std::size_t de = catalog->add_language("de");
  catalog->add_translation(de, "", "Signature valid", "Signatur gültig");
  catalog->add_translation(de, "", "Validity unknown", "Gültigkeit unbekannt");
  catalog->add_translation(de, "", "Signature invalid", "Signatur ungültig");
  const std::size_t fr = catalog->add_language("fr");
  catalog->add_translation(fr, "", "Signature valid", "Signature valide");
  catalog->add_translation(fr, "", "Validity unknown", "Validité inconnue");
  AppState app;
  app.set_ui_language(de, catalog);
  EXPECT_EQ(app.engine().signature_labels()[1], "Gültigkeit unbekannt");
  const auto generation = app.signature_label_generation();
  app.set_ui_language(de, catalog);
  EXPECT_EQ(app.signature_label_generation(), generation) << "the same language does nothing";
  app.set_ui_language(fr, catalog);
  EXPECT_EQ(app.engine().signature_labels()[0], "Signature valid") << "two of three translated: English";
  EXPECT_EQ(app.engine().signature_labels()[2], "Signature invalid");
  app.set_ui_language(1, catalog);
  EXPECT_EQ(app.engine().signature_labels()[0], "[Signature valid]");
}

}  // namespace
}  // namespace pdfdrell::ui::app
