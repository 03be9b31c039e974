#include "apps/pdfdrell/program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "apps/pdfdrell/app_creator.h"
#include "apps/pdfdrell/icon.h"
#include "apps/pdfdrell/tests/capture_log.h"
#include "apps/pdfdrell/tests/temp_folder.h"

namespace pdfdrell::startup {
namespace {

namespace fs = std::filesystem;
using ui::toolkit::ShellError;

// Runs each test from inside a fresh folder so relative names resolve there.
class InFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  void TearDown() override { fs::current_path(old_); }
  void touch(const std::string& name) {
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name) << "%PDF-1.7\n";
  }
  std::string abs(const std::string& name) const { return (dir_ / name).string(); }

  testing::TempFolder dir_;
  fs::path old_;
};

TEST_F(InFolder, SplitNamesAreJoinedAgain) {
  touch("My Files/a.pdf");
  touch("b.pdf");
  touch("x y z.pdf");
  fs::create_directories(dir_ / "folder");
  struct Case {
    std::vector<std::string> in, out;
  };
  const Case cases[] = {
      {{"My", "Files/a.pdf"}, {"My Files/a.pdf"}},
      {{"b.pdf", "My", "Files/a.pdf", "x", "y", "z.pdf"}, {"b.pdf", "My Files/a.pdf", "x y z.pdf"}},
      {{"missing", "b.pdf"}, {"missing", "b.pdf"}},
      {{"folder", "b.pdf"}, {"folder", "b.pdf"}},  // a folder is never joined on its own
      {{"x", "y"}, {"x", "y"}},                    // the last one stays as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    EXPECT_EQ(rejoin_split_arguments(c.in), c.out);
  }
}

TEST_F(InFolder, NamesBecomeAbsoluteAndFragmentsStay) {
  touch("report.pdf");
  touch("a#b.pdf");
  const std::vector<std::string> in = {"report.pdf#page=3", "./sub/../report.pdf", "a#b.pdf",
                                       "a#b.pdf#page=2", "missing.pdf#x", "/abs/../y.pdf",
                                       "report.pdf#"};
  const std::vector<std::string> out = {abs("report.pdf") + "#page=3", abs("report.pdf"),
                                        abs("a#b.pdf"), abs("a#b.pdf") + "#page=2",
                                        abs("missing.pdf#x"), "/y.pdf", abs("report.pdf") + "#"};
  EXPECT_EQ(normalise_file_arguments(in), out);
}

TEST(HandOverWish, OnlyPlainFileLaunchesHandOver) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool hand_over;
  };
  const Case cases[] = {
      {"files", {"a.pdf"}, true},
      {"combine", {"--combine", "a.pdf"}, true},
      {"no files", {}, false},
      {"new window", {"--new-window", "a.pdf"}, false},
      {"two-paged", {"--two-paged", "a.pdf"}, false},
      {"create images", {"--create-images", "a.png"}, false},
      {"view setting", {"a.pdf", "--page", "3"}, false},
      {"control", {"--control", "c.json", "a.pdf"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wants_hand_over(parse_command_line(c.args)), c.hand_over);
  }
}

// A stand-in window shell: records each run and answers from a script.
struct FakeShell {
  std::vector<ShellError::Kind> answers;  // one per run; past the end: success
  bool run_creator = false;
  std::vector<ui::toolkit::Renderer> runs;

  WindowRunner runner() {
    return [this](std::string_view, ui::toolkit::WindowOptions options,
                  ui::toolkit::AppCreator creator) -> Expected<void, ShellError> {
      runs.push_back(options.renderer);
      const std::size_t n = runs.size() - 1;
      if (run_creator) {
        ui::toolkit::Context context;
        ui::toolkit::CreationContext creation{context, nullptr, std::nullopt, 1.0f, {}};
        (void)creator(creation);
      }
      if (n < answers.size()) return make_unexpected(ShellError{answers[n], "no 3.3 context"});
      return {};
    };
  }
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"PDFDRELL_RENDERER", "HOME", "XDG_DATA_HOME", "LOCALAPPDATA",
                             "XDG_RUNTIME_DIR", "XDG_STATE_HOME"}) {
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
      else saved_.emplace_back(name, std::nullopt);
      ::unsetenv(name);
    }
    ::setenv("HOME", dir_.path().c_str(), 1);
    testing::CaptureLog::instance().reset("warn");
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }
  Expected<void, ShellError> run(FakeShell& shell, std::vector<std::string> args) {
    ProgramParts parts;
    parts.run_window = shell.runner();
    return program_main(args, parts);
  }
  testing::TempFolder dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(ProgramTest, AFailedGpuStartIsRetriedOnceWithOpenGlWhenTheChoiceWasAutomatic) {
  using R = ui::toolkit::Renderer;
  struct Case {
    const char* name;
    const char* renderer_variable;
    std::vector<ShellError::Kind> answers;
    bool creator_runs;
    std::vector<R> runs;
    bool ok;
  };
  const Case cases[] = {
      {"automatic falls back", nullptr, {ShellError::Kind::GpuRendererStart}, false, {R::Gpu, R::OpenGl}, true},
      {"the fallback's failure is final", nullptr,
       {ShellError::Kind::GpuRendererStart, ShellError::Kind::RendererStart}, false, {R::Gpu, R::OpenGl}, false},
      {"forced GPU does not fall back", "opengl3", {ShellError::Kind::GpuRendererStart}, false, {R::Gpu}, false},
      {"forced OpenGL", "gl", {}, false, {R::OpenGl}, true},
      {"after the application object existed", nullptr, {ShellError::Kind::GpuRendererStart}, true, {R::Gpu}, false},
      {"another error", nullptr, {ShellError::Kind::WindowSystem}, false, {R::Gpu}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& log = testing::CaptureLog::instance();
    log.reset("warn");
    if (c.renderer_variable) ::setenv("PDFDRELL_RENDERER", c.renderer_variable, 1);
    else ::unsetenv("PDFDRELL_RENDERER");
    FakeShell shell{c.answers, c.creator_runs, {}};
    auto result = run(shell, {"--new-window"});
    EXPECT_EQ(shell.runs, c.runs);
    EXPECT_EQ(result.has_value(), c.ok);
    const bool fell_back = c.runs.size() == 2;
    EXPECT_EQ(log.contains("the GPU renderer (opengl3) didn't start: no 3.3 context. Starting with "
                           "OpenGL instead; set PDFDRELL_RENDERER=gl to skip opengl3."),
              fell_back);
  }
}

TEST_F(ProgramTest, VersionAndHelpTouchNothing) {
  for (const char* arg : {"--version", "--help"}) {
    FakeShell shell;
    ASSERT_TRUE(run(shell, {"a.pdf", arg, "b.pdf"}));
    EXPECT_TRUE(shell.runs.empty());
  }
  EXPECT_TRUE(fs::is_empty(dir_.path())) << "no folder or log file was made";
}

TEST(Icons, SmallIconSideFollowsTheScale) {
  struct Case {
    float scale;
    int side;
  };
  const Case cases[] = {{1.0f, 16}, {1.25f, 20}, {0.5f, 16}, {20.0f, 256}, {1.5f, 24}};
  for (const Case& c : cases) EXPECT_EQ(small_icon_side(c.scale), c.side);
}

}  // namespace
}  // namespace pdfdrell::startup
