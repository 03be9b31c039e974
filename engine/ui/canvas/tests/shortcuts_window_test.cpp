#include "engine/ui/canvas/shortcuts_window.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/ui/commands/shortcut_text.h"
#include "engine/ui/toolkit/headless.h"
#include "engine/ui/toolkit/regions.h"
#include "libs/i18n/languages.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::canvas {
namespace {

struct LanguageGuard {
  ~LanguageGuard() { i18n::set_current_ui_language({}); }
};

TEST(ShortcutsWindow, CommandRowsFollowTheTable) {
  const std::vector<ShortcutRow> expected = {
      {"Ctrl+O", "Open"},
      {"Ctrl+S", "Save"},
      {"Ctrl+Shift+S", "Save as"},
      {"Ctrl+W", "Close file"},
      {"Ctrl+Shift+W", "Close all"},
      {"Ctrl+P", "Print"},
      {"Ctrl+D", "Document properties"},
      {"Ctrl+Z", "Undo"},
      {"Ctrl+Shift+Z", "Redo"},
      {"Ctrl+F", "Find"},
      {"Ctrl+Shift+H", "Replace"},
      {"Ctrl+Shift+F", "Advanced search"},
      {"Ctrl+K", "Find tools and commands"},
      {"Ctrl+3", "Fit visible"},
      {"Ctrl+L", "Full screen mode"},
      {"Ctrl+H", "Read mode"},  // ctrl and command both held: "Ctrl" once
      {"Ctrl+\\", "Split"},
      {"F8", "Show or hide toolbars and panels"},
      {"Ctrl+Tab", "Next tab"},
      {"Ctrl+Shift+Tab", "Previous tab"},
      {"Ctrl+[", "Previous view"},
      {"Ctrl+]", "Next view"},
      {"Ctrl+Shift+N", "Go to page"},
      {"F4", "Show or hide the side panel"},
      {"Shift+F4", "Show or hide the Tools panel"},
      {"Ctrl+,", "Preferences"},
      {"Ctrl+J", "JavaScript console"},
      {"Ctrl+B", "New bookmark"},
  };
  EXPECT_EQ(command_shortcut_rows(commands::command_table()), expected);
}

TEST(ShortcutsWindow, RowsWithoutKeysAreSkippedAndEveryEllipsisGoes) {
  const commands::CommandInfo table[] = {
      {"a.one", "First\xE2\x80\xA6\xE2\x80\xA6", "", "Q", {true, false, false}},
      {"a.two", "No key", "", std::nullopt, {}},
      {"a.three", "Mid\xE2\x80\xA6 dle", "", "F2", {false, true, false}},
  };
  const std::vector<ShortcutRow> expected = {{"Ctrl+Q", "First"}, {"Shift+F2", "Mid\xE2\x80\xA6 dle"}};
  EXPECT_EQ(command_shortcut_rows(table), expected);
}

TEST(ShortcutsWindow, FixedRows) {
  const std::vector<ShortcutRow> expected = {
      {"Ctrl+G / Ctrl+Shift+G", "Next / previous match"},
      {"Ctrl+C", "Copy selected text"},
      {"Double-click", "Select a word"},
      {"Esc", "Clear selection / close find"},
      {"Ctrl+1", "Actual size"},
      {"Ctrl+0", "Zoom to page level"},
      {"Ctrl+2", "Fit to width"},
      {"Ctrl++ / Ctrl+\xE2\x88\x92", "Zoom in / out (also pinch or Ctrl-scroll)"},
      {"Ctrl+Shift++ / Ctrl+Shift+\xE2\x88\x92", "Rotate view"},
      {"Home / End, Ctrl+Shift+\xE2\x86\x91 / Ctrl+Shift+\xE2\x86\x93", "First / last page"},
      {"\xE2\x86\x90 / \xE2\x86\x92, Ctrl+\xE2\x86\x90 / Ctrl+\xE2\x86\x92", "Previous / next page"},
      {"Alt+\xE2\x86\x90 / Alt+\xE2\x86\x92", "Previous view / Next view"},
      {"V", "Select (V)"},
      {"H / Space (hold)", "Hand (H)"},
      {"Delete", "Delete selected pages (Organize)"},
      {"Ctrl+A", "Select all pages (Organize)"},
  };
  EXPECT_EQ(fixed_shortcut_rows(), expected);
  const auto all = keyboard_shortcut_rows();
  ASSERT_EQ(all.size(), command_shortcut_rows(commands::command_table()).size() + 16);
  EXPECT_EQ(all.back(), expected.back());
}

TEST(ShortcutsWindow, KeyNamesAreTranslatedInTheirOwnContext) {
  LanguageGuard guard;
  std::vector<std::string_view> codes;
  for (const auto& language : i18n::ui_languages()) codes.push_back(language.code);
  auto catalog = std::make_shared<i18n::TranslationCatalog>(codes);
  const std::size_t de = catalog->add_language("de");
  catalog->add_translation(de, "key", "Ctrl", "Strg");
  catalog->add_translation(de, "key", "Shift", "Umschalt");
  catalog->add_translation(de, "key", "Delete", "Entf");
  catalog->add_translation(de, "", "Delete", "L\xC3\xB6schen");
  catalog->add_translation(de, "", "Zoom in / out (also pinch or {key}-scroll)", "Zoomen ({key}-Rad)");
  i18n::set_current_ui_language({de, catalog});
  EXPECT_EQ(commands::format_shortcut(commands::KeyChord{"S", true, true}), "Strg+Umschalt+S");
  const auto rows = fixed_shortcut_rows();
  EXPECT_EQ(rows[7].description, "Zoomen (Strg-Rad)");
  EXPECT_EQ(rows[14].keys, "Entf") << "a key name, not the verb";

  i18n::set_current_ui_language({1, nullptr});
  for (const ShortcutRow& row : keyboard_shortcut_rows()) {
    SCOPED_TRACE(row.keys);
    EXPECT_TRUE(row.description.starts_with("[")) << row.description;
    EXPECT_TRUE(row.keys.find('[') != std::string::npos) << "every key text is pseudo-localised";
  }
}

TEST(ShortcutsWindow, TheTableScrollsWithinItsHeight) {
  toolkit::HeadlessPasses passes{800, 2400};
  // The second pass of a size: the toolkit settles a new area's size in its first.
  const auto drawn = [&](float height) {
    int vertices = 0;
    for (int pass = 0; pass < 2; ++pass) {
      passes.begin();
      // The dialog's window, as its host gives it.
      toolkit::show_area("shortcuts-dialog", {0, 0, 800, 2400},
                         [&] { show_keyboard_shortcuts({20, 20, 540, 20 + height}); });
      vertices = passes.end();
    }
    return vertices;
  };
  const int tall = drawn(2000);
  EXPECT_GT(tall, 0);
  // Some forty rows take more than 460 points: a taller dialog shows no more.
  EXPECT_EQ(drawn(600), tall);
  EXPECT_LT(drawn(120), tall) << "a short dialog shows fewer rows";
  EXPECT_GT(drawn(10), 0) << "the title stays";
}

}  // namespace
}  // namespace pdfdrell::ui::canvas
