#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/ui/app/app_state.h"
#include "engine/ui/canvas/ui_scale.h"
#include "libs/i18n/texts.h"

namespace pdfdrell::ui::app {
namespace {

namespace fs = std::filesystem;

std::string notice_of(const AppState& app) { return app.notice() ? app.notice()->text : ""; }

TEST(FrameLogic, LanguageStepSetsTheThreadsLanguageAndTheEngines) {
  auto app = AppState::start_services();
  toolkit::Context context;
  EXPECT_EQ(app->language_preference(), "auto");
  EXPECT_FALSE(app->set_language_preference("pseudo"));
  EXPECT_FALSE(app->set_language_preference("klingon"));
  EXPECT_TRUE(app->set_language_preference("EN"));
  EXPECT_EQ(app->language_preference(), "en");
  i18n::set_current_ui_language({1, nullptr});  // left over from elsewhere
  app->logic(context);
  EXPECT_EQ(i18n::current_ui_language().language, 0u);
  EXPECT_EQ(app->engine_language(), "en");
  app->set_engine_language_override(std::string("de"));
  app->logic(context);
  EXPECT_EQ(app->engine_language(), "de");
}

TEST(FrameLogic, TheInterfaceScaleReachesTheToolkitOnlyWhenItChanges) {
  auto app = AppState::start_services();
  toolkit::Context context;
  toolkit::WindowInfo window;
  window.width = 800;
  window.height = 600;
  window.pixels_per_point = 2;
  context.set_window(window);
  app->logic(context);
  canvas::UiZoomOptions options = canvas::ui_zoom_options(context);
  EXPECT_FALSE(options.keyboard_zoom) << "the toolkit's own zoom keys are off from the first frame";
  EXPECT_FALSE(options.new_zoom_factor) << "1.0 is what the toolkit shows already";

  app->set_fixed_pixel_density(3.0f);  // a 150 % setting on a display of 2 pixels per point
  app->logic(context);
  options = canvas::ui_zoom_options(context);
  ASSERT_TRUE(options.new_zoom_factor);
  EXPECT_FLOAT_EQ(*options.new_zoom_factor, 1.5f);
  canvas::take_new_zoom_factor(context);
  app->logic(context);
  EXPECT_FALSE(canvas::ui_zoom_options(context).new_zoom_factor) << "an unchanged factor is not handed again";
}

TEST(FrameLogic, ThemeIsAppliedOnTheFirstFrameAndWhenItChanges) {
  auto app = AppState::start_services();
  toolkit::Context context;
  EXPECT_FALSE(toolkit::current_style(context));
  app->logic(context);
  ASSERT_TRUE(toolkit::current_style(context));
  EXPECT_FALSE(current_palette(context).dark) << "a system without a theme reads light";
  app->set_system_dark(true);
  app->logic(context);
  EXPECT_TRUE(current_palette(context).dark);
  EXPECT_TRUE(app->dark_mode());
  app->set_theme(Theme::Light);
  app->logic(context);
  EXPECT_FALSE(current_palette(context).dark);
  app->set_theme(Theme::Dark);
  app->set_system_dark(false);
  app->logic(context);
  EXPECT_TRUE(current_palette(context).dark);
}

TEST(FrameLogic, DialogGenerationCountsChangesOfTheOpenDialog) {
  auto app = AppState::start_services();
  toolkit::Context context;
  app->logic(context);
  const std::uint64_t start = app->dialog_generation();
  app->open_dialog() = DialogKind::About;
  app->logic(context);
  EXPECT_EQ(app->dialog_generation(), start + 1);
  app->logic(context);
  EXPECT_EQ(app->dialog_generation(), start + 1);
  app->open_dialog() = DialogKind::Preferences;
  app->logic(context);
  EXPECT_EQ(app->dialog_generation(), start + 2);
  app->open_dialog().reset();
  app->logic(context);
  EXPECT_EQ(app->dialog_generation(), start + 3);
}

TEST(FrameLogic, HandOverFailuresAreReportedInOrder) {
  auto app = AppState::start_services();
  toolkit::Context context;
  app->hand_over_lists()->push_failure({"a.pdf", "gone"});
  app->hand_over_lists()->push_failure({"b.pdf", "locked"});
  app->logic(context);
  EXPECT_EQ(notice_of(*app), "Couldn't open b.pdf: locked");
  EXPECT_TRUE(app->hand_over_lists()->take_failures().empty());
}

TEST(FrameLogic, ImmediateHandOverMarksTheWindowInUse) {
  auto app = AppState::start_services();
  toolkit::Context context;
  app->logic(context);
  EXPECT_FALSE(app->in_use());
  app->hand_over_lists()->push_immediate({"/nonexistent/x.pdf", true});
  app->logic(context);
  EXPECT_TRUE(app->in_use());
}

TEST(FrameLogic, SecondLaunchRequestsRaiseTheWindow) {
  auto app = AppState::start_services();
  toolkit::Context context;
  int calls = 0;
  app->set_hand_over_source([&] {
    ++calls;
    std::vector<HandOverRequest> requests;
    if (calls == 1) requests.push_back({HandOverRequest::Kind::Combine, {"/tmp/a.pdf"}});
    if (calls == 2) requests.push_back({HandOverRequest::Kind::Close, {}});
    return requests;
  });
  app->logic(context);
  auto commands = context.take_commands();
  std::vector<toolkit::ViewportCommand::Kind> kinds;
  for (const auto& command : commands) {
    if (command.kind != toolkit::ViewportCommand::Kind::Title) kinds.push_back(command.kind);
  }
  EXPECT_EQ(kinds, (std::vector{toolkit::ViewportCommand::Kind::Restore, toolkit::ViewportCommand::Kind::Focus}));
  app->logic(context);
  commands = context.take_commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].kind, toolkit::ViewportCommand::Kind::Close);
}

TEST(Notices, TheTemplateIsTranslatedBeforeItIsFilled) {
  auto catalog = std::make_shared<i18n::TranslationCatalog>(std::span<const std::string_view>{});
  const std::size_t de = catalog->add_language("de");
  catalog->add_translation(de, "", "Couldn't open {name}: {e}", "{name} ließ sich nicht öffnen: {e}");
  catalog->add_translation(de, "", "Saved", "Gesichert");
  i18n::set_current_ui_language({de, catalog});
  AppState app;
  const std::pair<std::string_view, std::string> values[] = {{"name", "a.pdf"}, {"e", "{name}"}};
  app.show_notice_fmt("Couldn't open {name}: {e}", values);
  EXPECT_EQ(notice_of(app), "a.pdf ließ sich nicht öffnen: {name}");
  app.show_notice("Saved");
  EXPECT_EQ(notice_of(app), "Gesichert");
  app.set_notice("Saved");
  EXPECT_EQ(notice_of(app), "Saved");
  i18n::set_current_ui_language({});
}

TEST(Saving, AMinimisedWindowKeepsTheLastNormalGeometry) {
  const fs::path file = fs::temp_directory_path() / ("frame-save-" + std::to_string(::getpid()) + ".json");
  fs::remove(file);
  auto storage = toolkit::Storage::load(file);
  auto app = AppState::start_services();
  toolkit::Context context;
  app->logic(context);

  storage.set("window", "normal");
  app->save(storage);  // not minimised: the entry is kept
  toolkit::WindowInfo info;
  info.minimized = true;
  context.set_window(info);
  storage.set("window", "minimised");
  app->save(storage);
  EXPECT_EQ(storage.get("window"), "normal");

  auto fresh = AppState::start_services();
  fresh->logic(context);  // minimised from its first frame, nothing kept
  storage.set("window", "minimised");
  fresh->save(storage);
  EXPECT_EQ(storage.get("window"), std::nullopt);
  fs::remove(file);
}

}  // namespace
}  // namespace pdfdrell::ui::app
