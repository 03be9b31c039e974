#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/ui/app/app_state.h"

namespace pdfdrell::ui::app {
namespace {

using prefs::Json;

std::unique_ptr<AppState> loaded(const std::string& text) {
  auto app = AppState::start_services();
  app->load_preferences(text);
  return app;
}

std::unique_ptr<AppState> loaded(const Json& json) { return loaded(json.dump()); }

Json recent_list(int count) {
  Json list = Json::array();
  for (int i = 0; i < count; ++i) {
    list.push_back(Json{{"name", "f" + std::to_string(i) + ".pdf"},
                        {"path", "/d/f" + std::to_string(i) + ".pdf"},
                        {"pages", i},
                        {"size", 100}});
  }
  return list;
}

TEST(Preferences, TextThatIsNotJsonOrNotAnObjectKeepsTheDefaults) {
  const SavedSettings defaults = AppState::start_services()->settings();
  for (const char* text : {"", "{", "not json", "[1,2,3]", "null", "42"}) {
    SCOPED_TRACE(text);
    auto app = loaded(std::string(text));
    const SavedSettings& s = app->settings();
    EXPECT_EQ(s.hotbar, defaults.hotbar);
    EXPECT_EQ(s.combine_columns, CombineColumns{});
    EXPECT_EQ(s.last_session, prefs::LastSession{});
    EXPECT_FALSE(s.docking_right);
    EXPECT_FALSE(s.reading_colors);
    EXPECT_FALSE(app->ui_scale());
    EXPECT_EQ(s.recent_limit, 12u);
    EXPECT_EQ(app->theme(), Theme::System);
  }
}

TEST(Preferences, DeeplyNestedTextIsRefusedWhole) {
  std::string text = "{\"text_links\": false, \"x\": ";
  text += std::string(100000, '[') + std::string(100000, ']') + "}";
  auto app = loaded(text);
  EXPECT_TRUE(app->settings().text_links);
}

TEST(Preferences, RecentListIsCutToTheLimitButItsPathsAreNot) {
  struct Case {
    Json limit;
    std::uint64_t want_limit;
    std::size_t want_recent;
  };
  const Case cases[] = {
      {nullptr, 12, 12}, {100, 50, 50}, {-5, 12, 12}, {7.5, 12, 12}, {3, 3, 3}, {"9", 12, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit.dump());
    Json saved{{"recent", recent_list(60)}};
    if (!c.limit.is_null()) saved["recent_limit"] = c.limit;
    auto app = loaded(saved);
    EXPECT_EQ(app->settings().recent_limit, c.want_limit);
    EXPECT_EQ(app->settings().recent.size(), c.want_recent);
    EXPECT_EQ(app->settings().recent_paths.size(), 60u);
    EXPECT_EQ(app->settings().recent_paths[59], "/d/f59.pdf");
  }
}

TEST(Preferences, OneBadRecentEntryKeepsTheWholeListUnchanged) {
  Json list = recent_list(3);
  list[1]["pages"] = "many";
  auto app = loaded(Json{{"recent", list}});
  EXPECT_TRUE(app->settings().recent.empty());
  EXPECT_TRUE(app->settings().recent_paths.empty());
}

TEST(Preferences, ZoomsAreClampedAndOtherKindsKept) {
  struct Case {
    Json value;
    float combine, organize;
  };
  const Case cases[] = {{10, 5, 3}, {0.2, 0.6f, 0.5f}, {"2", 1, 1}, {2.5, 2.5f, 2.5f}, {1e39, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    auto app = loaded(Json{{"combine_zoom", c.value}, {"organize_zoom", c.value}});
    EXPECT_FLOAT_EQ(app->settings().combine_zoom, c.combine);
    EXPECT_FLOAT_EQ(app->settings().organize_zoom, c.organize);
  }
}

TEST(Preferences, CombineColumnsNeedAllFiveAndClampWidths) {
  const CombineColumns defaults;
  auto repeated = loaded(Json{{"combine_columns",
                               {{"order", {"name", "name", "size", "modified", "warnings"}}}}});
  EXPECT_EQ(repeated->settings().combine_columns.order, defaults.order);
  auto four = loaded(Json{{"combine_columns", {{"order", {"pages", "name", "size", "modified"}}}}});
  EXPECT_EQ(four->settings().combine_columns.order, defaults.order);
  auto turned = loaded(Json{{"combine_columns",
                             {{"order", {"warnings", "modified", "size", "pages", "name"}},
                              {"widths", {50, 5000, 60, 80, 100}}}}});
  const auto& columns = turned->settings().combine_columns;
  EXPECT_EQ(columns.order[0], CombineColumn::Warnings);
  EXPECT_EQ(columns.order[4], CombineColumn::Name);
  ASSERT_TRUE(columns.widths);
  EXPECT_FLOAT_EQ((*columns.widths)[0], 120);
  EXPECT_FLOAT_EQ((*columns.widths)[1], 4000);
  auto huge = loaded(Json{{"combine_columns", {{"widths", {200, 200, 1e39, 200, 200}}}}});
  EXPECT_FALSE(huge->settings().combine_columns.widths);
}

TEST(Preferences, OlderHotbarIsPlacedOrTakesTheDefaultPlace) {
  auto at_old_default = loaded(Json{{"hotbar", {{"tools", {"edit.undo"}},
                                                {"position", {0.5, 0.0}},
                                                {"vertical", false},
                                                {"full_side", true}}}});
  const auto& hotbar = at_old_default->settings().hotbar;
  EXPECT_TRUE(hotbar.vertical);
  EXPECT_EQ(hotbar.position, (std::array<float, 2>{0, 0}));
  EXPECT_FALSE(hotbar.full_side);
  EXPECT_FALSE(hotbar.placed);
  EXPECT_EQ(hotbar.tools, std::vector<std::string>{"edit.undo"});

  auto moved = loaded(Json{{"hotbar", {{"tools", Json::array()}, {"position", {0.5, 0.1}}, {"vertical", false}}}});
  EXPECT_TRUE(moved->settings().hotbar.placed);
  EXPECT_FALSE(moved->settings().hotbar.vertical);

  // The array form carries the fields in order.
  auto from_array = loaded(Json{{"hotbar", {Json::array({"edit.copy", "no.such", "edit.copy"}),
                                            {10, 20}, false, 100, "middle", false}}});
  const auto& repaired = from_array->settings().hotbar;
  EXPECT_FLOAT_EQ(repaired.button_size, 64);
  EXPECT_FALSE(repaired.dock);
  EXPECT_TRUE(repaired.placed);
  EXPECT_EQ(repaired.tools, std::vector<std::string>{"edit.copy"});

  auto saved_unplaced =
      loaded(Json{{"hotbar", {{"tools", Json::array()}, {"position", {0.5, 0}}, {"vertical", false},
                              {"placed", false}}}});
  EXPECT_FALSE(saved_unplaced->settings().hotbar.vertical);
}

TEST(Preferences, PinnedFoldersAreNormalisedDeduplicatedAndCapped) {
  Json folders = Json::array();
  for (int i = 0; i < 10; ++i) folders.push_back("/data/f" + std::to_string(i));
  auto ten = loaded(Json{{"pinned_folders", folders}});
  ASSERT_EQ(ten->settings().pinned_folders.size(), 8u);
  EXPECT_EQ(ten->settings().pinned_folders[7], "/data/f7");
  EXPECT_TRUE(ten->settings().pinned_folders_changed);

  auto mixed = loaded(Json{{"pinned_folders", {"relative/dir", "C:\\Users\\me\\", "C:\\", "/x/", "/x",
                                               "  /y  ", 7, ""}},
                           {"pinned_folders_collapsed", {"/x", "/not/pinned", "/x", "C:\\"}}});
  EXPECT_EQ(mixed->settings().pinned_folders,
            (std::vector<std::string>{"C:\\Users\\me", "C:\\", "/x", "/y"}));
  EXPECT_EQ(mixed->settings().pinned_folders_collapsed, (std::vector<std::string>{"/x", "C:\\"}));
}

TEST(Preferences, NormalisingPinnedFolders) {
  struct Case {
    std::string_view in;
    std::optional<std::string> out;
  };
  const Case cases[] = {
      {"/", "/"},
      {"//", "/"},
      {"D:/docs//", "D:/docs"},
      {"D:", std::nullopt},
      {"\\\\server\\share\\", "\\\\server\\share"},
      {"\\\\server", std::nullopt},
      {"\\", std::nullopt},
      {std::string_view("/a\0b", 4), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.in));
    EXPECT_EQ(normalize_pinned_folder(c.in), c.out);
  }
  EXPECT_TRUE(normalize_pinned_folder("/" + std::string(4095, 'a')));
  EXPECT_FALSE(normalize_pinned_folder("/" + std::string(4096, 'a')));
}

TEST(Preferences, TheEnvironmentsSigningServerComesFirst) {
  ::setenv("QUIBSIGN_SERVER", "https://env.example", 1);
  auto with_env = loaded(Json{{"quibsign_server", "https://saved.example"}});
  EXPECT_EQ(with_env->settings().quibsign_server, "https://env.example");
  ::unsetenv("QUIBSIGN_SERVER");
  auto saved = loaded(Json{{"quibsign_server", std::string(400, 'x')}});
  EXPECT_EQ(saved->settings().quibsign_server.size(), 300u);
}

TEST(Preferences, AuthorIsTrimmedCutOrKept) {
  ::setenv("USER", "envuser", 1);
  const std::string long_author = std::string(249, 'a') + "\xC3\xA9";  // 250 characters
  auto cut = loaded(Json{{"author", "  " + long_author + " "}});
  EXPECT_EQ(cut->settings().comment_settings.author, std::string(200, 'a'));
  auto blank = loaded(Json{{"author", "   "}});
  EXPECT_EQ(blank->settings().comment_settings.author, "envuser");
  auto accented = loaded(Json{{"author", std::string(199, 'b') + "\xC3\xA9xyz"}});
  EXPECT_EQ(accented->settings().comment_settings.author, std::string(199, 'b') + "\xC3\xA9");
}

TEST(Preferences, ScaleLayoutThemeAndNamesAreStrict) {
  EXPECT_EQ(loaded(Json{{"ui_scale", 3.0}})->ui_scale(), std::optional<float>(3.0f));
  EXPECT_FALSE(loaded(Json{{"ui_scale", 3.1}})->ui_scale());
  EXPECT_FALSE(loaded(Json{{"ui_scale", 0.4}})->ui_scale());

  auto layout = loaded(Json{{"default_layout", " TWO-UP "}});
  EXPECT_EQ(layout->settings().default_layout, (PageLayoutDefault{true, true}));
  auto single = loaded(Json{{"default_layout", "single"}});
  EXPECT_EQ(single->settings().default_layout, (PageLayoutDefault{false, false}));

  auto lower = loaded(Json{{"theme", "dark"}, {"text_links", 0}, {"show_secured_notice", "false"}});
  EXPECT_EQ(lower->theme(), Theme::System);
  EXPECT_TRUE(lower->settings().text_links);
  EXPECT_TRUE(lower->settings().show_secured_notice);
  auto dark = loaded(Json{{"theme", "Dark"}, {"default_mode", "rado"}, {"scroll_speed", "fast"},
                          {"animation_effects", "off"}, {"docking_right", "QuibRado"}});
  EXPECT_EQ(dark->theme(), Theme::Dark);
  EXPECT_TRUE(dark->dark_mode());
  EXPECT_EQ(dark->default_mode(), Workspace::Sign);
  EXPECT_EQ(dark->settings().scroll_speed, ScrollSpeed::Fast);
  EXPECT_EQ(dark->settings().animation_effects, AnimationEffects::Off);
  EXPECT_EQ(dark->settings().docking_right, SidePanelKind::QuibRado);
}

TEST(Preferences, SidePanelRecordAndOlderDockingLayout) {
  // The current record wins over an older layout and keeps the right docking.
  auto current = loaded(Json{{"docking_right", "Pages"}, {"docking", {{"layout", {{"root", 1}}}}},
                             {"side_panels", {{"version", 1}, {"tools_width", 272}, {"side_width", 9000}}}});
  EXPECT_EQ(current->settings().docking_right, SidePanelKind::Pages);
  EXPECT_FLOAT_EQ(current->settings().side_panel_layout.tools_width, 273);
  EXPECT_FLOAT_EQ(current->settings().side_panel_layout.side_width, 520);
  // An older layout that left the side panel closed drops the right docking.
  const Json root = {{"Split", {{"axis", "Horizontal"},
                                {"first", {{"Tabs", {{"panels", {"canvas"}}}}}},
                                {"second", {{"Tabs", {{"panels", {"tools"}}}}}},
                                {"size", {{"FixedSecond", 300}}}}}};
  auto older = loaded(Json{{"docking_right", "Pages"}, {"docking", {{"layout", {{"root", root}}}}}});
  EXPECT_FALSE(older->settings().docking_right);
  EXPECT_FLOAT_EQ(older->settings().side_panel_layout.tools_width, 300);
  EXPECT_EQ(older->settings().side_panel_layout.tools_side, Side::Right);
}

TEST(Preferences, CommentStylesAndFontSizes) {
  auto app = loaded(Json{
      {"comment_styles",
       {{{"tool", "comment.square"}, {"opacity", 0.0}, {"width", 500}, {"fill", {0.5, 2, -1}},
         {"border_color", {0, 0, 1}}, {"border_shape", "oval"}},
        {{"tool", "comment.freetext"}, {"border_color", {0, 0, 1}}, {"color", {1, 1}}},
        {{"tool", "comment.unknown"}, {"width", 3}},
        "not an object"}},
      {"comment_font_sizes",
       {{{"tool", "comment.freetext"}, {"font_size", 0}}, {{"tool", "comment.callout"}, {"font_size", 1000}},
        {{"tool", "comment.note"}, {"font_size", 20}}}}});
  const auto& settings = app->settings().comment_settings;
  const auto& square = settings.styles[*prefs::comment_tool_index("comment.square")];
  EXPECT_DOUBLE_EQ(square.opacity, 0.1);
  EXPECT_DOUBLE_EQ(square.width, 100);
  EXPECT_EQ(square.fill, (prefs::RgbTriple{0.5, 1, 0}));
  EXPECT_FALSE(square.border_color);  // only text boxes and callouts have borders
  EXPECT_EQ(square.border_shape, prefs::BorderShape::Oval);
  const auto& freetext = settings.styles[*prefs::comment_tool_index("comment.freetext")];
  EXPECT_EQ(freetext.border_color, (prefs::RgbTriple{0, 0, 1}));
  EXPECT_EQ(freetext.color, (prefs::RgbTriple{0, 0, 0}));  // a two-number colour is refused
  EXPECT_FLOAT_EQ(settings.font_sizes[0], 1);
  EXPECT_FLOAT_EQ(settings.font_sizes[1], 400);
}

TEST(Preferences, ViewsSessionsReadingColoursAndPinnedTools) {
  Json views = Json::array();
  views.push_back("junk");
  for (int i = 0; i < 120; ++i) views.push_back(Json{{"path", "/f" + std::to_string(i)}, {"page", i}});
  Json files = Json::array();
  for (int i = 0; i < 70; ++i) files.push_back(Json{{"path", "/s" + std::to_string(i)}});
  files[0] = 5;
  auto app = loaded(Json{
      {"last_views", views},
      {"last_session", {{"files", files}, {"active", "/s3"}}},
      {"reading_colors", {{"params", {{"text", {255, 255, 255}}, {"background", {0, 0, 0}},
                                      {"only_black", true}, {"line_art", false}}}}},
      {"pinned_tools", {"export.ps", "ai.ask", "export.ps", "file.nonsense", 3}}});
  EXPECT_EQ(app->settings().last_views.size(), 99u);  // the first of 100 examined is junk
  EXPECT_EQ(app->settings().last_session.files.size(), 63u);
  EXPECT_EQ(app->settings().last_session.active, "/s3");
  ASSERT_TRUE(app->settings().reading_colors);
  EXPECT_TRUE(app->settings().reading_colors->only_black);
  EXPECT_EQ(app->settings().pinned_tools, (std::vector<std::string>{"export.ps", "ai.ask"}));

  auto bad_colours = loaded(Json{{"reading_colors", {{"params", {{"text", {256, 0, 0}}}}}}});
  EXPECT_FALSE(bad_colours->settings().reading_colors);
}

TEST(Preferences, WrittenPreferencesReadBackTheSameAndKeepUnknownKeys) {
  auto first = loaded(Json{{"recent", recent_list(2)}, {"theme", "Light"}, {"ui_scale", 1.5},
                           {"combine_view", "list"}, {"pinned_folders", {"/a"}},
                           {"signature", {{"kept", true}}}, {"date_format", "yyyy-mm-dd"}});
  // One round settles the saved tools-panel width, which reading raises to 273.
  const std::string text = loaded(first->preferences_text())->preferences_text();
  auto second = loaded(text);
  EXPECT_EQ(second->preferences_text(), text);
  const Json written = Json::parse(text);
  EXPECT_EQ(written["signature"], (Json{{"kept", true}}));
  EXPECT_EQ(second->settings().recent, first->settings().recent);
  EXPECT_EQ(second->theme(), Theme::Light);
  EXPECT_EQ(second->settings().combine_view, CombineView::List);
  EXPECT_EQ(second->engine().date_format(), std::optional<std::string>("yyyy-mm-dd"));
}

TEST(Preferences, TodayFollowsTheSavedDateSettings) {
  auto app = loaded(Json{{"date_format", "not a pattern at all %%"}, {"date_language", "xx"}});
  EXPECT_FALSE(app->engine().date_format());
  EXPECT_FALSE(app->engine().date_language());
  app->engine().set_clock([] { return std::uint64_t{1700000000}; });  // 2023-11-14 22:13 UTC
  app->engine().set_time_zone([](std::uint64_t) { return std::int32_t{0}; });
  EXPECT_EQ(app->format_today(std::nullopt).value(), "11/14/2023");

  auto german = loaded(Json{{"date_format", "d mmmm yyyy"}, {"date_language", "DE"}});
  german->engine().set_clock([] { return std::uint64_t{1700000000}; });
  german->engine().set_time_zone([](std::uint64_t) { return std::int32_t{0}; });
  EXPECT_EQ(german->format_today(std::nullopt).value(), "14 November 2023");
  EXPECT_EQ(german->format_today("mmm").value(), "Nov");
}

}  // namespace
}  // namespace pdfdrell::ui::app
