#include "engine/ui/app/default_app_prompt.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace pdfdrell::ui::app {
namespace {

namespace fs = std::filesystem;
using State = DefaultPromptState;

TEST(DefaultAppPrompt, Decision) {
  struct Case {
    const char* name;
    DefaultAppFacts facts;
    State state;
    bool dry;
  };
  const std::vector<std::string> ours = {"app.quib.rado.desktop"};
  const Case cases[] = {
      {"forced although asked and default", {"1", true, Registration::User, ours}, State::AskRegisteredForUser, false},
      {"dry run", {"dry", true, Registration::None, {}}, State::AskRegisteredForUser, true},
      {"other value is unset", {"yes", false, Registration::User, {}}, State::AskRegisteredForUser, false},
      {"invalid UTF-8 is unset", {"\xff", true, Registration::User, {}}, State::Hidden, false},
      {"asked before", {std::nullopt, true, Registration::User, {}}, State::Hidden, false},
      {"not registered", {std::nullopt, false, Registration::None, {}}, State::Hidden, false},
      {"machine", {std::nullopt, false, Registration::Machine, {"evince.desktop"}}, State::AskRegisteredForMachine, false},
      {"already default, other case", {std::nullopt, false, Registration::User, {"App.Quib.Rado.Desktop"}}, State::Hidden, false},
      {"one character more", {std::nullopt, false, Registration::User, {"app.quib.rado.desktopx"}}, State::AskRegisteredForUser, false},
      {"second choice only", {std::nullopt, false, Registration::User, {"evince.desktop", "app.quib.rado.desktop"}}, State::AskRegisteredForUser, false},
  };
  for (const Case& c : cases) {
    const DefaultPromptDecision d = decide_default_prompt(c.facts);
    EXPECT_EQ(d.state, c.state) << c.name;
    EXPECT_EQ(d.dry_run, c.dry) << c.name;
  }
}

TEST(DefaultAppPrompt, MimeappsListIsReadAndRewrittenKeepingOtherLines) {
  const std::string text =
      "[Added Associations]\napplication/pdf=other.desktop;\n\n"
      "[Default Applications]\ntext/plain=gedit.desktop\napplication/pdf = evince.desktop;okular.desktop;\n"
      "image/png=eog.desktop\n";
  EXPECT_EQ(pdf_handlers_in_mimeapps(text), (std::vector<std::string>{"evince.desktop", "okular.desktop"}));
  const std::string rewritten = mimeapps_with_pdf_default(text);
  EXPECT_EQ(rewritten,
            "[Added Associations]\napplication/pdf=other.desktop;\n\n"
            "[Default Applications]\ntext/plain=gedit.desktop\napplication/pdf=app.quib.rado.desktop;\n"
            "image/png=eog.desktop\n");
  EXPECT_EQ(pdf_handlers_in_mimeapps(rewritten), (std::vector<std::string>{"app.quib.rado.desktop"}));
  // No section yet, and a section without the type followed by another.
  EXPECT_EQ(mimeapps_with_pdf_default(""), "[Default Applications]\napplication/pdf=app.quib.rado.desktop;\n");
  EXPECT_EQ(mimeapps_with_pdf_default("[Default Applications]\nimage/png=eog.desktop\n[Other]\nx=y\n"),
            "[Default Applications]\nimage/png=eog.desktop\napplication/pdf=app.quib.rado.desktop;\n[Other]\nx=y\n");
  EXPECT_EQ(mimeapps_with_pdf_default("[Other]\nx=y"),
            "[Other]\nx=y\n\n[Default Applications]\napplication/pdf=app.quib.rado.desktop;\n");
}

class PromptFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("default-prompt-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    folders_.settings_folder = root_ / "config/Quib Rado";
    folders_.data_home = root_ / "data";
    folders_.data_dirs = {root_ / "system"};
    folders_.config_home = root_ / "config";
    folders_.config_dirs = {root_ / "etc"};
  }
  void TearDown() override { fs::remove_all(root_); }
  void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path root_;
  DesktopFolders folders_;
};

TEST_F(PromptFolders, FactsComeFromTheDesktopFilesAndTheFirstListNamingPdf) {
  ::unsetenv("QUIBSIGN_ASK_DEFAULT");
  DefaultAppFacts facts = read_default_app_facts(folders_);
  EXPECT_EQ(facts.registration, Registration::None);
  EXPECT_FALSE(facts.marker_exists);

  write(root_ / "system/applications/app.quib.rado.desktop", "[Desktop Entry]\n");
  write(root_ / "etc/mimeapps.list", "[Default Applications]\napplication/pdf=app.quib.rado.desktop\n");
  write(root_ / "config/mimeapps.list", "[Default Applications]\nimage/png=eog.desktop\n");
  facts = read_default_app_facts(folders_);
  EXPECT_EQ(facts.registration, Registration::Machine);
  EXPECT_EQ(facts.pdf_handlers, std::vector<std::string>{"app.quib.rado.desktop"});

  write(root_ / "data/applications/app.quib.rado.desktop", "[Desktop Entry]\n");
  write(root_ / "config/mimeapps.list", "[Default Applications]\napplication/pdf=evince.desktop\n");
  // A folder at the marker's path counts as the marker.
  fs::create_directories(root_ / "config/Quib Rado/default-asked");
  facts = read_default_app_facts(folders_);
  EXPECT_EQ(facts.registration, Registration::User);
  EXPECT_EQ(facts.pdf_handlers, std::vector<std::string>{"evince.desktop"});
  EXPECT_TRUE(facts.marker_exists);
}

TEST_F(PromptFolders, AnswersMoveTheStateAndAreRecordedOnce) {
  int made_default = 0;
  std::vector<std::string> answers;
  auto prompt = [&] {
    return DefaultAppPrompt([&] { ++made_default; },
                            [&](std::string_view a) { answers.emplace_back(a); });
  };
  const DefaultAppFacts machine{std::nullopt, false, Registration::Machine, {}};

  DefaultAppPrompt p = prompt();
  EXPECT_FALSE(p.page());
  p.decide(machine);
  ASSERT_TRUE(p.showing());
  EXPECT_EQ(p.page()->buttons, (std::vector<std::string>{"Make it the default", "Not now"}));
  p.make_it_the_default();
  EXPECT_EQ(p.state(), State::FollowUp);
  EXPECT_EQ(p.page()->buttons, std::vector<std::string>{"Done"});
  p.dismiss();  // the follow-up writes nothing
  EXPECT_EQ(p.state(), State::Hidden);
  EXPECT_EQ(made_default, 1);
  EXPECT_EQ(answers, std::vector<std::string>{"opened Windows Settings"});
  p.decide(machine);  // decided once per run
  EXPECT_EQ(p.state(), State::Hidden);

  answers.clear();
  DefaultAppPrompt dry = prompt();
  dry.decide({"dry", false, Registration::None, {}});
  dry.make_it_the_default();
  EXPECT_EQ(dry.state(), State::FollowUp);
  EXPECT_EQ(made_default, 1);  // a dry run never changes the default
  EXPECT_EQ(answers, std::vector<std::string>{"opened Windows Settings"});

  answers.clear();
  DefaultAppPrompt escaped = prompt();
  escaped.decide(machine);
  escaped.dismiss();
  EXPECT_EQ(escaped.state(), State::Hidden);
  EXPECT_EQ(answers, std::vector<std::string>{"not now"});
}

TEST_F(PromptFolders, MakingTheDefaultWritesTheUsersListAndTheMarker) {
  write(root_ / "config/mimeapps.list", "[Added Associations]\nimage/png=eog.desktop;\n");
  ASSERT_TRUE(make_default_pdf_application(folders_));
  EXPECT_EQ(read(root_ / "config/mimeapps.list"),
            "[Added Associations]\nimage/png=eog.desktop;\n\n[Default Applications]\n"
            "application/pdf=app.quib.rado.desktop;\n");
  ASSERT_TRUE(record_default_app_answer(folders_, kAnswerNotNow));
  ASSERT_TRUE(record_default_app_answer(folders_, kAnswerOpenedSettings));
  EXPECT_EQ(read(root_ / "config/Quib Rado/default-asked"), "opened Windows Settings");

  // A list that is a link or a folder is left alone.
  fs::remove(root_ / "config/mimeapps.list");
  fs::create_symlink(root_ / "elsewhere", root_ / "config/mimeapps.list");
  EXPECT_FALSE(make_default_pdf_application(folders_));
  EXPECT_FALSE(fs::exists(root_ / "elsewhere"));
}

}  // namespace
}  // namespace pdfdrell::ui::app
