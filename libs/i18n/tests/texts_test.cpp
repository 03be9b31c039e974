#include "libs/i18n/texts.h"

#include <gtest/gtest.h>

#include <thread>

#include "libs/i18n/languages.h"

namespace pdfdrell::i18n {
namespace {

// Restores the thread's language when a test ends.
struct LanguageGuard {
  ~LanguageGuard() { set_current_ui_language({}); }
};

std::shared_ptr<TranslationCatalog> german_catalog() {
  std::vector<std::string_view> codes;
  for (const UiLanguage& language : ui_languages()) codes.push_back(language.code);
  auto catalog = std::make_shared<TranslationCatalog>(codes);
  const std::size_t de = catalog->add_language("de");
  catalog->add_translation(de, "", "Open", "Öffnen");
  catalog->add_translation(de, "", "Couldn't open {name}: {e}", "{e}: {name} ließ sich nicht öffnen");
  const std::size_t at = catalog->add_language("de-at", std::string("de"));
  catalog->add_translation(at, "", "Save", "Sichern");
  catalog->add_plural_forms(de, "{n} page", {"{n} Seite", "{n} Seiten"});
  return catalog;
}

TEST(FillPlaceholders, Cases) {
  struct Case {
    std::string_view text;
    std::vector<Placeholder> values;
    std::string_view out;
  };
  const Case cases[] = {
      {"{a} and {b}", {{"a", "1"}, {"b", "2"}}, "1 and 2"},
      {"{a} and {b}", {{"a", "1"}}, "1 and {b}"},
      {"ends in {name", {{"name", "x"}}, "ends in {name"},
      {"{a{b} rest}", {{"b", "x"}}, "{a{b} rest}"},  // the key is "a{b"
      {"{a{b} rest}", {{"a{b", "x"}}, "x rest}"},
      {"[{}]", {{"", "empty"}}, "[empty]"},
      {"[{}]", {{"a", "x"}}, "[{}]"},
      {"{k}", {{"k", "first"}, {"k", "second"}}, "first"},
      {"{e}!", {{"e", "{e}"}}, "{e}!"},  // a value is not filled again
      {"", {{"a", "1"}}, ""},
      {"no braces", {}, "no braces"},
      {"{{n}}", {{"n", "5"}}, "{{n}}"},  // the key is "{n"; no escapes
      {"}{x}", {{"x", "1"}}, "}1"},
      {"Pinned {tool} to Home", {{"tool", "Ünïcode"}}, "Pinned Ünïcode to Home"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fill_placeholders(c.text, c.values), c.out);
  }
}

TEST(Tr, LooksUpTheCurrentLanguageWithFallbacks) {
  LanguageGuard guard;
  auto catalog = german_catalog();
  EXPECT_EQ(tr("Open"), "Open");  // the unset pair reads English
  set_current_ui_language({*catalog->find_language("de"), catalog});
  EXPECT_EQ(tr("Open"), "Öffnen");
  EXPECT_EQ(tr("Not translated"), "Not translated");
  EXPECT_EQ(tr_owned("Open"), "Öffnen");
  EXPECT_EQ(fill_placeholders(tr("Couldn't open {name}: {e}"), {{"name", "a.pdf"}, {"e", "bad"}}),
            "bad: a.pdf ließ sich nicht öffnen");
  set_current_ui_language({*catalog->find_language("de-at"), catalog});
  EXPECT_EQ(tr("Save"), "Sichern");
  EXPECT_EQ(tr("Open"), "Öffnen");  // from the fallback
  EXPECT_EQ(current_language_code(), "de-at");
  set_current_ui_language({999, catalog});
  EXPECT_EQ(tr("Open"), "Open");  // an index past the end finds nothing
  EXPECT_EQ(current_language_code(), "en");
}

TEST(Tr, ContextKeepsASecondTranslation) {
  LanguageGuard guard;
  auto catalog = german_catalog();
  const std::size_t de = *catalog->find_language("de");
  catalog->add_translation(de, "key", "Delete", "Entf");
  catalog->add_translation(de, "", "Delete", "Löschen");
  set_current_ui_language({de, catalog});
  EXPECT_EQ(tr_in_context("key", "Delete"), "Entf");
  EXPECT_EQ(tr("Delete"), "Löschen");
  EXPECT_EQ(tr_in_context("key", "Open"), "Open") << "a context finds only its own rows";
  set_current_ui_language({1, nullptr});
  EXPECT_EQ(tr_in_context("key", "Esc"), "[Esc]");
}

TEST(Tr, PseudoLocaleWrapsEveryLineAndKeepsTheCopy) {
  LanguageGuard guard;
  set_current_ui_language({1, nullptr});
  const std::string_view first = tr("Two\nlines");
  EXPECT_EQ(first, "[Two]\n[lines]");
  EXPECT_EQ(tr("Two\nlines").data(), first.data());  // interned once
}

TEST(Tr, OtherThreadsReadEnglish) {
  LanguageGuard guard;
  auto catalog = german_catalog();
  set_current_ui_language({*catalog->find_language("de"), catalog});
  std::string seen;
  std::thread([&] { seen = std::string(tr("Open")); }).join();
  EXPECT_EQ(seen, "Open");
}

TEST(TrPlural, FormsByCountAndFallback) {
  auto catalog = german_catalog();
  const std::size_t de = *catalog->find_language("de");
  EXPECT_EQ(tr_plural(de, catalog.get(), 1, "{n} page", "{n} pages"), "1 Seite");
  EXPECT_EQ(tr_plural(de, catalog.get(), 1000000, "{n} page", "{n} pages"), "1000000 Seiten");
  EXPECT_EQ(tr_plural(de, catalog.get(), 2, "{n} file", "{n} files"), "2 files");
  EXPECT_EQ(tr_plural(0, nullptr, 1, "{n} file", "{n} files"), "1 file");
  EXPECT_EQ(tr_plural(0, nullptr, 0, "{n} file", "{n} files"), "0 files");
  EXPECT_EQ(tr_plural(0, nullptr, UINT64_MAX, "{n}", "{n}"), "18446744073709551615");
}

TEST(PluralRules, PickTheLanguagesForm) {
  EXPECT_EQ(plural_form_index("ru", 21), 0u);
  EXPECT_EQ(plural_form_index("ru", 11), 2u);
  EXPECT_EQ(plural_form_index("ru", 23), 1u);
  EXPECT_EQ(plural_form_index("pl", 1), 0u);
  EXPECT_EQ(plural_form_index("pl", 22), 1u);
  EXPECT_EQ(plural_form_index("pl", 25), 2u);
  EXPECT_EQ(plural_form_index("fr", 0), 0u);
  EXPECT_EQ(plural_form_index("ja", 5), 0u);
  EXPECT_EQ(plural_form_index("ar", 0), 0u);
  EXPECT_EQ(plural_form_index("ar", 105), 3u);
  EXPECT_EQ(plural_form_index("en", 1), 0u);
  EXPECT_EQ(plural_form_index("en", 2), 1u);
}

TEST(NormalizeLanguageCode, Cases) {
  auto german = german_catalog();
  struct Case {
    std::string_view in;
    const TranslationCatalog* catalog;
    std::optional<std::string> out;
  };
  const Case cases[] = {
      {"AUTO", nullptr, "auto"},
      {"En", nullptr, "en"},
      {"pseudo", nullptr, std::nullopt},
      {"de", nullptr, std::nullopt},  // the process catalogue carries English only
      {"DE", german.get(), "de"},
      {"de-at", german.get(), std::nullopt},  // not a UI language
      {"klingon", german.get(), std::nullopt},
      {"", nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(normalize_language_code(c.in, c.catalog), c.out);
  }
}

TEST(UiLanguages, TableOrderAndRightToLeft) {
  const auto table = ui_languages();
  ASSERT_EQ(table.size(), 35u);
  EXPECT_EQ(table.front().code, "en");
  EXPECT_EQ(table[16].code, "ar");
  EXPECT_EQ(table.back().code, "nb");
  std::vector<std::string_view> rtl;
  for (const UiLanguage& language : table) {
    if (language.right_to_left) rtl.push_back(language.code);
  }
  EXPECT_EQ(rtl, (std::vector<std::string_view>{"ar", "ckb", "fa"}));
  EXPECT_EQ(find_ui_language("AR"), nullptr);  // exact comparison
}

TEST(Catalog, FallbackCycleEnds) {
  const std::string_view codes[] = {"x", "y"};
  TranslationCatalog catalog(codes);
  const std::size_t x = catalog.add_language("x", std::string("y"));
  catalog.add_language("y", std::string("x"));
  const TranslationKey key{{}, "missing"};
  EXPECT_FALSE(catalog.translate(x, std::span(&key, 1)));
  EXPECT_TRUE(catalog.is_listed(x));
}

}  // namespace
}  // namespace pdfdrell::i18n
